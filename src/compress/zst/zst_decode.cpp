// The zstd decoder of the ZST method (Debian's libzstd on Linux; on Windows the decompressor
// built from Debian's zstd source package, linked into the setup's ZST variant only).
#include <algorithm>
#include <bit>
#include <memory>

#define ZSTD_STATIC_LINKING_ONLY  // ZSTD_d_stableOutBuffer: the frame refers into our buffer
#include <zstd.h>

#include "compress/exceptions.h"
#include "compress/zst/zst.h"

namespace wendrix {
namespace {

constexpr size_t kOutChunk = 64 << 10;
// Compressed bytes taken at a time when the frame expands into the whole block's buffer: the
// granularity of progress inside a block.
constexpr size_t kInStep = 16 << 10;
constexpr int kLargestWindowLog = 28;  // 256 MB, LZM's largest dictionary

[[noreturn]] void Damaged() { throw EDamagedData(kMsgDamagedData); }

struct TDctx {
  ZSTD_DCtx* d = ZSTD_createDCtx();
  explicit TDctx(int windowLogMax) {
    if (!d) throw std::bad_alloc();
    // A frame that asks for a larger window is refused before anything of its size is taken.
    if (ZSTD_isError(ZSTD_DCtx_setParameter(d, ZSTD_d_windowLogMax, std::clamp(windowLogMax, 10, kLargestWindowLog))))
      Damaged();
  }
  ~TDctx() { ZSTD_freeDCtx(d); }
  TDctx(const TDctx&) = delete;
  TDctx& operator=(const TDctx&) = delete;
};

int LogOf(uint64_t size) { return size <= 1 ? 0 : std::bit_width(size - 1); }  // rounded up

class TZstdBlockDecoder final : public TZstBlockDecoder {
 public:
  TZstdBlockDecoder(uint32_t window, int64_t expanded) : dctx_(LogOf(window)) {
    whole_ = expanded <= static_cast<int64_t>(window);
    size_ = whole_ ? static_cast<size_t>(std::max<int64_t>(expanded, 1)) : window;
    buffer_.reset(new uint8_t[size_]);
    if (whole_ && ZSTD_isError(ZSTD_DCtx_setParameter(dctx_.d, ZSTD_d_stableOutBuffer, 1))) Damaged();
  }

  bool Decode(const uint8_t* in, size_t& inLen, size_t limit) override {
    if (ended_) {
      inLen = 0;
      return false;
    }
    // The whole block's buffer is handed over the same each time, as the stable buffer asks.
    ZSTD_inBuffer src{in, whole_ ? std::min(inLen, kInStep) : inLen, 0};
    ZSTD_outBuffer out{buffer_.get(), whole_ ? size_ : std::min(limit, size_), pos_};
    const size_t r = ZSTD_decompressStream(dctx_.d, &out, &src);
    if (ZSTD_isError(r)) Damaged();
    inLen = src.pos;
    pos_ = out.pos;
    ended_ = r == 0;
    return !ended_;
  }

 private:
  TDctx dctx_;
  bool whole_ = false;
  bool ended_ = false;
};

}  // namespace

std::unique_ptr<TZstBlockDecoder> MakeZstBlockDecoder(uint32_t window, int64_t expanded) {
  return std::make_unique<TZstdBlockDecoder>(window, expanded);
}

bool ZstDecoderPresent() { return true; }

void ZstExpand(TCodingState& s, int32_t Destsize) {
  if (Destsize <= 0) return;
  // The window can be no larger than the bytes asked for: a frame that claims more is refused.
  TDctx dctx(LogOf(static_cast<uint64_t>(Destsize)));
  std::unique_ptr<uint8_t[]> out(new uint8_t[kOutChunk]);
  int64_t left = Destsize;
  while (left > 0) {
    ZSTD_inBuffer src{s.InPos, static_cast<size_t>(s.InEnd - s.InPos), 0};
    ZSTD_outBuffer dst{out.get(), static_cast<size_t>(std::min<int64_t>(kOutChunk, left)), 0};
    const size_t r = ZSTD_decompressStream(dctx.d, &dst, &src);
    if (ZSTD_isError(r)) Damaged();
    s.InPos += src.pos;
    for (size_t i = 0; i < dst.pos; ++i) WriteTargetByte(s, out[i]);
    left -= static_cast<int64_t>(dst.pos);
    if (r == 0 || left == 0) break;  // the frame ended
    if (dst.pos == 0 && s.InPos == s.InEnd) {
      ReadSourceByte(s);
      if (s.EndOfSource) break;
      --s.InPos;  // the refill delivered its first byte; hand it to the decoder instead
    }
  }
  if (left > 0) throw EDataEndsEarly(kMsgDataEndsEarly);
}

}  // namespace wendrix
