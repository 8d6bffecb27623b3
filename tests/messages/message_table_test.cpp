// Message tables: what a table file may hold, what is refused with its line, and the texts'
// arguments.
#include <gtest/gtest.h>

#include "messages/message_format.h"
#include "messages/message_table.h"

namespace wendrix {
namespace {

// The text starts with a UTF-8 byte order mark and uses \r\n line ends; the ; and # lines are
// comments and the blank line is skipped.
TEST(MessageTableTest, ReadsLanguageAndTexts) {
  const TMessageTable table = ReadMessageTable(
      "\xEF\xBB\xBF; Hebrew\r\n"
      "[Language]\r\n"
      "Code = he\r\n"
      "Name=\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA\r\n"
      "RightToLeft=yes\r\n"
      "\r\n"
      "[Messages]\r\n"
      "# a comment\r\n"
      "ButtonNext = &Next >  \r\n"
      "Copying=%1 of %2 = 50%%\r\n");
  // Spaces around the = and at a text's end are trimmed: "Code = he" gives he, and "ButtonNext =
  // &Next >  " gives "&Next >".
  EXPECT_EQ(table.Code, "he");
  EXPECT_EQ(table.Name, "\xD7\xA2\xD7\x91\xD7\xA8\xD7\x99\xD7\xAA");
  EXPECT_TRUE(table.RightToLeft);
  ASSERT_EQ(table.Texts.size(), 2u);
  EXPECT_EQ(table.Texts.at("ButtonNext"), "&Next >");
  // Texts are kept as written, %% included; only FormatMessageText turns %% into one %.
  EXPECT_EQ(table.Texts.at("Copying"), "%1 of %2 = 50%%");
}

TEST(MessageTableTest, Refusals) {
  const std::string head = "[Language]\nCode=de\nName=Deutsch\n[Messages]\n";
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {head + "A=x\nA=y\n", "line 6: A is given twice"},
      {head + "Next\n", "line 5: no \"Id=Text\" line"},
      {head + "Two words=x\n", "line 5: \"Two words\" is no message id (letters, digits, _)"},
      {head + "=x\n", "line 5: \"\" is no message id (letters, digits, _)"},
      {head + "A=100%\n", "line 5: A: a lone % at the end (write %% for a percent sign)"},
      {head + "A=%0 files\n", "line 5: A: %0 is no argument (%1 to %9, %n, %%)"},
      {head + "A=%s\n", "line 5: A: %s is no argument (%1 to %9, %n, %%)"},
      {"A=x\n", "line 1: a line before [Language]"},
      {"[Language]\nCode=de\n[Strings]\n", "line 3: unknown section [Strings]"},
      {"[Language]\nCode=de\nCode=fr\n", "line 3: Code is given twice"},
      {"[Language]\nCodepage=1252\n", "line 2: unknown key Codepage in [Language]"},
      {"[Language]\nRightToLeft=maybe\n", "line 2: RightToLeft is yes or no"},
      {"[Language]\nCode=de\n", "the table names no Code and Name in [Language]"},
      {head + "A=\xC3\x28\n", "the text is not UTF-8"},
      {head + "A=\xC0\xAF\n", "the text is not UTF-8"},        // overlong "/"
      {head + "A=\xED\xA0\x80\n", "the text is not UTF-8"},    // a surrogate
      {head + "A=\xF4\x90\x80\x80\n", "the text is not UTF-8"},  // above U+10FFFF
      {head + "A=\xE2\x82\n", "the text is not UTF-8"},        // cut short
  };
  // A table read without a throw is a failure; a refusal must match its expected message exactly,
  // not just contain it.
  for (const auto& c : cases) {
    try {
      ReadMessageTable(c.text);
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const EMessageTableError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.text;
    }
  }
}

// A vendor's [Messages.xx] lines count from the line the section starts on.
TEST(MessageTableTest, VendorLinesNumberedFromTheirSection) {
  EXPECT_EQ(ReadMessageLines("ButtonNext=&Nästa >\nButtonBack=< &Bakåt\n", 40).size(), 2u);
  try {
    ReadMessageLines("A=x\nA=y\n", 40);
    ADD_FAILURE();
  } catch (const EMessageTableError& e) {
    EXPECT_STREQ(e.what(), "line 41: A is given twice");
  }
}

// A placeholder with no value, such as %3 when one argument is given, stays in the output as
// written, and an argument's own text is copied without being read for % signs.
TEST(MessageFormatTest, ArgumentsByNumber) {
  const struct {
    const char* text;
    std::initializer_list<std::string_view> arguments;
    const char* expected;
  } cases[] = {
      {"%1 of %2", {"3", "7"}, "3 of 7"},
      {"%2 / %1", {"3", "7"}, "7 / 3"},       // a language's own order
      {"%1%% done", {"50"}, "50% done"},
      {"one%ntwo", {}, "one\r\ntwo"},
      {"%1 and %3", {"a"}, "a and %3"},      // a missing value shows
      {"%1", {"%2"}, "%2"},                  // an argument's own text is not read again
      {"100%", {}, "100%"},
      {"", {"x"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatMessageText(c.text, c.arguments), c.expected) << c.text;
  // MessageArguments gives each argument number used, once: %2 appears twice but counts once, and
  // %% and %n add none, so "100%% %n" yields an empty set.
  EXPECT_EQ(MessageArguments("%2 of %1, %2%% %n"), (std::set<int>{1, 2}));
  EXPECT_TRUE(MessageArguments("100%% %n").empty());
}

}  // namespace
}  // namespace wendrix
