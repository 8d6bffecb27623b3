// The install log's reader: the line table of good and bad lines, and what a usable log yields.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "unwend/core/install_log.h"

namespace wendrix::unwend {
namespace {

const char kHead[] = "*** Install started: 6/19/1999 10:22:17 PM\r\nAppName: Wendrix\r\n";

TEST(InstallLog, ReadsTheSetupsLog) {
  const std::string text = std::string(kHead) +
                           "Copy: C:\\Program Files\\Wendrix\\Wendrix.exe\r\n"
                           "Copy: C:\\Program Files\\Wendrix\\README.TXT\r\n"
                           "RegKey: ftp\\shell\\open\\command\r\n"
                           "CreateFile: C:\\users\\me\\Start Menu\\Programs\\Wendrix\\Wendrix.lnk\r\n"
                           "CreateFile: C:\\Program Files\\Wendrix\\\\wendrix.ini\r\n"
                           "*** Install Completed: 6/19/1999 10:24:03 PM\r\n";
  const TInstallLog log = ReadInstallLog(text);
  ASSERT_TRUE(log.Usable()) << DescribeProblems(log);
  EXPECT_EQ(log.appName, "Wendrix");
  EXPECT_EQ(log.copied, (std::vector<std::string>{"C:\\Program Files\\Wendrix\\Wendrix.exe",
                                                  "C:\\Program Files\\Wendrix\\README.TXT"}));
  EXPECT_EQ(log.created, (std::vector<std::string>{"C:\\users\\me\\Start Menu\\Programs\\Wendrix\\Wendrix.lnk",
                                                   "C:\\Program Files\\Wendrix\\\\wendrix.ini"}));
  EXPECT_EQ(log.regKey, "ftp\\shell\\open\\command");
  EXPECT_TRUE(log.completed);
  ASSERT_EQ(log.lines.size(), 8u);
  EXPECT_EQ(log.lines[2].kind, TLogLineKind::Copy);
  EXPECT_EQ(log.lines[2].number, 3);
}

TEST(InstallLog, CancelledInstallationWithoutCompletionLineIsUsable) {
  const TInstallLog log = ReadInstallLog(std::string(kHead) + "Copy: C:\\W\\Wendrix.exe\r\n");
  EXPECT_TRUE(log.Usable()) << DescribeProblems(log);
  EXPECT_FALSE(log.completed);
  EXPECT_EQ(log.copied.size(), 1u);
  // A last line cut short before its line end still counts.
  EXPECT_TRUE(ReadInstallLog(std::string(kHead) + "Copy: C:\\W\\Wendrix.exe").Usable());
}

// One line after the good head (or in place of it): is it good, and what kind.
TEST(InstallLog, LineTable) {
  struct Case {
    const char* line;
    TLogLineKind kind;  // Bad for a refused line
  };
  const Case cases[] = {
      {"Copy: C:\\Program Files\\Wendrix\\whatsnew.txt", TLogLineKind::Copy},
      {"CreateFile: D:\\Desk top\\Wendrix.lnk", TLogLineKind::CreateFile},
      {"RegKey: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Wendrix.exe", TLogLineKind::RegKey},
      {"*** Install Completed: 1.1.2026 10:00:00", TLogLineKind::Completed},
      {"Copy: C:\\Program Files\\Wendrix\\..\\..\\Windows\\system.ini", TLogLineKind::Bad},
      {"Copy: \\\\server\\share\\file", TLogLineKind::Bad},
      {"CreateFile: Wendrix.lnk", TLogLineKind::Bad},
      {"CreateFile: \\\\?\\C:\\x", TLogLineKind::Bad},
      {"CreateFile: C:\\x\\..", TLogLineKind::Bad},
      {"Copy: ", TLogLineKind::Bad},
      {"Copy:C:\\x", TLogLineKind::Bad},     // the blank belongs to the prefix
      {"copy: C:\\x", TLogLineKind::Bad},    // prefixes are exact
      {"Delete: C:\\x", TLogLineKind::Bad},
      {"RegKey: ", TLogLineKind::Bad},
      {"", TLogLineKind::Bad},                // no empty lines in a log
      {"AppName: Other", TLogLineKind::Bad},  // a second name
      {"*** Install started: again", TLogLineKind::Bad},
      {"Scope: user", TLogLineKind::Scope},
      {"Scope: machine", TLogLineKind::Bad},  // a machine-wide log has no scope line
      {"Scope: User", TLogLineKind::Bad},
      {"Scope: ", TLogLineKind::Bad},
  };
  for (const Case& c : cases) {
    const TInstallLog log = ReadInstallLog(std::string(kHead) + c.line + "\r\n");
    ASSERT_EQ(log.lines.size(), 3u) << c.line;
    EXPECT_EQ(log.lines[2].kind, c.kind) << c.line;
    EXPECT_EQ(log.lines[2].reason.empty(), c.kind != TLogLineKind::Bad) << c.line;
    EXPECT_EQ(log.Usable(), c.kind != TLogLineKind::Bad) << c.line;
    EXPECT_EQ(log.lines[2].text, c.line);
  }
}

TEST(InstallLog, ScopeLineOnlyRightAfterTheName) {
  EXPECT_FALSE(ReadInstallLog(kHead).perUser);
  const TInstallLog perUser = ReadInstallLog(std::string(kHead) + "Scope: user\r\nCopy: C:\\x\\a.exe\r\n");
  EXPECT_TRUE(perUser.Usable()) << DescribeProblems(perUser);
  EXPECT_TRUE(perUser.perUser);
  for (const char* text : {"Copy: C:\\x\\a.exe\r\nScope: user\r\n", "Scope: user\r\nScope: user\r\n"}) {
    const TInstallLog log = ReadInstallLog(std::string(kHead) + text);
    EXPECT_FALSE(log.Usable()) << text;
    EXPECT_NE(DescribeProblems(log).find("a scope line not right after the AppName line"), std::string::npos) << text;
  }
}

TEST(InstallLog, WholeFileFaults) {
  struct Case {
    std::string text;
    const char* reason;  // a part of the first problem's text
  };
  const Case cases[] = {
      {"", "empty"},
      {"AppName: Wendrix\r\n*** Install started: x\r\n", "does not begin"},
      {"*** Install started: x\r\nCopy: C:\\a\r\n", "no \"AppName: \" line"},
      {"*** Install started: x\r\nAppName: \r\n", "not a program name"},
      {"*** Install started: x\r\nAppName: ..\\..\\Run\r\n", "not a program name"},
      {std::string(kHead) + "*** Install Completed: x\r\nCopy: C:\\a\r\n", "after the completion"},
      {std::string(kHead) + "RegKey: a\r\nRegKey: b\r\n", "a second RegKey"},
      {std::string(kMaxLogSize + 1, 'x'), "too large"},
      {std::string("\xEF\xBB\xBF") + kHead, "unknown line"},
  };
  for (const Case& c : cases) {
    const TInstallLog log = ReadInstallLog(c.text);
    ASSERT_FALSE(log.Usable()) << c.text.substr(0, 80);
    EXPECT_NE(DescribeProblems(log).find(c.reason), std::string::npos) << DescribeProblems(log);
  }
}

TEST(InstallLog, ProblemDescriptionNamesLineAndText) {
  const TInstallLog log = ReadInstallLog(std::string(kHead) + "Copy: C:\\a\\..\\b\r\nCopy: \\\\srv\\x\r\n");
  EXPECT_EQ(DescribeProblems(log),
            "line 3: holds a \"..\" or \".\" segment (Copy: C:\\a\\..\\b)\r\n"
            "line 4: not an absolute path on a local drive (Copy: \\\\srv\\x)");
  EXPECT_EQ(DescribeProblems(log, 1), "line 3: holds a \"..\" or \".\" segment (Copy: C:\\a\\..\\b)\r\n(and 1 more)");
}

}  // namespace
}  // namespace wendrix::unwend
