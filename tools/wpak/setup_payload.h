// Where `wpak setup` puts the product's archive and how it writes the program: inside the
// image as resource "WPAK" "DATA" up to 256 MB, else after the image, or in slices beside the
// program when the program would pass 4 GB or a slice size is given. The archive is packed
// into a temporary file first, so memory does not grow with the product.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compress/io/stream.h"
#include "pe/pe_image.h"
#include "pe/resources.h"
#include "wpak.h"

namespace wpak {

// The largest archive carried inside the image; a larger one goes after it.
inline constexpr int64_t kLargestInsidePayload = int64_t{256} << 20;
// Windows starts no program of 4 GB or more; this leaves room for a signature.
inline constexpr int64_t kLargestSetupProgram = (int64_t{4} << 30) - (int64_t{64} << 20);
// The size of the slices of a setup that would pass kLargestSetupProgram, unless given.
inline constexpr int64_t kAutomaticSliceSize = int64_t{2} << 30;

// A failure that names the file it concerns.
struct PayloadFailure {
  std::string where;
  std::string message;
};

// The product's archive while the setup is written: a temporary file beside the output,
// removed with this object.
class PackedArchive {
 public:
  explicit PackedArchive(const std::string& outputPath);
  ~PackedArchive();
  PackedArchive(const PackedArchive&) = delete;
  PackedArchive& operator=(const PackedArchive&) = delete;
  wendrix::TStream& Stream() { return *stream_; }

 private:
  std::string path_;
  std::unique_ptr<wendrix::TFileStream> stream_;
};

struct SetupWritten {
  int64_t programBytes = 0;  // the setup program's file
  int64_t packedBytes = 0;   // the archive
  size_t slices = 0;         // files beside it (0: none)
  bool signatureDropped = false;
};

// Sets WPAK DATA or WPAK LOCATOR, WPAK HASH (the archive's SHA-256) and WPAK SETUP (config)
// among resources,
// rewrites the stub with them and writes the setup program at options.outputFile (and its
// slices, OUTPUT-1.bin, ...), each through a temporary file renamed at the end. Raises
// PayloadFailure for a layout it cannot write (too many slices, --payload inside past its
// limit, a write that fails) and passes the stub's EBadExecutable through.
SetupWritten WriteSetupProgram(const wendrix::pe::TPeImage& stub, std::vector<wendrix::pe::TResource> resources,
                               PackedArchive& archive, const std::string& config, const Options& options);

// The slices' names of a setup program written at outputPath: OUTPUT-1.bin, ... (the
// program's name without its extension).
std::string SliceName(const std::string& outputPath, size_t number);

}  // namespace wpak
