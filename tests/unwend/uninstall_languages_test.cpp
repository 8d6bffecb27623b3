// The uninstaller's languages: every file of resources/languages is a table of exactly the
// English ids with the same arguments, really translated; the choice of a language from /LANG=,
// the install log's Language: line and the UI language; the texts as they come out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "messages/language_choice.h"
#include "messages/message_format.h"
#include "unwend/core/command_line.h"
#include "unwend/core/install_log.h"
#include "unwend/core/removal_texts.h"
#include "unwend/core/uninstall_texts.h"

namespace wendrix::unwend {
namespace {

// The tests read the language files from the source tree, the same files that
// OneFilePerLanguageCarriedAndNoOther requires unwend.rc to name.
const std::filesystem::path kLanguages = std::filesystem::path(WENDRIX_SOURCE_DIR) / "resources" / "languages";

// Reads in binary so CRLF line ends and UTF-8 bytes reach ValidUtf8 and ReadMessageTable
// unchanged. A file that cannot be opened gives an empty string, not an exception.
std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// For example, "pt-BR" reads resources/languages/pt-BR.txt and parses it.
TMessageTable LanguageTable(const std::string& code) { return ReadMessageTable(FileText(kLanguages / (code + ".txt"))); }

bool HasLetters(const std::string& text) {
  // Letters of the English text itself, outside its "%" escapes.
  for (size_t i = 0; i < text.size(); ++i) {
    // The character after "%" is skipped. So "%1%n" has no letters and returns false, while "OK"
    // returns true. A "%" at the very end moves i to size() and the loop ends.
    if (text[i] == '%') {
      ++i;
      continue;
    }
    if ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')) return true;
  }
  return false;
}

// Texts a language writes as English does, because Windows in that language writes them so.
const std::set<std::pair<std::string, std::string>> kSameAsEnglish = {
    {"de", "UninstallButtonOK"}, {"fr", "UninstallButtonOK"},    {"it", "UninstallButtonOK"},
    {"pt-BR", "UninstallButtonOK"}, {"nl", "UninstallButtonOK"}, {"pl", "UninstallButtonOK"},
    {"cs", "UninstallButtonOK"}, {"ja", "UninstallButtonOK"},    {"es", "UninstallButtonNo"},
    {"it", "UninstallButtonNo"}, {"es", "UninstallCaptionError"},
};

// SetUninstallLanguage changes the table every later Text call uses. Restoring English after each
// test keeps a German or Arabic choice from leaking into the next test.
class UninstallLanguages : public ::testing::Test {
 protected:
  void TearDown() override { SetUninstallLanguage(EnglishTable()); }
};

// The directory must match kUninstallLanguages exactly, so both a stray file and a missing one
// fail. Each code must also appear in unwend.rc as an RCDATA entry with that exact relative path.
TEST_F(UninstallLanguages, OneFilePerLanguageCarriedAndNoOther) {
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kLanguages)) files.insert(entry.path().filename().string());
  std::set<std::string> expected;
  for (std::string_view code : kUninstallLanguages) expected.insert(std::string(code) + ".txt");
  EXPECT_EQ(files, expected);
  // unwend.rc carries each of them.
  const std::string rc = FileText(std::filesystem::path(WENDRIX_SOURCE_DIR) / "resources" / "unwend.rc");
  for (std::string_view code : kUninstallLanguages)
    EXPECT_NE(rc.find("RCDATA \"languages/" + std::string(code) + ".txt\""), std::string::npos) << code;
}

