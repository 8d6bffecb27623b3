// The resources of an executable as a flat list, read from its resource directory and written
// back as a new resource section. Each resource is named by type, name and language, as the
// three levels of the directory do; type and name are a number or a string.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pe/pe_image.h"

namespace wendrix::pe {

class TResourceId {
 public:
  TResourceId() = default;
  static TResourceId Number(uint16_t id);
  // ASCII text such as "WPAK"; the resource compilers store names in capitals.
  static TResourceId Name(std::string_view text);
  static TResourceId Name(std::u16string text);

  bool IsName() const { return isName_; }
  uint16_t Id() const { return id_; }
  const std::u16string& Text() const { return name_; }
  // "WPAK" or "#24", for messages.
  std::string Describe() const;

  // Names compare as the loader finds them: ASCII letters without regard to case.
  bool operator==(const TResourceId& other) const;
  // The directory's order: names first, in the order of their capitals, then numbers.
  bool operator<(const TResourceId& other) const;

 private:
  bool isName_ = false;
  uint16_t id_ = 0;
  std::u16string name_;
};

struct TResource {
  TResourceId type;
  TResourceId name;
  uint16_t language = 0;
  uint32_t codePage = 0;
  std::vector<uint8_t> data;
};

// Every resource of the image in directory order; empty when it has none. Raises
// EBadExecutable for a damaged directory (loops, shared tables, entries or data outside the
// image, a tree deeper or shallower than three levels).
std::vector<TResource> ReadResources(const TPeImage& image);

// The first resource of that type and name (any language), or nullptr.
const TResource* FindResource(const std::vector<TResource>& resources, const TResourceId& type,
                              const TResourceId& name);

// Replaces every resource of data's type and name with data alone, in the language of the
// first one replaced; adds it (language neutral) when there was none.
void SetResource(std::vector<TResource>& resources, const TResourceId& type, const TResourceId& name,
                 std::vector<uint8_t> data);

// The bytes of a resource section at sectionAddress holding the resources: the directory
// tables, the data entries, the names, then the data, each piece aligned to 8 bytes. Raises
// std::invalid_argument for two resources of the same type, name and language, or a section
// that would pass 4 GB.
std::vector<uint8_t> BuildResourceSection(std::vector<TResource> resources, uint32_t sectionAddress);

}  // namespace wendrix::pe
