// The install log's reader: the line table of good and bad lines, and what a usable log yields.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "unwend/core/install_log.h"

namespace wendrix::unwend {
namespace {

// The start line and the name line; tests append after them, so the first appended line is
// lines[2].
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
  // The doubled backslash in the ini path is kept as logged, not collapsed.
  EXPECT_EQ(log.created, (std::vector<std::string>{"C:\\users\\me\\Start Menu\\Programs\\Wendrix\\Wendrix.lnk",
                                                   "C:\\Program Files\\Wendrix\\\\wendrix.ini"}));
  EXPECT_EQ(log.regKey, "ftp\\shell\\open\\command");
  EXPECT_TRUE(log.completed);
  // The two head lines count among the lines, and numbers start at 1, so the first Copy is index 2
  // and number 3.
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
    // Each case yields exactly three lines, so one bad line is never split or dropped.
    ASSERT_EQ(log.lines.size(), 3u) << c.line;
    EXPECT_EQ(log.lines[2].kind, c.kind) << c.line;
    // A good line carries no reason and a bad one always does, and a single bad line makes the
    // whole log unusable.
    EXPECT_EQ(log.lines[2].reason.empty(), c.kind != TLogLineKind::Bad) << c.line;
    EXPECT_EQ(log.Usable(), c.kind != TLogLineKind::Bad) << c.line;
    EXPECT_EQ(log.lines[2].text, c.line);
  }
}

TEST(InstallLog, ScopeLineOnlyRightAfterTheName) {
  // A log without a scope line is machine-wide.
  EXPECT_FALSE(ReadInstallLog(kHead).perUser);
  const TInstallLog perUser = ReadInstallLog(std::string(kHead) + "Scope: user\r\nCopy: C:\\x\\a.exe\r\n");
  EXPECT_TRUE(perUser.Usable()) << DescribeProblems(perUser);
  EXPECT_TRUE(perUser.perUser);
  // A scope line after a Copy, and a second scope line, are both out of place.
  for (const char* text : {"Copy: C:\\x\\a.exe\r\nScope: user\r\n", "Scope: user\r\nScope: user\r\n"}) {
    const TInstallLog log = ReadInstallLog(std::string(kHead) + text);
    EXPECT_FALSE(log.Usable()) << text;
    EXPECT_NE(DescribeProblems(log).find("a scope line not right after the AppName line"), std::string::npos) << text;
  }
}

// The lines of the configuration's sections, each kept with its fields.
TEST(InstallLog, ReadsTheSectionLines) {
  const std::string text = std::string(kHead) +
                           "Scope: user\r\n"
                           "Tasks: desktopicon,docs\r\n"
                           "Folder: C:\\users\\me\\AppData\\Roaming\\Zorbit\r\n"
                           "RegValue: HKCU\\Software\\Zorbit Works\\Zorbit|Path\r\n"
                           "RegValue: HKCU\\Software\\Zorbit|\r\n"
                           "RegTree: HKCU\\Software\\Zorbit Works\\Zorbit\r\n"
                           "RegEmptyKey: HKCU\\Software\\Zorbit Works\r\n"
                           "FileType: .zrb|ZorbitWorks.Zorbit.Document|EP|\r\n"
                           "FileType: .txt|ZorbitWorks.Text||txt|file\r\n"
                           "EnvAppend: Path|C:\\Zorbit\\bin\r\n"
                           "EnvValue: ZORBIT_HOME\r\n"
                           "EnvValue: ZORBIT_MODE|\r\n"
                           "EnvValue: ZORBIT_DATA|D:\\old\r\n"
                           "*** Install Completed: x\r\n";
  const TInstallLog log = ReadInstallLog(text);
  ASSERT_TRUE(log.Usable()) << DescribeProblems(log);
  EXPECT_EQ(log.tasks, (std::vector<std::string>{"desktopicon", "docs"}));
  EXPECT_EQ(log.folders, std::vector<std::string>{"C:\\users\\me\\AppData\\Roaming\\Zorbit"});
  ASSERT_EQ(log.regValues.size(), 2u);
  EXPECT_EQ(log.regValues[0].root, TLogRoot::CurrentUser);
  EXPECT_EQ(log.regValues[0].key, "Software\\Zorbit Works\\Zorbit");
  EXPECT_EQ(log.regValues[0].name, "Path");
  EXPECT_EQ(log.regValues[1].name, "");
  ASSERT_EQ(log.regTrees.size(), 1u);
  EXPECT_EQ(log.regTrees[0].key, "Software\\Zorbit Works\\Zorbit");
  ASSERT_EQ(log.regEmptyKeys.size(), 1u);
  EXPECT_EQ(log.regEmptyKeys[0].key, "Software\\Zorbit Works");
  ASSERT_EQ(log.fileTypes.size(), 2u);
  EXPECT_EQ(log.fileTypes[0].extension, ".zrb");
  EXPECT_EQ(log.fileTypes[0].progId, "ZorbitWorks.Zorbit.Document");
  EXPECT_TRUE(log.fileTypes[0].madeExtension);
  EXPECT_TRUE(log.fileTypes[0].madeProgId);
  EXPECT_EQ(log.fileTypes[0].former, "");
  EXPECT_FALSE(log.fileTypes[1].madeExtension);
  EXPECT_FALSE(log.fileTypes[1].madeProgId);
  // Fields are split on "|" up to the last one, which takes the rest of the line as it stands.
  EXPECT_EQ(log.fileTypes[1].former, "txt|file");  // the last field keeps its "|"
  ASSERT_EQ(log.envAppends.size(), 1u);
  EXPECT_EQ(log.envAppends[0].name, "Path");
  EXPECT_EQ(log.envAppends[0].entry, "C:\\Zorbit\\bin");
  ASSERT_EQ(log.envValues.size(), 3u);
  EXPECT_EQ(log.envValues[0].name, "ZORBIT_HOME");
  EXPECT_FALSE(log.envValues[0].former.has_value());
  // An empty former value, meaning the variable existed and was empty, is kept apart from an
  // absent one.
  EXPECT_EQ(log.envValues[1].former, std::optional<std::string>(""));  // existed, empty
  EXPECT_EQ(log.envValues[2].former, std::optional<std::string>("D:\\old"));
}

