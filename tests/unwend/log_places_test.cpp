// Each kind of install-log line in its place: copied and data files in the destination,
// shortcuts in the shell folders, the registry key one that the setup writes. A log with one
// line elsewhere is refused whole, and the message names that line.
#include <gtest/gtest.h>

#include <string>

#include "unwend/core/log_places.h"

namespace wendrix::unwend {
namespace {

// InstallPlaces takes the destination from this log's folder, so every Copy line and every
// non-shortcut CreateFile line must fall under C:\Program Files\Wendrix.
const char kLog[] = "C:\\Program Files\\Wendrix\\install.log";
// The three shell folders that shortcut lines may name. The CreateFile lines in LogText spell
// these exact folders, so changing one here changes which base lines pass.
TShellFolders ShellFolders() {
  TShellFolders folders;
  folders.desktop = "C:\\users\\me\\Desktop";
  folders.sendTo = "C:\\users\\me\\SendTo";
  folders.programs = "C:\\users\\me\\Start Menu\\Programs";
  return folders;
}
// Built once for the whole file; a test that needs a folder missing copies it and clears one field
// rather than changing this.
const TShellFolders kFolders = ShellFolders();

const char kRegKeyLine[] = "RegKey: ftp\\shell\\open\\command\r\n";

std::string LogText(const std::string& extra = {}, const std::string& regKeyLine = kRegKeyLine) {
  return std::string("*** Install started: today\r\nAppName: Wendrix\r\n") +
         "Copy: C:\\Program Files\\Wendrix\\Wendrix.exe\r\n"
         "Copy: C:\\Program Files\\Wendrix\\data\\maps\\a.map\r\n" +
         regKeyLine +
         "CreateFile: C:\\users\\me\\SendTo\\Wendrix.lnk\r\n"
         "CreateFile: C:\\users\\me\\Desktop\\Wendrix.lnk\r\n"
         "CreateFile: C:\\users\\me\\Start Menu\\Programs\\Wendrix\\Uninstall Wendrix.lnk\r\n"
         "CreateFile: C:\\Program Files\\Wendrix\\\\wendrix.ini\r\n" +
         extra + "*** Install Completed: today\r\n";
}

// Every log here is confined by the places of one log path and the fixed shell folders.
TInstallLog Read(const std::string& text, const char* logPath = kLog) {
  return ReadConfinedLog(text, InstallPlaces(logPath, kFolders));
}

TEST(LogPlaces, TheSetupsOwnLogsAreInPlace) {
  const char* good[] = {
      "",
      "CreateFile: C:\\users\\me\\Start Menu\\Programs\\Acme\\Tools\\Acme.lnk\r\n",  // a deeper product folder
      "CreateFile: C:\\users\\me\\Start Menu\\Programs\\Acme.lnk\r\n",
      "CreateFile: C:\\PROGRAM FILES\\wendrix\\Stats.dat\r\n",  // letter case is Windows'
      "Copy: C:\\Program Files\\Wendrix\\README.TXT\r\n",
      "CreateFile: C:\\Program Files\\Wendrix\\console.log\r\n",  // "con" only as a whole name
  };
  // The empty string checks that the base log passes on its own.
  for (const char* extra : good) {
    const TInstallLog log = Read(LogText(extra));
    EXPECT_TRUE(log.Usable()) << extra << DescribeProblems(log);
  }
  const TInstallLog appPaths =
      Read(LogText({}, "RegKey: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Wendrix.exe\r\n"));
  EXPECT_TRUE(appPaths.Usable()) << DescribeProblems(appPaths);
}

TEST(LogPlaces, ALineOutsideItsPlaceRefusesTheWholeLogByItsNumber) {
  struct Case {
    const char* line;
    const char* why;  // a part of the reason
  };
  // Short 8.3 names and names with trailing dots or blanks are not matched to the folders they may
  // stand for on disk, so they count as outside.
  const Case cases[] = {
      {"Copy: C:\\windows\\notepad.exe", "outside the destination"},
      {"Copy: C:\\Program Files\\Wendrix\\..\\..\\windows\\notepad.exe", "\"..\""},
      {"Copy: D:\\Program Files\\Wendrix\\Wendrix.exe", "outside the destination"},
      {"Copy: C:\\WINDOW~1\\SYSTEM32\\kernel32.dll", "outside the destination"},
      {"Copy: C:\\PROGRA~1\\Wendrix\\Wendrix.exe", "outside the destination"},
      {"Copy: C:\\Program Files\\Wendrix.\\Wendrix.exe", "outside the destination"},
      {"Copy: C:\\Program Files\\Wendrix\\data.\\a.map", "dot or blank"},
      {"Copy: C:\\Program Files\\Wendrix\\Wendrix.exe ", "dot or blank"},
      {"Copy: C:\\Program Files\\Wendrix\\NUL.txt", "device"},
      {"Copy: C:\\Program Files\\Wendrix\\com1", "device"},
      {"Copy: C:\\Program Files\\Wendrix", "outside the destination"},  // the folder itself
      {"CreateFile: C:\\windows\\system32\\kernel32.dll", "outside the destination"},
      {"CreateFile: C:\\windows\\Wendrix.lnk", "shortcut outside"},
      {"CreateFile: C:\\users\\me\\Desktop\\notes.txt", "outside the destination"},
      {"CreateFile: C:\\users\\me\\Desktop\\work\\Wendrix.txt", "outside the destination"},
      {"CreateFile: C:\\users\\me\\Desktop\\wo.rk.\\Wendrix.lnk", "shortcut outside"},
      {"CreateFile: C:\\users\\me\\SendTo.lnk", "shortcut outside"},
      {"CreateFile: C:\\users\\me\\Start Menu\\Programs\\Wendrix\\notes.txt", "outside the destination"},
      {"CreateFile: C:\\users\\me\\Start Menu\\Programs\\Wendrix\\x.lnk.", "outside the destination"},
      {"CreateFile: C:\\users\\me\\Start Menu\\Programs\\Wendrix.\\x.lnk", "shortcut outside"},
      {"CreateFile: C:\\users\\me\\Desktop\\AUX.lnk", "shortcut outside"},
      {"CreateFile: C:\\users\\me\\Start Menu\\Programs\\..\\x.lnk", "\"..\""},
      {"CreateFile: C:\\Program Files\\Other\\wendrix.ini", "outside the destination"},
      {"CreateFile: C:\\Program Files\\Wendrix Old\\wendrix.ini", "outside the destination"},
  };
  for (const Case& c : cases) {
    const TInstallLog log = Read(LogText(std::string(c.line) + "\r\n"));
    ASSERT_FALSE(log.Usable()) << c.line;
    // A single problem shows that the nine base lines still pass and only the added line is
    // blamed.
    ASSERT_EQ(log.Problems().size(), 1u) << c.line << DescribeProblems(log);
    // Problem numbers count from the log's first line, so this is the appended line.
    EXPECT_EQ(log.Problems()[0].number, 10) << c.line;
    const std::string message = DescribeProblems(log);
    EXPECT_NE(message.find(std::string("line 10: ")), std::string::npos) << message;
    EXPECT_NE(message.find(c.line), std::string::npos) << message;
    EXPECT_NE(message.find(c.why), std::string::npos) << c.line << ": " << message;
  }
}

TEST(LogPlaces, OnlyTheKeysTheSetupWritesAndOnlyForItsOwnProgram) {
  const char* keys[] = {
      "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Other Product",
      "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\notepad.exe",  // no such file copied
      "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\..\\Run",
      "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\",
      "ftp\\shell",
      "Software\\Other",
  };
  for (const char* key : keys) {
    const TInstallLog log = Read(LogText({}, std::string("RegKey: ") + key + "\r\n"));
    ASSERT_FALSE(log.Usable()) << key;
    EXPECT_NE(DescribeProblems(log).find("line 5: not a registry key that the installation writes"), std::string::npos)
        << DescribeProblems(log);
  }
}

TEST(LogPlaces, ShortcutsNeedTheirShellFolderKnown) {
  TShellFolders noDesktop = kFolders;
  noDesktop.desktop.clear();
  const TInstallLog log = ReadConfinedLog(LogText(), InstallPlaces(kLog, noDesktop));
  ASSERT_EQ(log.Problems().size(), 1u);
  EXPECT_EQ(log.Problems()[0].number, 7);  // the Desktop shortcut
}

TEST(LogPlaces, ALogInADrivesRootHasNoPlace) {
  const TInstallLog log = Read("*** Install started: today\r\nAppName: Wendrix\r\nCopy: C:\\windows\\notepad.exe\r\n",
                               "C:\\install.log");
  EXPECT_FALSE(log.Usable());
  EXPECT_NE(DescribeProblems(log).find("root of a drive"), std::string::npos) << DescribeProblems(log);
}

// The destination here lies inside the Desktop folder. PlaceOf picks the deepest place that holds
// a path: files under Desktop\Wendrix and that folder itself map to the destination, a sibling
// shortcut maps to Desktop, and a path in no place maps to an empty string.
TEST(LogPlaces, EachPathIsRemovedWithinTheDeepestPlaceHoldingIt) {
  const TInstallPlaces places = InstallPlaces("C:\\users\\me\\Desktop\\Wendrix\\install.log", kFolders);
  EXPECT_EQ(PlaceOf("C:\\users\\me\\Desktop\\Wendrix\\a\\b.txt", places), "C:\\users\\me\\Desktop\\Wendrix");
  EXPECT_EQ(PlaceOf("C:\\users\\me\\Desktop\\Wendrix", places), "C:\\users\\me\\Desktop\\Wendrix");
  EXPECT_EQ(PlaceOf("C:\\users\\me\\Desktop\\Wendrix.lnk", places), "C:\\users\\me\\Desktop");
  EXPECT_EQ(PlaceOf("C:\\users\\me\\Start Menu\\Programs\\W\\x.lnk", places), "C:\\users\\me\\Start Menu\\Programs");
  EXPECT_EQ(PlaceOf("C:\\windows\\notepad.exe", places), "");
}

}  // namespace
}  // namespace wendrix::unwend
