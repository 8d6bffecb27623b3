// encode and decode: one raw method stream between standard input and standard output, with
// no archive around it. A raw stream has no stored fallback, so encode codes any input, even
// when the result is larger.
#include <cstdio>

#include "compress/archiver.h"
#include "compress/exceptions.h"
#include "compress/stream.h"
#include "console.h"
#include "wpak.h"

namespace wpak {
namespace {

constexpr int64_t kLargestStream = 0x7FFFFFFF;

int Code(const Options& options, wendrix::TCodingMode mode) {
  UseBinaryStandardStreams();
  const std::vector<uint8_t> input = ReadAllStandardInput(kLargestStream);
  wendrix::TReadOnlyMemoryStream source(input.data(), static_cast<int64_t>(input.size()));
  StandardOutputStream out;
  wendrix::TArchiver archiver;
  int32_t checksum = 0;
  const int32_t destSize = mode == wendrix::TCodingMode::Expand ? static_cast<int32_t>(options.expandedSize) : 0;
  try {
    archiver.RunMethod(&out, &source, static_cast<int32_t>(input.size()), destSize, MethodNumber(options.method),
                       checksum, mode, false, /*unlimitedOutput=*/true);
    out.Flush();
  } catch (const wendrix::Exception& e) {
    PrintError("standard input", e.Message());
    return kExitDataError;
  }
  return kExitOk;
}

}  // namespace

int RunEncode(const Options& options) { return Code(options, wendrix::TCodingMode::Compress); }
int RunDecode(const Options& options) { return Code(options, wendrix::TCodingMode::Expand); }

}  // namespace wpak
