// The zstd encoder of the ZST method (Debian's libzstd; wpak only).
#include <algorithm>
#include <bit>
#include <string>

#include <zstd.h>
#include <zstd_errors.h>

#include "compress/exceptions.h"
#include "compress/lzm/lzm.h"
#include "compress/zst/zst.h"

namespace wendrix {
namespace {

// Owns one zstd compression context, freed on every exit, throws included. A failed creation
// raises bad_alloc.
struct TCctx {
  ZSTD_CCtx* c = ZSTD_createCCtx();
  TCctx() {
    if (!c) throw std::bad_alloc();
  }
  ~TCctx() { ZSTD_freeCCtx(c); }
  TCctx(const TCctx&) = delete;
  TCctx& operator=(const TCctx&) = delete;
};

void Set(ZSTD_CCtx* c, ZSTD_cParameter p, int value) {
  const size_t r = ZSTD_CCtx_setParameter(c, p, value);
  if (ZSTD_isError(r)) throw Exception(std::string("zstd encoder refused a setting: ") + ZSTD_getErrorName(r));
}

}  // namespace

// Example: size 3000 with a larger dictionary clamps to 3000 and rounds up to 4096. Size 100 rises
// to the 1 KB floor.
uint32_t ZstWindowFor(int64_t size, uint32_t dictionary) {
  const uint64_t want = static_cast<uint64_t>(std::clamp<int64_t>(std::min<int64_t>(size, dictionary),
                                                                   kZstSmallestWindow, kLzmLargestDictionary));
  return static_cast<uint32_t>(std::bit_ceil(want));
}

std::vector<uint8_t> ZstEncodeBuffer(const uint8_t* data, size_t size, uint32_t window, size_t limit) {
  TCctx cctx;
  Set(cctx.c, ZSTD_c_compressionLevel, kZstLevel);
  // The window is a power of two, so its trailing zeros are its log: 4096 gives 12.
  Set(cctx.c, ZSTD_c_windowLog, std::countr_zero(window));
  Set(cctx.c, ZSTD_c_enableLongDistanceMatching, 1);
  Set(cctx.c, ZSTD_c_checksumFlag, 0);
  Set(cctx.c, ZSTD_c_contentSizeFlag, 1);
  // One byte past the smaller of limit and zstd's bound. A frame that would pass limit either
  // fails as too small or comes out longer and is caught below.
  std::vector<uint8_t> out(std::min(limit, ZSTD_compressBound(size)) + 1);
  const size_t n = ZSTD_compress2(cctx.c, out.data(), out.size(), data, size);
  if (ZSTD_isError(n)) {
    if (ZSTD_getErrorCode(n) == ZSTD_error_dstSize_tooSmall) throw EUnableToCompress(kMsgUnableToCompress);
    if (ZSTD_getErrorCode(n) == ZSTD_error_memory_allocation) throw std::bad_alloc();
    throw Exception(std::string("zstd encoder failed: ") + ZSTD_getErrorName(n));
  }
  if (n > limit) throw EUnableToCompress(kMsgUnableToCompress);
  out.resize(n);
  return out;
}

void ZstCompress(TCodingState& s) {
  std::vector<uint8_t> source;
  for (;;) {
    const uint8_t b = ReadSourceByte(s);
    if (s.EndOfSource) break;
    source.push_back(b);
    // After each refill, the rest of the buffered input is taken in one insert rather than byte by
    // byte.
    const size_t more = static_cast<size_t>(s.InEnd - s.InPos);
    source.insert(source.end(), s.InPos, s.InEnd);
    s.InPos += more;
  }
  if (source.empty()) return;  // an empty stream for an empty source, as the other methods
  const int64_t room = s.OutputLimitLeft();
  const std::vector<uint8_t> coded =
      ZstEncodeBuffer(source.data(), source.size(), ZstWindowFor(static_cast<int64_t>(source.size()), kLzmDefaultBlock),
                      room > 0 ? static_cast<size_t>(room) : 0);
  for (uint8_t b : coded) WriteTargetByte(s, b);
}

}  // namespace wendrix