// en.txt must equal the built-in English table. Each language file must be valid UTF-8, parse
// without throwing, and carry its own file name as Code. Only ar and he may be right to left, and
// only en may be named "English".
TEST_F(UninstallLanguages, EveryFileHasTheEnglishIdsAndArgumentsTranslated) {
  const TMessageTable english = LanguageTable("en");
  EXPECT_EQ(english.Texts, EnglishTable().Texts) << "the built-in English is not en.txt";
  for (std::string_view codeView : kUninstallLanguages) {
    const std::string code(codeView);
    SCOPED_TRACE(code);
    const std::string text = FileText(kLanguages / (code + ".txt"));
    ASSERT_TRUE(ValidUtf8(text));
    TMessageTable table;
    ASSERT_NO_THROW(table = ReadMessageTable(text));
    EXPECT_EQ(table.Code, code);
    EXPECT_EQ(table.RightToLeft, code == "ar" || code == "he");
    EXPECT_EQ(code == "en", table.Name == "English") << table.Name;
    std::set<std::string> ids, englishIds;
    for (const auto& [id, value] : table.Texts) ids.insert(id);
    for (const auto& [id, value] : english.Texts) englishIds.insert(id);
    // The id sets must be equal both ways, so a file can neither miss an English id nor add one of
    // its own.
    EXPECT_EQ(ids, englishIds);
    for (const auto& [id, value] : table.Texts) {
      const auto theirs = english.Texts.find(id);
      // An id unknown to English has already failed the set comparison above; skipping it avoids
      // dereferencing end().
      if (theirs == english.Texts.end()) continue;
      EXPECT_EQ(MessageArguments(value), MessageArguments(theirs->second)) << id << "=" << value;
      // A line break, and an accelerator key, where English has one.
      EXPECT_EQ(value.find("%n") != std::string::npos, theirs->second.find("%n") != std::string::npos) << id;
      // Counting "&" keeps one accelerator marker per text where English has one, and none where
      // English has none.
      EXPECT_EQ(std::count(value.begin(), value.end(), '&'), std::count(theirs->second.begin(), theirs->second.end(), '&'))
          << id << "=" << value;
      // A text identical to English counts as untranslated only if it contains letters and is not
      // listed in kSameAsEnglish. A text made only of escapes, digits or punctuation may match
      // English freely.
      if (code != "en" && value == theirs->second && HasLetters(value))
        EXPECT_TRUE(kSameAsEnglish.contains({code, id})) << id << " is the English text: " << value;
    }
  }
}

// Every id the uninstaller names in its code is in the English table (a missing one shows as
// its id).
TEST_F(UninstallLanguages, EveryIdTheCodeNamesIsInTheTable) {
  // Group 1 captures a quoted literal that starts "Uninstall" followed by a capital letter,
  // without the quotes. Only .cpp files under src/unwend are searched.
  const std::regex id("\"(Uninstall[A-Z][A-Za-z]+)\"");
  std::set<std::string> named;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(WENDRIX_SOURCE_DIR) / "src" / "unwend")) {
    if (entry.path().extension() != ".cpp") continue;
    const std::string source = FileText(entry.path());
    for (std::sregex_iterator it(source.begin(), source.end(), id), end; it != end; ++it) named.insert((*it)[1]);
  }
  // The lower bound keeps a regex or folder that matches nothing from letting the loop below pass
  // with no ids checked.
  EXPECT_GT(named.size(), 30u);
  for (const std::string& name : named)
    EXPECT_TRUE(EnglishTable().Texts.contains(name)) << name;
}

// The user's UI language finds the table of its own language, else English.
TEST_F(UninstallLanguages, ChoiceFromTheUiLanguage) {
  const std::vector<std::string> offered(kUninstallLanguages.begin(), kUninstallLanguages.end());
  const struct {
    uint16_t ui;
    const char* code;
  } cases[] = {
      {0x0407, "de"}, {0x0C07, "de"},    {0x0807, "de"},    {0x040C, "fr"},    {0x0C0C, "fr"}, {0x0C0A, "es"},
      {0x080A, "es"}, {0x0416, "pt-BR"}, {0x0816, "pt-BR"}, {0x0413, "nl"},    {0x0415, "pl"}, {0x0405, "cs"},
      {0x0419, "ru"}, {0x041F, "tr"},    {0x0411, "ja"},    {0x0804, "zh-CN"}, {0x0404, "zh-CN"}, {0x0412, "ko"},
      {0x0401, "ar"}, {0x0C01, "ar"},    {0x040D, "he"},    {0x0409, "en"},    {0x0809, "en"}, {0x041D, "en"},
      {0x0408, "en"}, {0x0000, "en"},
  };
  // Several UI ids lead to one table, and ids with no table of their own, including 0x0000, fall
  // back to "en". std::hex prints a failing id as it is written in the cases.
  for (const auto& c : cases) EXPECT_EQ(ChooseLanguage(offered, c.ui, std::nullopt), c.code) << std::hex << c.ui;
}

