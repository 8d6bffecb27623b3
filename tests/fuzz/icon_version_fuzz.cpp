// Reads any bytes as an icon file and as a version resource, the two things wpak setup takes
// from outside (SetupIconFile) or reads back (wpak list --config). An icon that is accepted
// must become a group naming each of its images; a version resource that is read must read back
// the same after it is written again.
//
// Seed corpus (corpus/icon_version_fuzz/): an icon of a 16x16 bitmap and a PNG, an icon whose
// second image lies past the end, and the version resource wpak setup writes for a product.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "pe/icon_file.h"
#include "pe/version_resource.h"

namespace {

using namespace wendrix::pe;

void Icon(const uint8_t* data, size_t size) {
  std::vector<TIconImage> images;
  try {
    images = ReadIconFile(std::span<const uint8_t>(data, size));
  } catch (const EBadIcon&) {
    return;
  }
  if (images.empty()) std::abort();
  size_t total = 0;
  for (const TIconImage& image : images) total += image.data.size();
  if (total > size * images.size()) std::abort();  // every image lies inside the file
  std::vector<TResource> resources;
  SetMainIcon(resources, images, 1033);
  if (resources.size() != images.size() + 1) std::abort();
  const TResource& group = resources.back();
  if (group.type.Id() != kResourceTypeGroupIcon || group.data.size() != 6 + 14 * images.size()) std::abort();
}

void Version(const uint8_t* data, size_t size) {
  TVersionInfo info;
  try {
    info = ReadVersionResource(std::span<const uint8_t>(data, size));
  } catch (const EBadVersionResource&) {
    return;
  }
  std::vector<uint8_t> again;
  try {
    again = BuildVersionResource(info);
  } catch (const std::invalid_argument&) {
    return;  // more than a resource can hold once written in full
  }
  const TVersionInfo back = ReadVersionResource(again);
  std::erase_if(info.strings, [](const auto& field) { return field.second.empty(); });
  if (back.fileVersion != info.fileVersion || back.productVersion != info.productVersion ||
      back.language != info.language || back.strings != info.strings)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Icon(data, size);
  Version(data, size);
  return 0;
}
