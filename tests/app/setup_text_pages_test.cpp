// The license and notes texts as wpak checks them and carries them to the setup.
#include <gtest/gtest.h>

#include <string>

#include "app/core/setup_text_pages.h"

namespace wendrix {
namespace {

TEST(SetupTextPagesTest, FaultsOfAFile) {
  const struct {
    std::string bytes;
    const char* fault;  // "" when taken
  } cases[] = {
      {"License terms\n", ""},
      {"\xEF\xBB\xBFLizenz f\xC3\xBCr alle\r\n", ""},
      {"{\\rtf1\\ansi {\\b Terms} \\'e9t\\'e9\\par}", ""},  // RTF carries its own 8-bit escapes
      {"{\\rtf1\\ansi caf\xE9}", ""},                     // and its bytes are RTF's to read
      {"", "empty"},
      {"caf\xE9 au lait", "not UTF-8"},  // Latin-1
      {std::string("License\0terms", 13), "zero byte"},
      {std::string("\xFF\xFEL\0i\0", 6), "zero byte"},  // UTF-16
      {std::string(kLargestSetupText, 'a'), ""},
      {std::string(kLargestSetupText + 1, 'a'), "larger than 1 MB"},
  };
  for (const auto& c : cases) {
    const std::string fault = SetupTextFault(c.bytes);
    if (*c.fault == '\0') EXPECT_EQ(fault, "") << c.bytes.substr(0, 40);
    else EXPECT_NE(fault.find(c.fault), std::string::npos) << c.bytes.substr(0, 40) << ": " << fault;
  }
}

TEST(SetupTextPagesTest, CarriedTextHasCrLfLinesAndNoByteOrderMark) {
  EXPECT_EQ(CarriedSetupText("a\nb\r\nc\rd\n\n"), "a\r\nb\r\nc\r\nd\r\n\r\n");
  EXPECT_EQ(CarriedSetupText("\xEF\xBB\xBF" "first\nsecond"), "first\r\nsecond");
  EXPECT_EQ(CarriedSetupText("\r\r\n"), "\r\n\r\n");
  const std::string rtf = "{\\rtf1\\ansi line\n\\par next}";
  EXPECT_TRUE(IsRtfText(rtf));
  EXPECT_EQ(CarriedSetupText(rtf), rtf);
  EXPECT_FALSE(IsRtfText("\xEF\xBB\xBF{\\rtf1}"));  // text that only shows RTF
  EXPECT_FALSE(IsRtfText("{\\rt"));
}

}  // namespace
}  // namespace wendrix
