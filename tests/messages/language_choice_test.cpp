// The choice of a language from Windows' UI language id or /LANG=, with the fallbacks.
#include <gtest/gtest.h>

#include "messages/language_choice.h"

namespace wendrix {
namespace {

const std::vector<std::string> kOffered = {"en", "de", "fr", "es", "it", "pt-BR", "nl", "pl",
                                           "cs", "ru", "tr", "ja", "zh-CN", "ko", "ar", "he"};

TEST(LanguageChoiceTest, FromTheUiLanguage) {
  const struct {
    uint16_t ui;
    const char* expected;
  } cases[] = {
      {0x0407, "de"},     // German (Germany)
      {0x0C07, "de"},     // German (Austria): the same primary language
      {0x0807, "de"},     // German (Switzerland)
      {0x040C, "fr"},     {0x0C0C, "fr"},  // French (Canada)
      {0x0C0A, "es"},     {0x040A, "es"},  // Spanish, traditional sort
      {0x080A, "es"},     // Spanish (Mexico)
      {0x0416, "pt-BR"},  {0x0816, "pt-BR"},  // Portuguese (Portugal): nearest is Brazil's
      {0x0804, "zh-CN"},  {0x0404, "zh-CN"},  // Chinese (Taiwan)
      {0x0411, "ja"},     {0x0412, "ko"},     {0x0401, "ar"},   {0x0C01, "ar"},  // Arabic (Egypt)
      {0x040D, "he"},     {0x0419, "ru"},     {0x041F, "tr"},   {0x0405, "cs"},
      {0x0415, "pl"},     {0x0413, "nl"},     {0x0813, "nl"},   {0x0410, "it"},
      {0x0809, "en"},     // English (United Kingdom)
      {0x041D, "en"},     // Swedish: not offered
      {0x0000, "en"},     // no language at all
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseLanguage(kOffered, c.ui, std::nullopt), c.expected) << std::hex << c.ui;
}

TEST(LanguageChoiceTest, RequestedAndNarrowedLists) {
  EXPECT_EQ(ChooseLanguage(kOffered, 0x0407, "fr"), "fr");
  EXPECT_EQ(ChooseLanguage(kOffered, 0x0407, "PT-br"), "pt-BR");
  EXPECT_EQ(ChooseLanguage(kOffered, 0x0407, "pt"), "pt-BR");
  EXPECT_EQ(ChooseLanguage(kOffered, 0x0407, "sv"), std::nullopt);
  // A vendor's own language and a list without English.
  const std::vector<std::string> vendor = {"de", "sv"};
  EXPECT_EQ(ChooseLanguage(vendor, 0x041D, std::nullopt), "sv");
  EXPECT_EQ(ChooseLanguage(vendor, 0x0411, std::nullopt), "de");
  EXPECT_EQ(ChooseLanguage({}, 0x0409, std::nullopt), std::nullopt);
}

TEST(LanguageChoiceTest, Codes) {
  EXPECT_EQ(LanguageIdOfCode("de"), 0x0407);
  EXPECT_EQ(LanguageIdOfCode("ZH-cn"), 0x0804);
  EXPECT_EQ(LanguageIdOfCode("sv-FI"), 0x041D);  // an unlisted region names its language
  EXPECT_EQ(LanguageIdOfCode("xx"), std::nullopt);
  for (const char* good : {"sv", "pt-BR", "es-419", "haw"}) EXPECT_TRUE(LanguageCodeWellFormed(good)) << good;
  for (const char* bad : {"", "s", "swed", "pt-", "pt-B", "pt_BR", "de-12", "1a", "de-DE-x"})
    EXPECT_FALSE(LanguageCodeWellFormed(bad)) << bad;
}

}  // namespace
}  // namespace wendrix
