// The version resource (RT_VERSION, VS_VERSIONINFO) that Explorer's Details tab, the version
// functions of Windows and virus scanners read: the fixed file and product version numbers and
// the text fields (ProductName, CompanyName, ...) of one language. Written and read back here,
// portably; the writer puts no time in it, so the same fields give the same bytes.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pe/resources.h"

namespace wendrix::pe {

inline constexpr uint16_t kResourceTypeVersion = 16;
inline constexpr uint16_t kLanguageEnglishUs = 0x0409;

// A version resource that cannot be read; what() says why.
class EBadVersionResource : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TVersionInfo {
  std::array<uint16_t, 4> fileVersion{};     // 1.2.3.4
  std::array<uint16_t, 4> productVersion{};
  // Text fields in their order, UTF-8: {"ProductName", "Zorbit"}, ...; empty values are left
  // out when written.
  std::vector<std::pair<std::string, std::string>> strings;
  uint16_t language = kLanguageEnglishUs;  // the string table's language; its code page is Unicode

  // The value of a text field, or "" when there is none.
  std::string Find(const std::string& key) const;
};

// The leading dotted numbers of a version text, up to four, each up to 65535: "2.0.3-beta" gives
// 2.0.3.0; a text that starts with no such number gives 0.0.0.0.
std::array<uint16_t, 4> VersionNumbers(const std::string& text);

// The bytes of the resource. Raises std::invalid_argument for text that is not UTF-8 or a
// resource past 64 KB.
std::vector<uint8_t> BuildVersionResource(const TVersionInfo& info);

// The fields of a version resource's bytes (its first string table). Raises EBadVersionResource.
TVersionInfo ReadVersionResource(std::span<const uint8_t> bytes);

// Replaces every version resource of resources with info's, as resource 1.
void SetVersionResource(std::vector<TResource>& resources, const TVersionInfo& info);

}  // namespace wendrix::pe
