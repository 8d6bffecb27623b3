// The setup's payload: the resource "WPAK" "DATA" inside the image, or, when the program
// carries a "WPAK" "LOCATOR", the parts it lists after the image and in slices beside the
// program, read through file streams over the program's own file (never mapped whole).
#pragma once
#include <memory>

#include "compress/archive/archiver.h"

namespace wendrix {

// Raises EPayloadPartFault for a locator that cannot be read and a part that is missing or
// short; the stream raises it for a damaged part when read through (see TPayloadStream).
std::unique_ptr<TStream> OpenSetupPayload(TArchiver& archiver);

}  // namespace wendrix
