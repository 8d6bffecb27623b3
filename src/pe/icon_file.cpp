/*
 * Reads an icon file's header and directory into a list of images, checking every count, offset
 * and size against the file before it copies any image bytes. SetMainIcon then turns that list
 * into resources for an executable. It removes every numbered icon and icon-group resource, adds
 * each image as an icon numbered from 1, and appends one group that repeats each directory entry.
 * In the group, each entry's file offset is replaced by the icon's number.
 */
#include "pe/icon_file.h"

#include <algorithm>
#include <string>

#include "pe/byte_order.h"

namespace wendrix::pe {
namespace {

// Reserved word, type and image count: the header shared by the file and by an icon group.
constexpr size_t kHeaderSize = 6;
// Per image in the file: four bytes, planes, bit count, byte size, file offset.
constexpr size_t kFileEntrySize = 16;
// Per image in a group: the same first twelve bytes, then a 16-bit icon number instead of an
// offset.
constexpr size_t kGroupEntrySize = 14;
constexpr uint16_t kTypeIcon = 1;
constexpr uint16_t kTypeCursor = 2;
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// BITMAPINFOHEADER and its later, larger forms: what a bitmap image starts with.
constexpr uint32_t kBitmapHeaderSizes[] = {40, 52, 56, 108, 124};

[[noreturn]] void Refuse(const std::string& why) { throw EBadIcon(why); }

bool IsPng(std::span<const uint8_t> image) {
  return image.size() >= sizeof kPngSignature && std::equal(std::begin(kPngSignature), std::end(kPngSignature), image.begin());
}

bool IsBitmap(std::span<const uint8_t> image) {
  if (image.size() < 4) return false;
  // A bitmap opens with the byte length of its own header, for example 40, so the first four bytes
  // pick the header kind.
  const uint32_t headerSize = Get32(image.data());
  // The image must hold its whole header, not just the length field.
  return image.size() >= headerSize &&
         std::find(std::begin(kBitmapHeaderSizes), std::end(kBitmapHeaderSizes), headerSize) !=
             std::end(kBitmapHeaderSizes);
}

}  // namespace

std::vector<TIconImage> ReadIconFile(std::span<const uint8_t> file) {
  if (file.size() < kHeaderSize) Refuse("too short for an icon file's header");
  const uint16_t type = Get16(file.data() + 2);
  // The first word is reserved and must be 0, and the type must be 1 or 2.
  if (Get16(file.data()) != 0 || (type != kTypeIcon && type != kTypeCursor))
    Refuse("not an icon file (its header is wrong)");
  if (type == kTypeCursor) Refuse("a cursor file, not an icon file");
  const size_t count = Get16(file.data() + 4);
  if (count == 0) Refuse("the icon file holds no images");
  // count is at most 65535, so count * 16 cannot overflow here.
  if (kHeaderSize + count * kFileEntrySize > file.size())
    Refuse("the icon file's directory is cut short (" + std::to_string(count) + " images announced)");
  std::vector<TIconImage> images(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = file.data() + kHeaderSize + i * kFileEntrySize;
    const std::string which = "image " + std::to_string(i + 1);
    const uint32_t size = Get32(entry + 8);
    const uint32_t offset = Get32(entry + 12);
    if (size == 0) Refuse(which + " is empty");
    // The sum is taken in 64 bits so a huge offset cannot wrap past the check.
    if (uint64_t{offset} + size > file.size()) Refuse(which + " lies past the file's end");
    const auto data = file.subspan(offset, size);
    if (!IsPng(data) && !IsBitmap(data)) Refuse(which + " is neither a bitmap nor a PNG image");
    TIconImage& image = images[i];
    image.width = entry[0];
    image.height = entry[1];
    image.colorCount = entry[2];
    image.reserved = entry[3];
    image.planes = Get16(entry + 4);
    image.bitCount = Get16(entry + 6);
    image.data.assign(data.begin(), data.end());
  }
  return images;
}

void SetMainIcon(std::vector<TResource>& resources, const std::vector<TIconImage>& images, uint16_t language) {
  // Only numbered types are removed; resources whose type is a name are kept.
  std::erase_if(resources, [](const TResource& r) {
    return !r.type.IsName() && (r.type.Id() == kResourceTypeIcon || r.type.Id() == kResourceTypeGroupIcon);
  });
  // Zero-filled, so the reserved header word stays 0.
  std::vector<uint8_t> group(kHeaderSize + kGroupEntrySize * images.size(), 0);
  Put16(group, 2, kTypeIcon);
  Put16(group, 4, static_cast<uint16_t>(images.size()));
  for (size_t i = 0; i < images.size(); ++i) {
    const TIconImage& image = images[i];
    const uint16_t id = static_cast<uint16_t>(i + 1);
    const size_t at = kHeaderSize + i * kGroupEntrySize;
    group[at] = image.width;
    group[at + 1] = image.height;
    group[at + 2] = image.colorCount;
    group[at + 3] = image.reserved;
    Put16(group, at + 4, image.planes);
    Put16(group, at + 6, image.bitCount);
    Put32(group, at + 8, static_cast<uint32_t>(image.data.size()));
    Put16(group, at + 12, id);
    // Each icon's number is its position plus one, and the group entry below refers to it by that
    // number.
    resources.push_back({TResourceId::Number(kResourceTypeIcon), TResourceId::Number(id), language, 0, image.data});
  }
  // The group goes in after every icon it names.
  resources.push_back(
      {TResourceId::Number(kResourceTypeGroupIcon), TResourceId::Number(kMainIconGroup), language, 0, std::move(group)});
}

}  // namespace wendrix::pe
