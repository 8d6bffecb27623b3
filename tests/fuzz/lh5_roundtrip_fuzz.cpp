// LH5Encode then LH5Decode gives the source back, whatever the source, and the stream without
// its last byte fails with EDataEndsEarly: the decoder takes every byte the encoder wrote and
// no bit beyond them. The first byte tiles the rest up to 16 times, so that short inputs still
// slide the window and fill blocks.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "compress/exceptions.h"
#include "compress/lh5/lh5_tables.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"

using namespace wendrix;

namespace {

constexpr int kMaxTiles = 16;

std::vector<uint8_t> Run(const std::vector<uint8_t>& source, TCodingMode mode, int32_t destSize, int32_t& checksum) {
  TCodingState state;
  TReadOnlyMemoryStream in(source.data(), static_cast<int64_t>(source.size()));
  TMemoryStream out;
  try {
    RunMethod(state, &out, &in, static_cast<int32_t>(source.size()), destSize, kMethodLH5, checksum, mode, false, 0,
              nullptr, /*unlimitedOutput=*/true);
  } catch (...) {
    if (state.LH5 != nullptr) std::abort();
    throw;
  }
  if (state.LH5 != nullptr) std::abort();
  return std::move(out.Bytes());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const int tiles = 1 + data[0] % kMaxTiles;
  std::vector<uint8_t> source;
  for (int i = 0; i < tiles; ++i) {
    source.insert(source.end(), data + 1, data + size);
    if (!source.empty() && i + 1 < tiles) source.back() ^= static_cast<uint8_t>(i);  // near, not exact, repeats
  }
  int32_t sourceSum = 0, expandedSum = 0;
  std::vector<uint8_t> packed = Run(source, TCodingMode::Compress, 0, sourceSum);
  if (source.empty() != packed.empty()) std::abort();
  std::vector<uint8_t> back = Run(packed, TCodingMode::Expand, static_cast<int32_t>(source.size()), expandedSum);
  if (back != source || expandedSum != sourceSum) std::abort();
  if (packed.empty()) return 0;
  packed.pop_back();
  try {
    Run(packed, TCodingMode::Expand, static_cast<int32_t>(source.size()), expandedSum);
  } catch (const EDataEndsEarly&) {
    return 0;
  }
  std::abort();
}
