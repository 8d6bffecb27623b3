// LH5Decode on arbitrary streams: it must end with exactly the size asked for, with
// ELZHBadDecodeTable, or with EDataEndsEarly where the parse runs out of data (whole output
// blocks written before it, never the size asked for), never touch memory outside its tables,
// and agree with a plain byte-by-byte replay of its own parse.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "compress/exceptions.h"
#include "compress/lh5/lh5_decode.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"

using namespace wendrix;

namespace {

constexpr size_t kSizeBytes = 3;
constexpr int32_t kMaxExpandedSize = 1 << 20;

// The decoder's parse, read through the table-driven slow path, applied one byte at a time
// up to expandedSize bytes.
std::vector<uint8_t> Replay(const uint8_t* data, size_t size, int32_t expandedSize) {
  TCodingState state;
  std::vector<uint8_t> packed(data, data + size);
  state.InBuf = packed.data();
  state.InPos = state.InBuf;
  state.InEnd = state.InBuf + packed.size();
  state.SourceRemaining = 0;
  std::vector<TLH5Symbol> symbols = LH5ReadSymbols(state, expandedSize);
  std::vector<uint8_t> window(kLH5WindowSize, kLH5InitialWindowByte);
  std::vector<uint8_t> out;
  unsigned pos = 0;
  for (const TLH5Symbol& s : symbols) {
    if (s.symbol < 256) {
      window[pos] = static_cast<uint8_t>(s.symbol);
      out.push_back(window[pos]);
      pos = (pos + 1) & kLH5WindowMask;
      continue;
    }
    unsigned from = (pos - s.distance - 1) & kLH5WindowMask;
    for (int k = 0; k < s.symbol - kLH5LengthBias && out.size() < static_cast<size_t>(expandedSize); ++k) {
      window[pos] = window[(from + k) & kLH5WindowMask];
      out.push_back(window[pos]);
      pos = (pos + 1) & kLH5WindowMask;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSizeBytes) return 0;
  // Sizes up to 1 MB, small ones as likely as large ones: the top 4 bits shift the other 20.
  const uint32_t raw = data[0] | data[1] << 8 | data[2] << 16;
  const int32_t expandedSize = static_cast<int32_t>((raw % kMaxExpandedSize) >> (raw >> 20));
  data += kSizeBytes;
  size -= kSizeBytes;

  TCodingState state;
  TReadOnlyMemoryStream in(data, static_cast<int64_t>(size));
  TMemoryStream out;
  int32_t checksum = 0;
  try {
    RunMethod(state, &out, &in, static_cast<int32_t>(size), expandedSize, kMethodLH5, checksum, TCodingMode::Expand,
              false, 0, nullptr);
  } catch (const ELZHBadDecodeTable&) {
    if (state.LH5 != nullptr) std::abort();  // tables leaked past the exception
    return 0;
  } catch (const EDataEndsEarly&) {
    if (state.LH5 != nullptr) std::abort();
    const size_t written = out.Bytes().size();
    if (written >= static_cast<size_t>(expandedSize) || written % kIoBufferSize != 0) std::abort();
    try {
      Replay(data, size, expandedSize);  // the plain parse runs out at the same point
    } catch (const EDataEndsEarly&) {
      return 0;
    }
    std::abort();
  }
  if (state.LH5 != nullptr) std::abort();
  const std::vector<uint8_t>& bytes = out.Bytes();
  if (bytes.size() != static_cast<size_t>(expandedSize)) std::abort();
  uint32_t sum = 0;
  for (uint8_t b : bytes) sum += b;
  if (sum != static_cast<uint32_t>(checksum)) std::abort();
  if (Replay(data, size, expandedSize) != bytes) std::abort();
  return 0;
}
