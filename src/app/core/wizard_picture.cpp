/*
 * Converts wizard pictures between TPicture and the carried byte form, picks the stored size
 * nearest a box, lays a picture on a colour, resamples it and fits its proportions into a box.
 * WritePictureSet and ReadPictureSet share one little-endian layout. The other functions work only
 * on decoded pictures; ScalePicture relies on AxisTaps to work out each axis's weights once, so
 * that each axis is filtered in its own pass.
 */
#include "app/core/wizard_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace wendrix {
namespace {

constexpr char kMagic[4] = {'W', 'P', 'I', '1'};
// The magic, the u16 count and the u16 that must be zero.
constexpr size_t kHeaderBytes = 8;
constexpr size_t kPictureHeaderBytes = 4;

// Writes the low 16 bits, low byte first; the side and count limits keep every written value below
// 65536.
void PutU16(std::vector<uint8_t>& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Callers check the remaining length first, so at + 1 is inside bytes.
uint16_t GetU16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

bool SideAllowed(int side) { return side >= 1 && side <= kMaxPictureSide; }

// One axis of a resampling: for each target index, the source indices and their weights
// (summing to 1).
struct TTap {
  int source;
  float weight;
};
using TTaps = std::vector<std::vector<TTap>>;

TTaps AxisTaps(int from, int to) {
  TTaps taps(static_cast<size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int o = 0; o < to; ++o) {
    auto& row = taps[static_cast<size_t>(o)];
    if (from == to) {
      row.push_back({o, 1.0f});
    } else if (from > to) {  // the source pixels the target pixel covers, by how much
      const double begin = o * step, end = (o + 1) * step;
      // The s < from bound stops a span whose end rounds past the last pixel.
      for (int s = static_cast<int>(begin); s < from && s < end; ++s) {
        const double covered = std::min<double>(s + 1, end) - std::max<double>(s, begin);
        // A span ending exactly on a pixel edge touches the next pixel with no coverage, and that
        // pixel is skipped.
        if (covered > 0) row.push_back({s, static_cast<float>(covered / step)});
      }
    } else {  // between the two source pixels whose centres enclose the target's centre
      const double at = std::clamp((o + 0.5) * step - 0.5, 0.0, static_cast<double>(from - 1));
      const int left = static_cast<int>(at);
      const float right = static_cast<float>(at - left);
      row.push_back({left, 1.0f - right});
      // There is only one tap when the position lands exactly on a source centre or is clamped to
      // the last one.
      if (right > 0 && left + 1 < from) row.push_back({left + 1, right});
    }
  }
  return taps;
}

// Rounds to nearest, then clamps, so a float sum that drifts just past 0 or 255 still gives a
// valid byte.
uint8_t Channel(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

std::vector<uint8_t> WritePictureSet(const std::vector<TPicture>& pictures) {
  if (pictures.empty()) throw EBadPicture("no picture");
  if (pictures.size() > kMaxPicturesInSet)
    throw EBadPicture("more than " + std::to_string(kMaxPicturesInSet) + " sizes of one picture");
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  PutU16(out, static_cast<int>(pictures.size()));
  PutU16(out, 0);
  for (const TPicture& picture : pictures) {
    if (!SideAllowed(picture.width) || !SideAllowed(picture.height))
      throw EBadPicture(std::to_string(picture.width) + " x " + std::to_string(picture.height) +
                        " pixels (each side 1 to " + std::to_string(kMaxPictureSide) + ")");
    // Checked before anything is written, so the byte length always matches the header's size,
    // which ReadPictureSet relies on.
    if (picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
      throw EBadPicture("pixel count does not match the size");
    PutU16(out, picture.width);
    PutU16(out, picture.height);
    // Low byte first, so 0xAARRGGBB is stored as B, G, R, A.
    for (uint32_t pixel : picture.pixels)
      for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(pixel >> shift));
  }
  return out;
}

std::vector<TPicture> ReadPictureSet(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0)
    throw EBadPicture("not a wizard picture of ours");
  const size_t count = GetU16(bytes, 4);
  if (count == 0 || count > kMaxPicturesInSet || GetU16(bytes, 6) != 0)
    throw EBadPicture("impossible number of pictures");
  std::vector<TPicture> set;
  size_t at = kHeaderBytes;
  for (size_t i = 0; i < count; ++i) {
    // at never exceeds bytes.size(), so the subtraction cannot wrap.
    if (bytes.size() - at < kPictureHeaderBytes) throw EBadPicture("cut short");
    TPicture picture;
    picture.width = GetU16(bytes, at);
    picture.height = GetU16(bytes, at + 2);
    at += kPictureHeaderBytes;
    if (!SideAllowed(picture.width) || !SideAllowed(picture.height)) throw EBadPicture("impossible picture size");
    const size_t pixelCount = static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height);
    // Divides the remaining bytes by 4 instead of multiplying pixelCount, and checks before the
    // resize, so a size in the header can never allocate more than the input could fill.
    if ((bytes.size() - at) / 4 < pixelCount) throw EBadPicture("cut short");
    picture.pixels.resize(pixelCount);
    for (size_t p = 0; p < pixelCount; ++p, at += 4)
      picture.pixels[p] = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                          static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
    set.push_back(std::move(picture));
  }
  if (at != bytes.size()) throw EBadPicture("bytes after the last picture");
  return set;
}

// Example: a 300 x 300 box with pictures of 200 x 200 and 450 x 450 gives scales 1.5 and 0.667;
// both have |log| ≈ 0.405, so the tie goes to the 450 one.
const TPicture& NearestPicture(const std::vector<TPicture>& set, int width, int height) {
  const TPicture* best = &set.front();
  double bestDistance = 0;
  for (const TPicture& picture : set) {
    // The scale at which it fills the box, as a distance from 1 that treats up and down alike.
    const double scale = std::min(static_cast<double>(width) / picture.width, static_cast<double>(height) / picture.height);
    const double distance = std::fabs(std::log(scale));
    const bool tieLarger = std::fabs(distance - bestDistance) < 1e-9 && picture.width > best->width;
    // The first picture is always the starting best; a later one replaces it only when it is
    // nearer by more than 1e-9 or, within that margin, wider.
    if (&picture == &set.front() || distance < bestDistance - 1e-9 || tieLarger) {
      best = &picture;
      bestDistance = distance;
    }
  }
  return *best;
}

TPicture OnBackground(const TPicture& picture, uint32_t rgb) {
  TPicture out = picture;
  for (uint32_t& pixel : out.pixels) {
    const uint32_t alpha = pixel >> 24;
    uint32_t mixed = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t front = (pixel >> shift) & 0xFF, back = (rgb >> shift) & 0xFF;  // both 0x..RRGGBB
      // Straight-alpha blend, rounded to nearest: front 255, back 0 and alpha 128 give (32640 +
      // 127) / 255 = 128.
      mixed |= ((front * alpha + back * (255 - alpha) + 127) / 255) << shift;
    }
    pixel = mixed;
  }
  return out;
}

