// encode and decode: one raw method stream between standard input and standard output, with
// no archive around it. A raw stream has no stored fallback, so encode codes any input, even
// when the result is larger.
#include <cstdio>
#include <memory>

#include "compress/archive/archiver.h"
#include "compress/exceptions.h"
#include "compress/io/stream.h"
#include "console.h"
#include "wpak.h"

namespace wpak {
namespace {

constexpr int64_t kLargestStream = 0x7FFFFFFF;

int Code(const Options& options, wendrix::TCodingMode mode) {
  UseBinaryStandardStreams();
  // A file is read as it is coded; a pipe, whose size is known only at its end, first whole.
  int64_t size = 0;
  std::vector<uint8_t> input;
  std::unique_ptr<wendrix::TStream> source;
  StandardInputStream* file = nullptr;
  if (StandardInputIsFile(size) && size <= kLargestStream) {
    source = std::make_unique<StandardInputStream>(size);
    file = static_cast<StandardInputStream*>(source.get());
  } else {
    input = ReadAllStandardInput(kLargestStream);
    size = static_cast<int64_t>(input.size());
    source = std::make_unique<wendrix::TReadOnlyMemoryStream>(input.data(), size);
  }
  StandardOutputStream out;
  wendrix::TArchiver archiver;
  int32_t checksum = 0;
  const int32_t destSize = mode == wendrix::TCodingMode::Expand ? static_cast<int32_t>(options.expandedSize) : 0;
  try {
    archiver.RunMethod(&out, source.get(), static_cast<int32_t>(size), destSize, MethodNumber(options.method),
                       checksum, mode, false, /*unlimitedOutput=*/true);
    out.Flush();
    // Encoding codes all of the input: a file that grew or shrank meanwhile was not coded whole.
    if (mode == wendrix::TCodingMode::Compress && file && !file->ReadWhole()) {
      PrintError("standard input", "the file changed while it was coded");
      return kExitDataError;
    }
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
