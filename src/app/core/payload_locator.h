// Where a setup's payload lies when it is not the resource "WPAK" "DATA": after the program's
// image (appended after its last section), or in slices beside the program. The resource
// "WPAK" "LOCATOR" lists the parts in order, each with its file, offset, size and SHA-256; the
// payload is their bytes one after the other. A signature added to the program later goes
// after everything, so the offsets stay true.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compress/exceptions.h"

namespace wendrix {

inline constexpr const char* kLocatorResource = "LOCATOR";
// More parts than this are refused by the builder and read as a damaged locator.
inline constexpr size_t kMostPayloadParts = 9999;

struct TPayloadPart {
  std::string file;  // empty: the setup program itself; else a file name beside it
  int64_t offset = 0;
  int64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
};

struct TPayloadLocator {
  std::vector<TPayloadPart> parts;
  int64_t TotalSize() const;
};

// A part of the payload that is missing, shorter than recorded or damaged. The message names
// the part and tells the user what to do.
class EPayloadPartFault : public Exception {
 public:
  using Exception::Exception;
};

// The resource's text: "WPAK payload 1" and one line per part ("self OFFSET SIZE SHA256" or
// "slice OFFSET SIZE SHA256 NAME"), numbers of fixed width, so that a locator's length does
// not depend on its offsets (the builder writes it before it knows where the image ends).
std::string EncodeLocator(const TPayloadLocator& locator);
// Raises EPayloadPartFault for text that is no locator of ours: a wrong first line, a bad
// number, a name that is not a plain file name, too many parts, sizes that overflow.
TPayloadLocator DecodeLocator(std::string_view text);

}  // namespace wendrix
