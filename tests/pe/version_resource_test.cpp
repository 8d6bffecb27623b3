// The version resource: written, read back field by field, laid out as Windows' version
// functions walk it, and refused when damaged.
#include <gtest/gtest.h>

#include "pe/byte_order.h"
#include "pe/version_resource.h"

namespace wendrix::pe {
namespace {

TVersionInfo Zorbit() {
  TVersionInfo info;
  info.fileVersion = {1, 2, 3, 4};
  info.productVersion = {1, 2, 0, 0};
  info.strings = {{"CompanyName", "Zorbit Works"},   {"FileDescription", "Zorbit Setup"},
                  {"FileVersion", "1.2.3.4"},        {"LegalCopyright", "© 2026 Zorbit Works — ünïcode 😀"},
                  {"OriginalFilename", "Zorbit-Setup.exe"}, {"ProductName", "Zorbit"},
                  {"ProductVersion", "1.2 beta"},    {"Comments", ""}};
  return info;
}

TEST(VersionResource, ReadsBackFieldByField) {
  const TVersionInfo info = Zorbit();
  const std::vector<uint8_t> bytes = BuildVersionResource(info);
  const TVersionInfo back = ReadVersionResource(bytes);
  EXPECT_EQ(back.fileVersion, info.fileVersion);
  EXPECT_EQ(back.productVersion, info.productVersion);
  EXPECT_EQ(back.language, kLanguageEnglishUs);
  // The empty Comments is left out; the others keep their order and text.
  ASSERT_EQ(back.strings.size(), info.strings.size() - 1);
  for (size_t i = 0; i + 1 < info.strings.size(); ++i) {
    EXPECT_EQ(back.strings[i].first, info.strings[i].first);
    EXPECT_EQ(back.strings[i].second, info.strings[i].second);
  }
  EXPECT_EQ(back.Find("ProductName"), "Zorbit");
  EXPECT_EQ(back.Find("Comments"), "");
  EXPECT_EQ(BuildVersionResource(info), bytes) << "the same fields give the same bytes";
}

// What VerQueryValue relies on: the root's length is the resource's, the key is VS_VERSION_INFO
// at 6, the fixed part at 40 with its signature, versions as high and low words, no file date.
TEST(VersionResource, LayoutIsTheOneWindowsReads) {
  const std::vector<uint8_t> bytes = BuildVersionResource(Zorbit());
  ASSERT_GT(bytes.size(), 92u);
  EXPECT_EQ(Get16(bytes, 0), bytes.size());
  EXPECT_EQ(Get16(bytes, 2), 52);
  EXPECT_EQ(Get16(bytes, 4), 0);
  const std::u16string key = u"VS_VERSION_INFO";
  for (size_t i = 0; i < key.size(); ++i) EXPECT_EQ(Get16(bytes, 6 + 2 * i), key[i]);
  EXPECT_EQ(Get32(bytes, 40), 0xFEEF04BDu);
  EXPECT_EQ(Get32(bytes, 48), 0x00010002u);  // 1.2
  EXPECT_EQ(Get32(bytes, 52), 0x00030004u);  // .3.4
  EXPECT_EQ(Get32(bytes, 56), 0x00010002u);
  EXPECT_EQ(Get32(bytes, 60), 0x00000000u);
  EXPECT_EQ(Get32(bytes, 84), 0u);  // file date
  EXPECT_EQ(Get32(bytes, 88), 0u);
  // The string table's key says US English in Unicode, and the translation agrees.
  std::u16string wide(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < wide.size(); ++i) wide[i] = static_cast<char16_t>(Get16(bytes, 2 * i));
  EXPECT_NE(wide.find(u"040904B0"), std::u16string::npos);
  const size_t translation = wide.find(u"Translation");
  ASSERT_NE(translation, std::u16string::npos);
  EXPECT_EQ(Get32(bytes, translation * 2 + 26), 0x04B00409u);  // the key, its end, padding to 4
}

TEST(VersionResource, NumbersComeFromTheVersionsLeadingDottedPart) {
  const struct {
    const char* text;
    std::array<uint16_t, 4> numbers;
  } cases[] = {
      {"1.1", {1, 1, 0, 0}},          {"2.0.3-beta", {2, 0, 3, 0}},   {"10.20.30.40", {10, 20, 30, 40}},
      {"1.2.3.4.5", {1, 2, 3, 4}},    {"65535.1", {65535, 1, 0, 0}},  {"1.65536", {1, 0, 0, 0}},
      {"v1.2", {0, 0, 0, 0}},         {"", {0, 0, 0, 0}},             {"3.", {3, 0, 0, 0}},
      {"2026.12 (beta)", {2026, 12, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(VersionNumbers(c.text), c.numbers) << c.text;
}

TEST(VersionResource, RefusesDamagedBytes) {
  const std::vector<uint8_t> good = BuildVersionResource(Zorbit());
  auto with = [&](size_t at, uint16_t value) {
    std::vector<uint8_t> b = good;
    Put16(b, at, value);
    return b;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"cut in the header", std::vector<uint8_t>(good.begin(), good.begin() + 4)},
      {"length past the end", with(0, static_cast<uint16_t>(good.size() + 2))},
      {"length below a header", with(0, 3)},
      {"cut in the key", std::vector<uint8_t>(good.begin(), good.begin() + 20)},
      {"another key", with(6, 'X')},
      {"wrong signature", with(40, 0x1234)},
      {"fixed part too short", with(2, 20)},
      {"child past its parent", with(92, 0xFFF0)},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes = c.bytes;
    if (c.name == std::string("cut in the header") || c.name == std::string("cut in the key")) {
      // A length that claims no more than is there.
      if (bytes.size() >= 2) Put16(bytes, 0, static_cast<uint16_t>(bytes.size()));
    }
    EXPECT_THROW(ReadVersionResource(bytes), EBadVersionResource) << c.name;
  }
}

TEST(VersionResource, SetReplacesTheOldOne) {
  std::vector<TResource> resources = {
      {TResourceId::Number(kResourceTypeVersion), TResourceId::Number(1), 1031, 0, {1, 2, 3}},
      {TResourceId::Number(kResourceTypeVersion), TResourceId::Number(2), 1033, 0, {4}},
      {TResourceId::Number(24), TResourceId::Number(1), 1033, 0, {5}},
  };
  SetVersionResource(resources, Zorbit());
  ASSERT_EQ(resources.size(), 2u);
  EXPECT_EQ(resources[0].type.Id(), 24);
  EXPECT_EQ(resources[1].name.Id(), 1);
  EXPECT_EQ(ReadVersionResource(resources[1].data).Find("OriginalFilename"), "Zorbit-Setup.exe");
}

}  // namespace
}  // namespace wendrix::pe
