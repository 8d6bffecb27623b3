// The wizard's pictures (WizardImageFile, WizardSmallImageFile) as the setup carries them:
// wpak reads the vendor's BMP or PNG files and writes one plain form, the setup reads only that
// form. A picture is 32-bit pixels, top row first, each B, G, R, A (straight alpha).
//
// The carried form (resource WPAK WIZIMAGE or WIZSMALL), little-endian:
//   "WPI1", count (u16, 1..8), 0 (u16)
//   count times: width (u16), height (u16), width * height * 4 pixel bytes
// and nothing after the last picture.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "compress/exceptions.h"

namespace wendrix {

struct TPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, width * height, top row first
};

// A carried picture set that cannot be used; the message says why.
class EBadPicture : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr int kMaxPictureSide = 2048;
inline constexpr size_t kMaxPicturesInSet = 8;

// The carried form of `pictures`. Raises EBadPicture for an empty set, more than
// kMaxPicturesInSet pictures, or a side outside 1..kMaxPictureSide.
std::vector<uint8_t> WritePictureSet(const std::vector<TPicture>& pictures);

// The pictures of a carried form. Every count and size is checked against the bytes before
// anything of its size is allocated; raises EBadPicture for anything that is not exactly the
// form above.
std::vector<TPicture> ReadPictureSet(std::span<const uint8_t> bytes);

// The picture of the set that needs the least scaling to fill width x height (compared as
// ratios, so 150 % is as far from 100 % as from 225 %); on a tie the larger one, which scales
// down. The set must not be empty.
const TPicture& NearestPicture(const std::vector<TPicture>& set, int width, int height);

// The picture laid on an opaque colour (0xRRGGBB): every pixel comes out with alpha 255.
TPicture OnBackground(const TPicture& picture, uint32_t rgb);

// The picture resampled to width x height (each at least 1): an axis that shrinks takes the
// average of the source pixels each target pixel covers (box filter), an axis that grows
// interpolates linearly between the nearest source pixels. Never blurred by a second pass.
TPicture ScalePicture(const TPicture& picture, int width, int height);

// The largest width x height of the picture's proportions that fits in boxWidth x boxHeight
// (each at least 1).
struct TPictureSize {
  int width;
  int height;
};
TPictureSize FitInside(const TPicture& picture, int boxWidth, int boxHeight);

}  // namespace wendrix
