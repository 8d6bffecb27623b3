// The vendor's picture files for the wizard, read on the build machine: Windows bitmaps (BMP:
// 1, 4, 8, 24 or 32 bits a pixel, uncompressed or 32-bit with bit fields) and PNG (through
// libpng, when wpak is built with it). The setup itself then reads only the plain form of
// app/core/wizard_picture.h.
#pragma once
#include <cstdint>
#include <span>

#include "app/core/wizard_picture.h"

namespace wpak {

// The picture the bytes hold, told apart by their signature. Raises wendrix::EBadPicture saying
// why for anything else: another format, a compressed or damaged bitmap, a damaged PNG, a side
// above wendrix::kMaxPictureSide.
wendrix::TPicture ReadPictureFile(std::span<const uint8_t> bytes);

// Whether this wpak reads PNG files.
bool ReadsPng();

}  // namespace wpak
