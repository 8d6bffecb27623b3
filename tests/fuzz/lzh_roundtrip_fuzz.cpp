// Any input compresses (with unlimited output) into a stream that expands back to it, with
// the same checksum both ways; without its last byte the stream fails with EDataEndsEarly, as
// the decoder takes every byte the encoder wrote and no bit beyond them.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "compress/exceptions.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"

using namespace wendrix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TCodingState state;
  TReadOnlyMemoryStream source(data, static_cast<int64_t>(size));
  TMemoryStream packed;
  int32_t sourceSum = 0;
  RunMethod(state, &packed, &source, static_cast<int32_t>(size), 0, kMethodLzh, sourceSum, TCodingMode::Compress,
            false, 0, nullptr, /*unlimitedOutput=*/true);
  if (size == 0 && !packed.Bytes().empty()) std::abort();

  const auto& stream = packed.Bytes();
  TReadOnlyMemoryStream in(stream.data(), static_cast<int64_t>(stream.size()));
  TMemoryStream out;
  int32_t outputSum = 0;
  RunMethod(state, &out, &in, static_cast<int32_t>(stream.size()), static_cast<int32_t>(size), kMethodLzh, outputSum,
            TCodingMode::Expand, false, 0, nullptr);
  if (out.Bytes().size() != size || (size && std::memcmp(out.Bytes().data(), data, size) != 0)) std::abort();
  if (outputSum != sourceSum) std::abort();
  if (stream.empty()) return 0;

  TReadOnlyMemoryStream cut(stream.data(), static_cast<int64_t>(stream.size() - 1));
  TMemoryStream partial;
  try {
    RunMethod(state, &partial, &cut, static_cast<int32_t>(stream.size() - 1), static_cast<int32_t>(size), kMethodLzh,
              outputSum, TCodingMode::Expand, false, 0, nullptr);
  } catch (const EDataEndsEarly&) {
    if (state.Lzh != nullptr) std::abort();
    return 0;
  }
  std::abort();
}
