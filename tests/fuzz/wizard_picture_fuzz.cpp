// The wizard pictures as the setup reads them from its resources: the reader never crashes,
// hangs or reads outside the bytes; a set it accepts is written back to exactly those bytes,
// and choosing and resampling a size for a box as the setup does stays inside the pixels.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <span>

#include "app/core/wizard_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<wendrix::TPicture> set;
  try {
    set = wendrix::ReadPictureSet(std::span(data, size));
  } catch (const wendrix::EBadPicture&) {
    return 0;
  }
  const std::vector<std::uint8_t> written = wendrix::WritePictureSet(set);
  if (written.size() != size || !std::equal(written.begin(), written.end(), data)) std::abort();
  // A box from the input's last byte, small enough to keep each run short.
  const int side = 1 + data[size - 1] % 64;
  const wendrix::TPicture& nearest = wendrix::NearestPicture(set, side, side * 2);
  const wendrix::TPictureSize fit = wendrix::FitInside(nearest, side, side * 2);
  if (fit.width < 1 || fit.height < 1 || fit.width > side || fit.height > side * 2) std::abort();
  const wendrix::TPicture shown = wendrix::ScalePicture(wendrix::OnBackground(nearest, 0xF0F0F0), fit.width, fit.height);
  if (shown.pixels.size() != static_cast<size_t>(fit.width) * fit.height) std::abort();
  for (std::uint32_t pixel : shown.pixels)
    if (pixel >> 24 != 0xFF) std::abort();  // laid on an opaque colour
  return 0;
}
