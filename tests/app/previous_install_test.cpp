// The lines an upgrade carries over from the older version's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/previous_install.h"

namespace wendrix {
namespace {

const std::string kDest = "C:\\Apps\\Zorbit\\";

TEST(PreviousInstallTest, CarriesOnlyFilesBelowTheDestinationOfTheSameProduct) {
  const std::vector<std::string> old = {
      "*** Install started: 1/2/2026 10:00:00 AM",
      "AppName: Zorbit",
      "Copy: C:\\Apps\\Zorbit\\zorbit.exe",
      "Copy: c:\\apps\\zorbit\\plugins\\old.dll",
      "Copy: C:\\Apps\\Zorbit\\..\\Other\\x.dll",
      "Copy: C:\\Apps\\Zorbit\\.\\x.dll",
      "Copy: C:\\Apps\\Zorbit\\a\\\\b.dll",
      "Copy: C:\\Apps\\Zorbit\\a/../../b.dll",
      "Copy: C:\\Apps\\Zorbit\\",
      "Copy: C:\\Apps\\Zorbit2\\x.dll",
      "Copy: C:\\Windows\\system32\\x.dll",
      "Copy: C:\\Apps\\Zorbit\\bad\x01name",
      "Copy: C:\\Apps\\Zorbit\\caf\xE9.txt",
      "RegKey: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zorbit.exe",
      "CreateFile: C:\\Users\\me\\Desktop\\Zorbit.lnk",
      "CreateFile: C:\\Apps\\Zorbit\\zorbit.ini",
      "*** Install Completed: 1/2/2026 10:00:01 AM",
  };
  EXPECT_EQ(CarriedLogLines(old, "Zorbit", kDest),
            (std::vector<std::string>{"Copy: C:\\Apps\\Zorbit\\zorbit.exe", "Copy: c:\\apps\\zorbit\\plugins\\old.dll",
                                      "CreateFile: C:\\Apps\\Zorbit\\zorbit.ini"}));
  // Another product's log, or one without a name, gives nothing.
  EXPECT_TRUE(CarriedLogLines(old, "Zorbit Pro", kDest).empty());
  std::vector<std::string> nameless = old;
  nameless.erase(nameless.begin() + 1);
  EXPECT_TRUE(CarriedLogLines(nameless, "Zorbit", kDest).empty());
}

// The older version's shortcuts go on into the new log when they lie where the setup makes
// shortcuts: directly in the Desktop or SendTo folder, or below the Programs folder (a product
// folder that only the older version made included). Anything else would make the uninstaller
// refuse the new log whole.
TEST(PreviousInstallTest, CarriesTheOlderVersionsShortcutsFromTheShellFoldersOnly) {
  const TShortcutFolders links{.desktop = "C:\\Users\\me\\Desktop\\",
                               .sendTo = "C:\\Users\\me\\SendTo\\",
                               .programs = "C:\\Users\\me\\Start Menu\\Programs\\"};
  const std::string programs = links.programs;
  struct Case {
    std::string line;
    bool carried;
  };
  const std::vector<Case> cases = {
      {"CreateFile: C:\\Users\\me\\Desktop\\Zorbit.lnk", true},
      {"CreateFile: c:\\users\\me\\sendto\\Zorbit.LNK", true},
      {"CreateFile: " + programs + "Zorbit\\whatsnew.lnk", true},
      {"CreateFile: " + programs + "Zorbit Old\\Tools\\Uninstall Zorbit.lnk", true},
      {"CreateFile: " + programs + "Zorbit.lnk", true},
      {"CreateFile: C:\\Users\\me\\Desktop\\Sub\\Zorbit.lnk", false},
      {"CreateFile: C:\\Users\\me\\Desktop\\notes.txt", false},
      {"CreateFile: " + programs + "Zorbit\\notes.txt", false},
      {"CreateFile: " + programs + "..\\Startup\\Zorbit.lnk", false},
      {"CreateFile: " + programs + "Zorbit\\con.lnk", false},
      {"CreateFile: " + programs + "Zorbit.\\Zorbit.lnk", false},
      {"CreateFile: " + programs + "Zorbit\\a/b.lnk", false},
      {"CreateFile: " + programs + "Zorbit\\bad\x01.lnk", false},
      {"CreateFile: C:\\Users\\me\\Start Menu\\ProgramsX\\Zorbit.lnk", false},
      {"CreateFile: C:\\Users\\me\\Start Menu\\Programs", false},
      {"Copy: C:\\Users\\me\\Desktop\\Zorbit.lnk", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> old = {"AppName: Zorbit", c.line};
    EXPECT_EQ(CarriedLogLines(old, "Zorbit", kDest, links),
              c.carried ? std::vector<std::string>{c.line} : std::vector<std::string>{});
    // Without the shell folders no shortcut is carried.
    EXPECT_TRUE(CarriedLogLines(old, "Zorbit", kDest).empty());
  }
}

// Names below the destination that the uninstaller would refuse stay behind too.
TEST(PreviousInstallTest, NamesWindowsCannotHoldAreNotCarried) {
  for (const char* name : {"nul", "aux.txt", "COM1.log", "conout$", "tail.", "tail ", "a:b", "a?b", "sub\\lpt3\\x.dll"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(CarriedLogLines({"AppName: Zorbit", "Copy: " + kDest + name}, "Zorbit", kDest).empty());
  }
}

// The lines of the product's own sections go on in the form this setup writes them, and so do
// the files the older version placed in a folder it made elsewhere; a malformed line does not.
TEST(PreviousInstallTest, CarriesTheSectionsLinesInTheirOwnForm) {
  struct Case {
    std::string line;
    bool carried;
  };
  const std::vector<Case> cases = {
      {"Folder: C:\\ProgramData\\Zorbit Works\\Tools", true},
      {"Copy: C:\\ProgramData\\Zorbit Works\\settings.json", true},
      {"CreateFile: C:\\ProgramData\\Zorbit Works\\Tools\\Zorbit CLI.lnk", true},
      {"Copy: C:\\ProgramData\\Other\\settings.json", false},
      {"Folder: ProgramData\\Zorbit", false},
      {"Folder: C:\\ProgramData\\..\\Windows", false},
      {"RegValue: HKLM\\Software\\Zorbit Works\\Zorbit|Path", true},
      {"RegValue: HKLM\\Software\\Zorbit Works\\Zorbit", false},
      {"RegTree: HKCU\\Software\\Zorbit Works\\Zorbit", true},
      {"RegTree: HKCR\\Software\\Zorbit", false},
      {"RegEmptyKey: HKLM\\Software\\Zorbit Works", true},
      {"RegEmptyKey: HKLM\\", false},
      {"FileType: .zrb|ZorbitWorks.Zorbit.Document|EP|", true},
      {"FileType: .zrb|ZorbitWorks.Zorbit.Document", false},
      {"EnvAppend: Path|C:\\Apps\\Zorbit\\bin", true},
      {"EnvAppend: Path", false},
      {"EnvValue: ZORBIT_HOME", true},
      {"EnvValue: ZORBIT_HOME|D:\\old", true},
      {"EnvValue: |x", false},
      {"EnvValue: ZORBIT\tHOME", false},
      {"Tasks: desktopicon", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<std::string> carried = CarriedLogLines({"AppName: Zorbit", "Folder: C:\\ProgramData\\Zorbit Works", c.line}, "Zorbit", kDest);
    EXPECT_EQ(std::count(carried.begin(), carried.end(), c.line), c.carried ? 1 : 0);
  }
}

TEST(PreviousInstallTest, MissingLogHasNoLines) {
  EXPECT_TRUE(ReadLogLines("/nonexistent/folder/install.log").empty());
}

}  // namespace
}  // namespace wendrix
