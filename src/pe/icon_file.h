// An icon file (.ico) read as the images it holds, and the resources that carry them in an
// executable: one icon group (RT_GROUP_ICON) naming every image (RT_ICON), from which Windows
// picks the size and depth each place needs at any DPI. Portable; nothing in the file is
// trusted.
#pragma once
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "pe/resources.h"

namespace wendrix::pe {

// A file that is no icon file, or a damaged one; what() says why.
class EBadIcon : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr uint16_t kResourceTypeIcon = 3;
inline constexpr uint16_t kResourceTypeGroupIcon = 14;
// The group the setup and the uninstaller load their windows' icon by, and the first group,
// which Explorer shows for the file.
inline constexpr uint16_t kMainIconGroup = 1;

struct TIconImage {
  uint8_t width = 0;  // 0 stands for 256
  uint8_t height = 0;
  uint8_t colorCount = 0;
  uint8_t reserved = 0;
  uint16_t planes = 0;
  uint16_t bitCount = 0;
  std::vector<uint8_t> data;  // a bitmap (header, colours, XOR and AND masks) or a PNG file
};

// The images of an .ico file, in its order. Raises EBadIcon for a bad header (not an icon, a
// cursor), no images, a directory cut short, an image that is empty, lies past the file's end,
// or is neither a bitmap nor a PNG.
std::vector<TIconImage> ReadIconFile(std::span<const uint8_t> file);

// Replaces every icon and icon group of resources with the images as group kMainIconGroup
// (images numbered 1, 2, ... in their order) in language.
void SetMainIcon(std::vector<TResource>& resources, const std::vector<TIconImage>& images, uint16_t language);

}  // namespace wendrix::pe
