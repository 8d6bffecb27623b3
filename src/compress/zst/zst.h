// The ZST method: zstd over solid blocks, for large products (it expands about five times as
// fast as LZM for a few percent more bytes).
//
// Layout in an archive: that of LZM's blocks (compress/lzm/lzm.h), with method 6 in every
// record of a block and a zstd frame in place of the LZMA stream. The block header's 5
// property bytes are 0 and the window (4 bytes, a power of two from 1 KB to 256 MB): the frame
// may refer back no further than that, and a reader refuses a frame that asks for more. The
// frame carries no checksum of its own: each file's record has its sum, and the setup checks
// the whole archive's SHA-256 before it writes anything.
// Raw streams (wpak encode/decode) are one zstd frame.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "compress/method/coding_state.h"

namespace wendrix {

inline constexpr uint8_t kZstPropsTag = 0;
inline constexpr uint32_t kZstSmallestWindow = 1u << 10;
// Compression level of the writer: zstd's highest, 0.8 % smaller than 19 on the Python library
// for a fifth more time (about 1.5 MB/s a core); its expansion is as fast.
inline constexpr int kZstLevel = 22;

// The window for a block of size bytes with at most dictionary: a power of two, at least 1 KB.
uint32_t ZstWindowFor(int64_t size, uint32_t dictionary);

// A block's zstd frame expanding into a buffer of the reader's: the block's own size when the
// window holds the whole block (the frame then refers into that buffer, no second copy), else
// the window, which the output then goes round.
class TZstBlockDecoder {
 public:
  virtual ~TZstBlockDecoder() = default;
  uint8_t* Buffer() const { return buffer_.get(); }
  size_t BufferSize() const { return size_; }
  size_t Pos() const { return pos_; }
  // Back to the buffer's start (only when it goes round: Pos() == BufferSize()).
  void Rewind() { pos_ = 0; }
  // Takes what it can of in (inLen: offered; set to the bytes taken) and expands into the
  // buffer, up to limit where the buffer goes round (past it, up to the block's end, when it
  // holds the whole block). Returns false once the frame has ended. Raises EDamagedData for
  // a damaged frame or one that asks for a larger window.
  virtual bool Decode(const uint8_t* in, size_t& inLen, size_t limit) = 0;
  // Gives the buffer away (the decoder is then spent).
  std::unique_ptr<uint8_t[]> TakeBuffer() { return std::move(buffer_); }

 protected:
  std::unique_ptr<uint8_t[]> buffer_;
  size_t size_ = 0;
  size_t pos_ = 0;
};

// A decoder for a block of expanded bytes with the given window (checked by the caller: at most
// the largest dictionary). In zst_decode.cpp; a program built without zstd links
// zst_absent.cpp, whose decoder refuses the method as unrecognized.
std::unique_ptr<TZstBlockDecoder> MakeZstBlockDecoder(uint32_t window, int64_t expanded);
// False in a program built without the decoder: its archive reader refuses a ZST archive's
// header as an unrecognized method before it reads a record.
bool ZstDecoderPresent();

// Raw streams through the coding state (RunMethod): expansion of Destsize bytes, and
// compression of the whole source (the encoder, in a file of its own).
void ZstExpand(TCodingState& state, int32_t Destsize);
void ZstCompress(TCodingState& state);

// Codes size bytes into one zstd frame with the given window (long-distance matching on).
// Raises EUnableToCompress when the frame would pass limit bytes.
std::vector<uint8_t> ZstEncodeBuffer(const uint8_t* data, size_t size, uint32_t window, size_t limit);

}  // namespace wendrix