// Filters across into rows that are already width wide but still fromHeight tall, then down into
// the result. The weights of each pass sum to 1, so a picture of one colour keeps that colour.
TPicture ScalePicture(const TPicture& picture, int width, int height) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  const int fromWidth = picture.width, fromHeight = picture.height;
  // Premultiplied while mixed, so that a clear pixel's colour does not bleed into its neighbours.
  std::vector<float> source(static_cast<size_t>(fromWidth) * fromHeight * 4);
  for (size_t p = 0; p < picture.pixels.size(); ++p) {
    const uint32_t pixel = picture.pixels[p];
    const float alpha = static_cast<float>(pixel >> 24) / 255.0f;
    // Colours are multiplied by alpha as a fraction, while alpha itself stays in 0..255.
    for (int c = 0; c < 3; ++c) source[p * 4 + c] = static_cast<float>((pixel >> (8 * c)) & 0xFF) * alpha;
    source[p * 4 + 3] = static_cast<float>(pixel >> 24);
  }
  const TTaps across = AxisTaps(fromWidth, width), down = AxisTaps(fromHeight, height);
  std::vector<float> rows(static_cast<size_t>(width) * fromHeight * 4, 0.0f);
  for (int y = 0; y < fromHeight; ++y)
    for (int x = 0; x < width; ++x)
      for (const TTap& tap : across[static_cast<size_t>(x)])
        for (int c = 0; c < 4; ++c)
          rows[(static_cast<size_t>(y) * width + x) * 4 + c] +=
              tap.weight * source[(static_cast<size_t>(y) * fromWidth + tap.source) * 4 + c];
  TPicture out{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float mixed[4] = {};
      for (const TTap& tap : down[static_cast<size_t>(y)])
        for (int c = 0; c < 4; ++c) mixed[c] += tap.weight * rows[(static_cast<size_t>(tap.source) * width + x) * 4 + c];
      // Undoes the premultiplying; a fully clear result gets colour 0 rather than a division by
      // zero.
      const float alpha = mixed[3] / 255.0f;
      uint32_t pixel = static_cast<uint32_t>(Channel(mixed[3])) << 24;
      for (int c = 0; c < 3; ++c) pixel |= static_cast<uint32_t>(Channel(alpha > 0 ? mixed[c] / alpha : 0)) << (8 * c);
      out.pixels[static_cast<size_t>(y) * width + x] = pixel;
    }
  return out;
}

// Compares cross products in 64 bits to find the bound side, then rounds the other side to
// nearest. Example: 400 x 300 in 200 x 200 gives 80000 >= 60000, so it is width-bound, and the
// height is (60000 + 200) / 400 = 150.
TPictureSize FitInside(const TPicture& picture, int boxWidth, int boxHeight) {
  boxWidth = std::max(boxWidth, 1);
  boxHeight = std::max(boxHeight, 1);
  // Width-bound when the picture is relatively wider than the box.
  if (static_cast<long long>(picture.width) * boxHeight >= static_cast<long long>(boxWidth) * picture.height)
    return {boxWidth, std::max(1, static_cast<int>((static_cast<long long>(picture.height) * boxWidth + picture.width / 2) / picture.width))};
  return {std::max(1, static_cast<int>((static_cast<long long>(picture.width) * boxHeight + picture.height / 2) / picture.height)), boxHeight};
}

}  // namespace wendrix
