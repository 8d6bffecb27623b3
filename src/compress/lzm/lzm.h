// The LZM method: LZMA over solid blocks.
//
// Layout in an archive: the files of a block stand one after the other, each with its own
// record and name, all with method 5. The first file's record carries the whole block's data
// as its CompressedSize; the others carry CompressedSize 0. The data begins with a block header:
//   0  1  version (1)
//   1  4  FileCount: the records of this block, the first included
//   5  4  ExpandedSize: the sum of their ExpandedSize fields
//   9  5  LZMA properties (lc/lp/pb byte, dictionary size)
//  14  FileCount bytes: per file, 0 plain, 1 branch-filtered whole (the first writers), or 2
//      branch-filtered in its code only (CodeFilterEncode; readers before it refuse the block)
// then the LZMA stream of the files' bytes in record order (no end marker). A locked block
// has all of these bytes scrambled with the key, from the block header's first byte.
// Raw streams (wpak encode/decode) are the 5 property bytes and the LZMA stream.
// The ZST method's blocks have this layout too, with a zstd frame (compress/zst/zst.h).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "compress/method/coding_state.h"
#include "compress/io/stream.h"
#include "compress/method/run_method.h"

namespace wendrix {

inline constexpr int32_t kLzmPropsSize = 5;
inline constexpr int32_t kLzmBlockHeaderSize = 14;  // before the per-file filter bytes
inline constexpr uint8_t kLzmBlockVersion = 1;
inline constexpr uint8_t kLzmFilterNone = 0;
inline constexpr uint8_t kLzmFilterBranch = 1;
inline constexpr uint8_t kLzmFilterCode = 2;
// Limits a reader holds a block to before it allocates anything: a block expands into one
// buffer of at most its dictionary (or its size when smaller), so its expanded size needs no
// bound beyond the format's 32-bit field; a file larger than the writer's blocks makes a block
// of its own that size. Readers before this one refused blocks past 256 MB.
inline constexpr uint32_t kLzmLargestDictionary = 256u << 20;
// The writer's largest block of several files (--best: twice the dictionary, up to this).
inline constexpr int32_t kLzmLargestSharedBlock = 256 << 20;
inline constexpr int32_t kLzmMostFilesInBlock = 1 << 20;
// Defaults of the writer: a block's expanded bytes and the dictionary (as large as the block).
inline constexpr int32_t kLzmDefaultBlock = 32 << 20;

struct TLzmBlockHeader {
  int32_t FileCount = 0;
  int32_t ExpandedSize = 0;
  uint8_t Props[kLzmPropsSize] = {};
  std::vector<uint8_t> Filters;
  uint32_t Dictionary() const;
  int32_t Size() const { return kLzmBlockHeaderSize + FileCount; }
};

// A block's bytes expanded elsewhere (on a worker thread), taken by a reader as they come.
class TLzmExpandedSource {
 public:
  // Waits until the block's bytes from offset from on are expanded, and gives them (at least
  // one). Raises what stopped the expansion before from.
  virtual size_t Await(int64_t from, const uint8_t*& bytes) = 0;

 protected:
  ~TLzmExpandedSource() = default;
};

// Told, after each step of a whole block's expansion, of the buffer and the bytes expanded so
// far; answers false to stop there.
class TLzmExpandSteps {
 public:
  virtual bool Step(const uint8_t* bytes, size_t count) = 0;

 protected:
  ~TLzmExpandSteps() = default;
};

// The block's data as a reader takes it: from an archive stream that the walk moves on (the
// reader seeks to its own place and back) or from memory.
class TZstBlockDecoder;
class TLzmBlockReader {
 public:
  // Reads and checks the block header of compressedSize bytes at dataAt. Raises ECorruptArchive
  // for a header beyond the limits or short, before allocating anything of the block's size.
  // method: the block's records' (LZM or ZST), which says how its data is coded.
  TLzmBlockReader(TStream& stream, int64_t dataAt, int32_t compressedSize, int32_t key, bool unscramble,
                  uint8_t method = kMethodLzm);
  ~TLzmBlockReader();
  TLzmBlockReader(const TLzmBlockReader&) = delete;
  TLzmBlockReader& operator=(const TLzmBlockReader&) = delete;

  const TLzmBlockHeader& Header() const { return header_; }
  int32_t FilesLeft() const { return header_.FileCount - fileIndex_; }
  uint8_t Method() const { return method_; }

  // Takes the block's bytes from source (which outlives the reader) instead of expanding them
  // here; before any is read.
  void SetExpandedSource(TLzmExpandedSource* source) { source_ = source; }
  // True when the expansion buffer holds the whole block, so that it can be expanded apart
  // and read from that one buffer.
  bool FitsItsBuffer() const;
  // Expands the whole block into its buffer (when FitsItsBuffer), telling steps after each step
  // of 256 KB. Gives the buffer away at the end (the reader is then spent). Raises as Read does.
  std::unique_ptr<uint8_t[]> ExpandWhole(TLzmExpandSteps& steps);

  // Passes over the next file of the block: its bytes are expanded only when a later file
  // is read.
  void Skip(int32_t size);
  // Expands the next file of the block: hands its bytes to write in pieces and returns their
  // sum. progress (may be empty) gets 0, the percentages as the file grows and 100; one that
  // answers -1 stops the file there (the sum then covers what was written). Raises
  // ECorruptArchive for damaged data or a file beyond the block, EDataEndsEarly when the data
  // ends before the file.
  uint32_t Read(int32_t size, const std::function<void(const uint8_t*, size_t)>& write,
                const TShowProgressEvent& progress);

 private:
  uint32_t ReadFile(int32_t size, const std::function<void(const uint8_t*, size_t)>& write,
                    const TShowProgressEvent& progress);
  void Next(int32_t size);
  bool Refill();  // false when the block's data gives no more bytes
  size_t Fill(uint8_t* to, size_t want);  // block bytes in record order, expanding as needed
  void Expand();
  void ExpandZst();
  void Discard(int64_t count);

  struct TDecoder;
  TStream& stream_;
  int64_t sourceAt_;   // next compressed byte
  int64_t sourceEnd_;
  uint8_t keyBytes_[4] = {};
  bool unscramble_ = false;
  int keyIndex_ = 0;
  TLzmBlockHeader header_;
  int32_t fileIndex_ = 0;
  int64_t expandedSoFar_ = 0;  // block bytes handed out or discarded
  int64_t pendingSkip_ = 0;    // bytes of skipped files not yet expanded
  std::unique_ptr<TDecoder> decoder_;
  const uint8_t method_;
  std::unique_ptr<TZstBlockDecoder> zst_;
  size_t zstTaken_ = 0;  // zst_ buffer bytes handed out
  TLzmExpandedSource* source_ = nullptr;
  std::vector<uint8_t> in_;
  std::vector<uint8_t> piece_;  // a file's bytes on their way out, after the branch filter
  size_t inPos_ = 0, inEnd_ = 0;
  bool broken_ = false;  // an error left the decoder midway: the block's later files fail too
};

// Raw streams through the coding state (RunMethod): expansion of Destsize bytes, and
// compression of the whole source (the encoder, in a file of its own).
void LzmExpand(TCodingState& state, int32_t Destsize);
void LzmCompress(TCodingState& state);

}  // namespace wendrix
