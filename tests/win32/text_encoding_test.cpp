#include "win32/core/text_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace wendrix::text {
namespace {

TEST(TextEncoding, RoundTripsEveryScript) {
  const std::string samples[] = {
      "",
      "plain ASCII \\ / : * ?",
      "Zoë Café",                      // two-byte sequences
      "Données\\naïve.txt",
      "Ελληνικά",                      // Greek
      "文档\\说明.txt",                // three-byte sequences
      "😀 emoji 🚀",                   // four-byte sequences: surrogate pairs in UTF-16
      "\xEF\xBF\xBF \xF4\x8F\xBF\xBF",  // U+FFFF and U+10FFFF, the ends of the ranges
  };
  for (const std::string& sample : samples) {
    const auto utf16 = Utf8ToUtf16(sample);
    ASSERT_TRUE(utf16) << sample;
    EXPECT_EQ(Utf16ToUtf8(*utf16), sample);
  }
  EXPECT_EQ(*Utf8ToUtf16("Zoë"), u"Zoë");
  EXPECT_EQ(*Utf8ToUtf16("😀"), std::u16string({0xD83D, 0xDE00}));
}

TEST(TextEncoding, RefusesInvalidUtf8AtItsFirstBadByte) {
  struct Case {
    std::string text;
    std::size_t firstBad;
  };
  const Case cases[] = {
      {"Caf\xE9", 3},                       // Windows-1252 é
      {"ab\x80", 2},                        // a continuation byte alone
      {"\xC3", 0},                          // cut short
      {"x\xE6\x96", 1},                     // cut short in a three-byte sequence
      {"\xC0\xAF", 0},                      // overlong '/'
      {"\xE0\x80\xAF", 0},                  // overlong, three bytes
      {"\xED\xA0\x80", 0},                  // a surrogate
      {"\xF4\x90\x80\x80", 0},              // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", 0},          // five-byte form
      {"ok\xC3\xA9\xFF", 4},                // valid, then a byte that never occurs
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstInvalidUtf8(c.text), c.firstBad) << c.text;
    EXPECT_FALSE(IsValidUtf8(c.text));
    EXPECT_FALSE(Utf8ToUtf16(c.text)) << c.text;
  }
  EXPECT_EQ(FirstInvalidUtf8("Zoë 文档 😀"), std::string::npos);
}

TEST(TextEncoding, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string({u'a', 0xD800, u'b'})), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(Utf16ToUtf8(std::u16string({0xDC00})), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string({0xD83D})), "\xEF\xBF\xBD");
}

TEST(TextEncoding, CodePageFallbackReadsWindows1252) {
  // As an older version wrote "Café €5 – Zoë" in the Western code page.
  EXPECT_EQ(Utf8OrWindows1252("Caf\xE9 \x80" "5 \x96 Zo\xEB"), "Café €5 – Zoë");
  // Valid UTF-8 is never read as the code page.
  EXPECT_EQ(Utf8OrWindows1252("Café"), "Café");
  // The bytes the code page leaves unassigned keep their C1 value.
  EXPECT_EQ(Windows1252ToUtf16("\x81\x9D"), std::u16string({0x81, 0x9D}));
  EXPECT_EQ(Utf8OrWindows1252("ASCII only"), "ASCII only");
}

TEST(TextEncoding, ConvertsOnlyTheLinesThatAreNotUtf8) {
  int converted = 0;
  const auto latin = [&](std::string_view line) {
    ++converted;
    return Utf8OrWindows1252(line);
  };
  EXPECT_EQ(Utf8ByLine("Copy: C:\\Zoë\\a.txt\r\nCopy: C:\\Caf\xE9\\b.txt\r\nEnd", latin),
            "Copy: C:\\Zoë\\a.txt\r\nCopy: C:\\Café\\b.txt\r\nEnd");
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(Utf8ByLine("all\nvalid\n", latin), "all\nvalid\n");
  EXPECT_EQ(converted, 1);
  EXPECT_EQ(Utf8ByLine("last line \xE9", latin), "last line é");
}

TEST(TextEncoding, StripsOnlyALeadingByteOrderMark) {
  EXPECT_EQ(WithoutUtf8Bom("\xEF\xBB\xBF[Setup]"), "[Setup]");
  EXPECT_EQ(WithoutUtf8Bom("[Setup]"), "[Setup]");
  EXPECT_EQ(WithoutUtf8Bom("x\xEF\xBB\xBF"), "x\xEF\xBB\xBF");
}

}  // namespace
}  // namespace wendrix::text