TEST_F(UninstallLanguages, LangSwitch) {
  EXPECT_EQ(ParseCommandLine("/LANG=fr C:\\W\\install.log").language, "fr");
  // The switch name and its value are matched without regard to case. The value comes back in the
  // table's spelling, so "PT-br" and plain "pt" both give "pt-BR".
  EXPECT_EQ(ParseCommandLine("/S /lang=PT-br /LOG C:\\W\\install.log").language, "pt-BR");
  EXPECT_EQ(ParseCommandLine("/LANG=pt C:\\W\\install.log").language, "pt-BR");
  // Switches may come in any order. logPath is the positional install log, not the value given to
  // /LOG=.
  const TCommandLine both = ParseCommandLine("/LOG=\"C:\\t\\u.txt\" /LANG=ja /S C:\\W\\install.log");
  EXPECT_TRUE(both.error.empty()) << both.error;
  EXPECT_TRUE(both.quiet);
  EXPECT_EQ(both.language, "ja");
  EXPECT_EQ(both.logPath, "C:\\W\\install.log");
  // Without /LANG the language member converts to false.
  EXPECT_FALSE(ParseCommandLine("C:\\W\\install.log").language);
  const struct {
    const char* arguments;
    const char* error;
  } refused[] = {
      {"/LANG=xx C:\\W\\install.log", "/LANG=xx names no language of the uninstaller.\r\nUsage: "},
      {"/LANG= C:\\W\\install.log", "/LANG= names no language of the uninstaller.\r\nUsage: "},
      {"/LANG=de-AT C:\\W\\install.log", "/LANG=de-AT names no language"},
      {"/LANG=../../x C:\\W\\install.log", "/LANG=../../x names no language"},
      {"/LANG=de /LANG=fr C:\\W\\install.log", "/LANG is given twice.\r\nUsage: "},
      {"/LANG=de", "No install log was given."},
  };
  // rfind(prefix, 0) == 0 checks that the error starts with the expected words, so the usage text
  // that follows may vary. A missing install log is still an error when /LANG itself is valid.
  for (const auto& c : refused) {
    const TCommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.error.rfind(c.error, 0), 0u) << c.arguments << ": " << line.error;
  }
}

