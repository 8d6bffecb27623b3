// LzhExpand on any stream: it must produce exactly Destsize bytes or raise EDataEndsEarly
// where the stream runs out (or is cancelled), never touch memory outside its tables, and
// leave no tables behind. Every code takes at least one bit and yields at most 60 bytes, so no
// stream may write more than 60 bytes per bit of it.
//
// Input: three bytes of Destsize (below 256 KB) and one byte with a shift that scales it down,
// so that most runs are short, and with a report at which the progress handler cancels the
// source; then the stream.
#include <cstdint>
#include <cstdlib>

#include "compress/exceptions.h"
#include "compress/lzh/lzh_tables.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"

using namespace wendrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 4;
  if (size < kHeader) return 0;
  const int32_t destSize = ((data[0] | data[1] << 8 | data[2] << 16) & 0x3FFFF) >> (data[3] >> 4);
  const int cancelAtReport = data[3] & 7;  // 0: never; report 1 is RunMethod's own, before coding
  int reports = 0;
  TShowProgressEvent progress;
  if (cancelAtReport != 0)
    progress = [&](int32_t& percent) {
      if (++reports >= cancelAtReport) percent = -1;
    };

  TCodingState state;
  TReadOnlyMemoryStream in(data + kHeader, static_cast<int64_t>(size - kHeader));
  TMemoryStream out;
  int32_t checksum = 0;
  bool endedEarly = false;
  try {
    RunMethod(state, &out, &in, static_cast<int32_t>(size - kHeader), destSize, kMethodLzh, checksum,
              TCodingMode::Expand, false, 0, progress);
  } catch (const EDataEndsEarly&) {
    endedEarly = true;
  }
  const size_t produced = out.Bytes().size();
  if (produced > (size - kHeader) * 8 * kLzhMaxMatch) std::abort();
  if (endedEarly) {
    // Only whole blocks went out before the error, and never all that was asked for.
    if (produced % kIoBufferSize != 0 || produced >= static_cast<size_t>(destSize)) std::abort();
  } else if (cancelAtReport == 1) {
    if (produced != 0) std::abort();  // cancelled before anything was coded
  } else if (produced != static_cast<size_t>(destSize)) {
    std::abort();
  }
  if (state.Lzh != nullptr) std::abort();
  return 0;
}
