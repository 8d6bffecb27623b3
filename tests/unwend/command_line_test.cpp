// The uninstaller's command line, and the stored command lines it checks before touching a key.
#include <gtest/gtest.h>

#include "unwend/core/command_line.h"

namespace wendrix::unwend {
namespace {

// Each case gives the raw argument text and the log path the parser must return, or nullptr when
// it must report an error. The quiet flag is checked only for accepted lines.
TEST(CommandLine, LogPathQuotedOrBareAndQuietSwitch) {
  struct Case {
    const char* arguments;
    bool quiet;
    const char* logPath;  // nullptr: an error
  };
  // Accepted inputs are a bare or quoted path with surrounding spaces trimmed, optionally preceded
  // by /S in either case; a doubled backslash is kept as written. Refused inputs are an empty
  // line, a lone /S, an unclosed quote, two quoted words, a relative path, a UNC path and a path
  // containing "..".
  const Case cases[] = {
      {"C:\\Program Files\\Wendrix\\install.log", false, "C:\\Program Files\\Wendrix\\install.log"},
      {"\"C:\\Program Files\\Wendrix\\install.log\"", false, "C:\\Program Files\\Wendrix\\install.log"},
      {"  C:\\Program Files\\Wendrix\\install.log  ", false, "C:\\Program Files\\Wendrix\\install.log"},
      {"/S C:\\Program Files\\Wendrix\\install.log", true, "C:\\Program Files\\Wendrix\\install.log"},
      {"/s \"C:\\P F\\install.log\"", true, "C:\\P F\\install.log"},
      {"C:\\Program Files\\Wendrix\\\\install.log", false, "C:\\Program Files\\Wendrix\\\\install.log"},
      {"/Sx C:\\a.log", false, nullptr},  // "/Sx" is no switch, and no drive path
      {"", false, nullptr},
      {"/S", true, nullptr},
      {"\"C:\\a.log", false, nullptr},
      {"\"C:\\a\" \"b.log\"", false, nullptr},
      {"install.log", false, nullptr},
      {"\\\\server\\share\\install.log", false, nullptr},
      {"C:\\Wendrix\\..\\install.log", false, nullptr},
  };
  for (const Case& c : cases) {
    const TCommandLine line = ParseCommandLine(c.arguments);
    // A parse counts as a success exactly when error is empty. Each refused case must therefore
    // carry a message, and no accepted case may.
    EXPECT_EQ(line.error.empty(), c.logPath != nullptr) << c.arguments << ": " << line.error;
    if (c.logPath) {
      EXPECT_EQ(line.logPath, c.logPath) << c.arguments;
      EXPECT_EQ(line.quiet, c.quiet) << c.arguments;
    }
  }
}

// runLog has three states: absent when there is no /LOG, an empty string for a bare /LOG, and the
// named file for /LOG=.
TEST(CommandLine, LogSwitchWithOrWithoutAFile) {
  struct Case {
    const char* arguments;
    bool quiet;
    const char* runLog;   // nullptr: no /LOG
    const char* logPath;  // nullptr: an error
  };
  // Switches may appear in any order before the install log and match without case. /LOG= needs a
  // non-empty, closed value, and repeating /S or /LOG is an error even when a valid log path
  // follows.
  const Case cases[] = {
      {"/LOG C:\\P F\\install.log", false, "", "C:\\P F\\install.log"},
      {"/S /log C:\\P F\\install.log", true, "", "C:\\P F\\install.log"},
      {"/LOG /S \"C:\\P F\\install.log\"", true, "", "C:\\P F\\install.log"},
      {"/S /LOG=\"C:\\Logs\\un zorbit.txt\" C:\\P F\\install.log", true, "C:\\Logs\\un zorbit.txt", "C:\\P F\\install.log"},
      {"/LOG=C:\\un.txt C:\\P F\\install.log", false, "C:\\un.txt", "C:\\P F\\install.log"},
      {"/LOG=C:\\un.txt", false, "C:\\un.txt", nullptr},       // no install log after it
      {"/LOG= C:\\P F\\install.log", false, nullptr, nullptr},  // names no file
      {"/LOG=\"\" C:\\P F\\install.log", false, nullptr, nullptr},
      {"/LOG=\"C:\\un.txt C:\\P F\\install.log", false, nullptr, nullptr},  // unclosed quote
      {"/LOG /LOG C:\\P F\\install.log", false, "", nullptr},
      {"/S /S C:\\P F\\install.log", true, nullptr, nullptr},
      {"/LOGX C:\\P F\\install.log", false, nullptr, nullptr},  // no switch, and no drive path
  };
  for (const Case& c : cases) {
    const TCommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.error.empty(), c.logPath != nullptr) << c.arguments << ": " << line.error;
    // For refused lines, only the presence of an error is checked; the other fields are not
    // compared.
    if (!c.logPath) continue;
    EXPECT_EQ(line.logPath, c.logPath) << c.arguments;
    EXPECT_EQ(line.quiet, c.quiet) << c.arguments;
    EXPECT_EQ(line.runLog.has_value(), c.runLog != nullptr) << c.arguments;
    // The text is compared only when both sides have a value; a mismatch in presence was already
    // reported by the has_value check above.
    if (c.runLog && line.runLog) {
      EXPECT_EQ(*line.runLog, c.runLog) << c.arguments;
    }
  }
}

// A quoted program runs to its closing quote and loses its quotes. An unquoted program keeps its
// spaces up to the space after ".exe", and one with no extension ends at the first space. The rest
// is returned unchanged as the arguments, or as an empty string.
TEST(CommandLine, StoredCommandsSplitIntoProgramAndArguments) {
  struct Case {
    const char* command;
    const char* program;
    const char* arguments;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\Wendrix\\Wendrix.exe\" \"%1\"", "C:\\Program Files\\Wendrix\\Wendrix.exe", "\"%1\""},
      {"C:\\Program Files\\Wendrix\\Wendrix.exe %1", "C:\\Program Files\\Wendrix\\Wendrix.exe", "%1"},
      {"C:\\Program Files\\Wendrix\\Wendrix.exe", "C:\\Program Files\\Wendrix\\Wendrix.exe", ""},
      {"\"C:\\windows\\unwend.exe\" C:\\P F\\install.log", "C:\\windows\\unwend.exe", "C:\\P F\\install.log"},
      {"C:\\windows\\system32\\rundll32.exe url.dll,FileProtocolHandler %1", "C:\\windows\\system32\\rundll32.exe",
       "url.dll,FileProtocolHandler %1"},
      {"notepad %1", "notepad", "%1"},
  };
  for (const Case& c : cases) {
    const TSplitCommand split = SplitCommand(c.command);
    EXPECT_EQ(split.program, c.program) << c.command;
    EXPECT_EQ(split.arguments, c.arguments) << c.command;
  }
}