TEST(InstallLog, MalformedSectionLines) {
  const char* lines[] = {
      "Tasks: desktop icon",  // names are letters, digits and "_"
      "Tasks: a,,b",
      "Tasks: a,",
      "Tasks: ,a",
      "Folder: ",
      "Folder: AppData\\Zorbit",
      "Folder: C:\\Zorbit\\..\\windows",
      "RegValue: HKCU\\Software\\Zorbit",
      "RegValue: HKLM|Path",
      "RegValue: HKLM\\|Path",
      "RegTree: ",
      "RegTree: HKCC\\Software\\Zorbit",
      "RegTree: hklm\\Software\\Zorbit",  // the root as the setup writes it
      "RegTree: HKLMSoftware\\Zorbit",
      "RegEmptyKey: HKLM\\Software\\a|b",
      "FileType: .zrb",
      "FileType: .zrb|Zorbit|EP",
      "FileType: .zrb|Zorbit|PE P|",
      "FileType: .zrb|Zorbit|e|",
      "FileType: .zrb|Zorbit|PP|",
      "EnvAppend: Path",
      "EnvAppend: Path|",
      "EnvAppend: Path|a;b",
      "EnvValue: ZORBIT\tHOME",
  };
  // Each malformed line still counts as a line of its own, marked bad with a reason.
  for (const char* line : lines) {
    const TInstallLog log = ReadInstallLog(std::string(kHead) + line + "\r\n");
    ASSERT_EQ(log.lines.size(), 3u) << line;
    EXPECT_EQ(log.lines[2].kind, TLogLineKind::Bad) << line;
    EXPECT_FALSE(log.lines[2].reason.empty()) << line;
    EXPECT_FALSE(log.Usable()) << line;
  }
}

TEST(InstallLog, TasksLineOnceRightAfterTheNameAndScope) {
  // An empty task list is allowed.
  EXPECT_TRUE(ReadInstallLog(std::string(kHead) + "Tasks: \r\n").Usable());  // none chosen
  EXPECT_TRUE(ReadInstallLog(std::string(kHead) + "Scope: user\r\nTasks: a\r\n").Usable());
  // A tasks line after a Copy, a second tasks line, and a scope line after tasks are each refused.
  for (const char* text : {"Copy: C:\\x\\a.exe\r\nTasks: a\r\n", "Tasks: a\r\nTasks: b\r\n",
                           "Tasks: a\r\nScope: user\r\n"}) {
    const TInstallLog log = ReadInstallLog(std::string(kHead) + text);
    EXPECT_FALSE(log.Usable()) << text;
  }
}

// The product's id names the uninstall entry: the AppId line's, right after the name (before the
// scope and tasks lines), or the name itself in a log without one.
TEST(InstallLog, AppIdLineNamesTheEntry) {
  // Without an AppId line the product id is the AppName.
  EXPECT_EQ(ReadInstallLog(std::string(kHead) + "Copy: C:\\x\\a.exe\r\n").productId, "Wendrix");
  const TInstallLog withId =
      ReadInstallLog(std::string(kHead) + "AppId: Zorbit Works/Viewer\r\nScope: user\r\nTasks: a\r\n");
  ASSERT_TRUE(withId.Usable()) << DescribeProblems(withId);
  EXPECT_EQ(withId.productId, "Zorbit Works/Viewer");
  EXPECT_EQ(withId.appName, "Wendrix");
  EXPECT_TRUE(withId.perUser);
  EXPECT_EQ(withId.tasks, std::vector<std::string>{"a"});
  EXPECT_TRUE(ReadInstallLog(std::string(kHead) + "AppId: {8F0E}\r\nTasks: a\r\n").Usable());
  // Refused: an empty id, one with a path climb or a tab, an id after the scope line, a second id,
  // and an id after a Copy.
  for (const char* text : {"AppId: \r\n", "AppId: ..\\..\\Run\r\n", "AppId: a\tb\r\n",
                           "Scope: user\r\nAppId: x\r\n", "AppId: x\r\nAppId: y\r\n",
                           "Copy: C:\\x\\a.exe\r\nAppId: x\r\n"}) {
    const TInstallLog log = ReadInstallLog(std::string(kHead) + text);
    EXPECT_FALSE(log.Usable()) << text;
  }
}

TEST(InstallLog, WholeFileFaults) {
  struct Case {
    std::string text;
    const char* reason;  // a part of the first problem's text
  };
  // Each text is checked against the start of its first problem's description.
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
  // Problems are listed in line order, each naming its number, reason and the line's text, joined
  // by CR LF.
  EXPECT_EQ(DescribeProblems(log),
            "line 3: holds a \"..\" or \".\" segment (Copy: C:\\a\\..\\b)\r\n"
            "line 4: not an absolute path on a local drive (Copy: \\\\srv\\x)");
  // With a limit of one, the rest are only counted.
  EXPECT_EQ(DescribeProblems(log, 1), "line 3: holds a \"..\" or \".\" segment (Copy: C:\\a\\..\\b)\r\n(and 1 more)");
}

}  // namespace
}  // namespace wendrix::unwend