TEST_F(UninstallLanguages, LanguageLineOfTheInstallLog) {
  const std::string head = "*** Install started: today\r\nAppName: Zorbit\r\n";
  const std::string tail = "Copy: C:\\Z\\z.exe\r\n*** Install Completed: today\r\n";
  // Each carried code, written exactly, gives a usable log whose language member holds that code.
  for (const char* code : {"de", "pt-BR", "zh-CN", "he", "en"}) {
    const TInstallLog log = ReadInstallLog(head + "Language: " + code + "\r\n" + tail);
    EXPECT_TRUE(log.Usable()) << DescribeProblems(log);
    EXPECT_EQ(log.language, code);
  }
  // A log with no Language line leaves language as the empty string.
  EXPECT_EQ(ReadInstallLog(head + tail).language, "");
  // Anywhere between the start and the completion line, once.
  EXPECT_TRUE(ReadInstallLog(head + "Copy: C:\\Z\\a\r\nLanguage: ja\r\n" + tail).Usable());
  const struct {
    std::string text;
    int line;
    const char* reason;
  } refused[] = {
      {head + "Language: xx\r\n" + tail, 3, "not the code of a language of the uninstaller"},
      {head + "Language: DE\r\n" + tail, 3, "not the code of a language of the uninstaller"},
      {head + "Language: pt\r\n" + tail, 3, "not the code of a language of the uninstaller"},
      {head + "Language: de \r\n" + tail, 3, "not the code of a language of the uninstaller"},
      {head + "Language: \r\n" + tail, 3, "not the code of a language of the uninstaller"},
      {head + "Language: ..\\..\\x\r\n" + tail, 3, "not the code of a language of the uninstaller"},
      {head + "Language:de\r\n" + tail, 3, "unknown line"},
      {head + "Language: de\r\nLanguage: fr\r\n" + tail, 4, "a second Language line"},
      {head + tail + "Language: de\r\n", 5, "a line after the completion line"},
      {"Language: de\r\n" + head + tail, 1, "the log does not begin with"},
  };
  // Only the first problem is checked, and its reason is matched as a prefix.
  for (const auto& c : refused) {
    const TInstallLog log = ReadInstallLog(c.text);
    const std::vector<TLogLine> problems = log.Problems();
    ASSERT_FALSE(problems.empty()) << c.text;
    EXPECT_EQ(problems[0].number, c.line) << c.text;
    EXPECT_EQ(problems[0].reason.rfind(c.reason, 0), 0u) << c.text << "\n  said: " << problems[0].reason;
  }
}

// The texts in another language, with their values in their places.
TEST_F(UninstallLanguages, TextsInTheLanguageChosen) {
  SetUninstallLanguage(LanguageTable("de"));
  TRemovalPlan plan;
  plan.appName = "Zorbit";
  // With the German table the confirmation is built from German texts, with plan.appName put into
  // its place.
  EXPECT_EQ(ConfirmationText(plan, {}),
            "Zorbit wird von diesem Computer entfernt.\r\n\r\nKeine seiner Dateien ist mehr zu löschen.\r\n\r\n"
            "Danach das Installationsprotokoll, die Ordner der Installation, wenn sie leer sind, und seine "
            "Registrierungseinträge.\r\n\r\nMöchten Sie fortfahren?");
  // ParseCommandLine's error follows the language in force when it is called.
  EXPECT_EQ(ParseCommandLine("").error.rfind("Es wurde kein Installationsprotokoll angegeben.\r\nAufruf: unwend.exe", 0), 0u);
  // The administrator's log stays English.
  EXPECT_EQ(InEnglish([] { return UnreadableLogText("C:\\Z\\install.log", "denied"); }),
            "Cannot read the install log C:\\Z\\install.log: denied\r\nNothing was removed.");
  // InEnglish gives English only inside its lambda; German is still in force afterwards, as
  // Text("UninstallDone") shows.
  EXPECT_EQ(Text("UninstallDone"), "Fertig.");

  // Right to left: the values keep their own direction inside the sentence.
  SetUninstallLanguage(LanguageTable("ar"));
  TRemovalReport report;
  report.removed = {"C:\\Z\\z.exe"};
  // In the Arabic table ReportLines wraps each removed path in this pair of byte sequences, and
  // ReportText wraps the product name in the same pair.
  const std::string isolatedPath = "\xE2\x81\xA8" "C:\\Z\\z.exe" "\xE2\x81\xA9";
  EXPECT_EQ(ReportLines(report), std::vector<std::string>{"تمت الإزالة: " + isolatedPath});
  EXPECT_NE(ReportText("Zorbit", report).find("\xE2\x81\xA8Zorbit\xE2\x81\xA9"), std::string::npos);
  EXPECT_TRUE(UninstallTexts().RightToLeft());
}

}  // namespace
}  // namespace wendrix::unwend