// Program paths match without case, and a doubled backslash counts as a single one. A different
// directory, a longer file name or an empty command does not match.
TEST(CommandLine, CommandsBelongToTheInstallationOnlyWhenTheyNameIt) {
  const char kProgram[] = "C:\\Program Files\\Wendrix\\Wendrix.exe";
  EXPECT_TRUE(CommandRunsProgram("\"c:\\program files\\wendrix\\WENDRIX.EXE\" \"%1\"", kProgram));
  EXPECT_TRUE(CommandRunsProgram("C:\\Program Files\\Wendrix\\\\Wendrix.exe %1", kProgram));
  EXPECT_FALSE(CommandRunsProgram("\"C:\\Program Files\\Other\\Wendrix.exe\" \"%1\"", kProgram));
  EXPECT_FALSE(CommandRunsProgram("\"C:\\Program Files\\Wendrix\\Wendrix.exe2\" %1", kProgram));
  EXPECT_FALSE(CommandRunsProgram("", kProgram));

  // The log may be named with or without quotes, after a quoted or unquoted uninstaller. A
  // different log path, or no argument at all, does not count.
  const char kLog[] = "C:\\Program Files\\Wendrix\\install.log";
  EXPECT_TRUE(CommandNamesLog("\"C:\\windows\\unwend.exe\" C:\\Program Files\\Wendrix\\install.log", kLog));
  EXPECT_TRUE(CommandNamesLog("\"C:\\windows\\unwend.exe\" \"C:\\Program Files\\Wendrix\\\\install.log\"", kLog));
  EXPECT_TRUE(CommandNamesLog("C:\\windows\\unwend.exe C:\\Program Files\\Wendrix\\install.log", kLog));
  EXPECT_FALSE(CommandNamesLog("\"C:\\windows\\unwend.exe\" D:\\Wendrix\\install.log", kLog));
  EXPECT_FALSE(CommandNamesLog("\"C:\\windows\\unwend.exe\"", kLog));
}

}  // namespace
}  // namespace wendrix::unwend
