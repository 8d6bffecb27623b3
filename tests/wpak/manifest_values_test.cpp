// The winget schema's limits on the values wpak manifest writes, at and across each bound.
#include <gtest/gtest.h>

#include "manifest_values.h"

namespace wpak {
namespace {

TEST(ManifestValues, EachFieldAtAndAcrossItsBounds) {
  // One part of the longest length an identifier part may have. Adding "a.b" makes a 33-character
  // first part. Three of them with 29 x's and three dots make 128 characters, which fits, and 30
  // x's make 129, which is refused.
  const std::string part32(32, 'a');
  const struct {
    const char* field;
    std::string value;
    const char* fault;  // "" when the value fits
  } cases[] = {
      {"Publisher", "Z", "1 character where the schema wants 2 to 256"},
      {"Publisher", "Zo", ""},
      {"Publisher", std::string(256, 'p'), ""},
      {"Publisher", std::string(257, 'p'), "257 characters where the schema wants 2 to 256"},
      {"Publisher", "Ü", "1 character"},  // two bytes, one character
      {"Publisher", "ÜÖ", ""},
      {"PackageName", "Z", "1 character"},
      {"PackageName", "Zorbit", ""},
      {"License", "MI", "2 characters where the schema wants 3 to 512"},
      {"License", "MIT", ""},
      {"License", std::string(513, 'l'), "513 characters"},
      {"ShortDescription", "ab", "2 characters"},
      {"ShortDescription", std::string(256, 'd'), ""},
      {"ShortDescription", std::string(257, 'd'), "257 characters"},
      {"ProductCode", "", "0 characters where the schema wants 1 to 255"},
      {"ProductCode", std::string(256, 'c'), "256 characters"},
      {"PackageVersion", "1.1", ""},
      {"PackageVersion", "2.0 beta (x64)", ""},
      {"PackageVersion", "", "0 characters"},
      {"PackageVersion", std::string(129, '1'), "129 characters"},
      {"PackageVersion", "1/2", "it holds a control character or one of"},
      {"PackageVersion", "1\t2", "it holds a control character"},
      {"PackageIdentifier", "Zorbit.Zorbit", ""},
      {"PackageIdentifier", "a.b.c.d.e.f.g.h", ""},
      {"PackageIdentifier", "a.b.c.d.e.f.g.h.i", "it has 9 parts"},
      {"PackageIdentifier", "Zorbit", "it has 1 part "},
      {"PackageIdentifier", part32 + "." + part32, ""},
      {"PackageIdentifier", part32 + "a.b", "is longer than 32 characters"},
      {"PackageIdentifier", "Zorbit..App", "an empty part"},
      {"PackageIdentifier", ".Zorbit", "an empty part"},
      {"PackageIdentifier", "Zorbit Works.App", "it holds a blank"},
      {"PackageIdentifier", "Zorbit.A:pp", "it holds a blank, a control character or one of"},
      {"PackageIdentifier", part32 + "." + part32 + "." + part32 + "." + std::string(29, 'x'), ""},
      {"PackageIdentifier", part32 + "." + part32 + "." + part32 + "." + std::string(30, 'x'), "129 characters"},
      {"InstallerUrl", "https://zorbit.example/Zorbit-Setup.exe", ""},
      {"InstallerUrl", "HTTP://zorbit.example/", ""},
      {"InstallerUrl", "ftp://zorbit.example/", "not an http:// or https:// address"},
      {"InstallerUrl", "https://", "not an http:// or https:// address"},
      {"InstallerUrl", "zorbit.example", "not an http"},
      {"InstallerUrl", "https://zorbit.example/a b", "it holds a blank"},
      {"InstallerUrl", "https://" + std::string(2041, 'u'), "2049 characters where the schema wants 0 to 2048"},
      {"PublisherUrl", "", ""},
      {"PublisherUrl", "mailto:x@zorbit.example", "not an http"},
  };
  for (const auto& c : cases) {
    const std::string fault = ManifestValueFault(c.field, c.value);
    // An empty expected fault needs an empty result. Otherwise the expected text only has to
    // appear somewhere in the message, so a case can give just the part of the wording it is
    // about.
    if (*c.fault == '\0') EXPECT_EQ(fault, "") << c.field << " = " << c.value;
    else EXPECT_NE(fault.find(c.fault), std::string::npos) << c.field << " = " << c.value << ": " << fault;
  }
  // A field name the function does not know throws std::invalid_argument rather than returning a
  // fault.
  EXPECT_THROW(ManifestValueFault("Moniker", "x"), std::invalid_argument);
}

}  // namespace
}  // namespace wpak
