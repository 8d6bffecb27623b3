// The configuration's own lines of the install log in their places: files and folders below
// the scope's data folders and Program Files but never in Windows' own, registry keys of the
// product's own below Software of the scope's root, file types in the scope's classes and
// variables of the scope's environment. Each hostile line refuses the whole log, by its number
// and with its reason.
#include <gtest/gtest.h>

#include <string>

#include "unwend/core/log_places.h"

namespace wendrix::unwend {
namespace {

// The log's folder is the installation's destination in each scope; the refusal messages below
// name it as such.
const char kMachineLog[] = "C:\\Program Files\\Zorbit\\install.log";
const char kUserLog[] = "C:\\users\\me\\AppData\\Local\\Programs\\Zorbit\\install.log";

// A fixed set of shell folders keeps every result independent of the machine that runs the tests.
// The Windows and system folders are listed so that places can be checked against them.
TShellFolders Folders() {
  TShellFolders folders;
  folders.desktop = "C:\\users\\me\\Desktop";
  folders.sendTo = "C:\\users\\me\\SendTo";
  folders.programs = "C:\\users\\me\\Start Menu\\Programs";
  folders.commonDesktop = "C:\\users\\Public\\Desktop";
  folders.commonPrograms = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";
  folders.appData = "C:\\users\\me\\AppData\\Roaming";
  folders.localAppData = "C:\\users\\me\\AppData\\Local";
  folders.documents = "C:\\users\\me\\Documents";
  folders.commonAppData = "C:\\ProgramData";
  folders.programFiles = "C:\\Program Files";
  folders.programFilesX86 = "C:\\Program Files (x86)";
  folders.windows = "C:\\windows";
  folders.system = "C:\\windows\\system32";
  return folders;
}

// Machine and User pick both the log path and whether a Scope line is written.
enum TScope { Machine, User };

// The line is the log's fourth (fifth with the scope line).
TInstallLog Read(TScope scope, const std::string& line, const TShellFolders& folders = Folders()) {
  // A user log declares itself with a Scope line and gets its destination below the local Programs
  // folder; a machine log has no scope line and installs below Program Files.
  const bool user = scope == User;
  const std::string destination = user ? "C:\\users\\me\\AppData\\Local\\Programs\\Zorbit" : "C:\\Program Files\\Zorbit";
  const std::string text = std::string("*** Install started: today\r\nAppName: Zorbit\r\n") +
                           (user ? "Scope: user\r\n" : "") + "Copy: " + destination + "\\zorbit.exe\r\n" + line +
                           "\r\n*** Install Completed: today\r\n";
  // ReadConfinedLog checks each line against the places that InstallPlaces derives from the log
  // path and the shell folders, so one line can make the whole log unusable.
  return ReadConfinedLog(text, InstallPlaces(user ? kUserLog : kMachineLog, folders));
}

// Every line here must leave the log usable. The registry cases show that root and key names are
// matched without regard to case, that a value name may hold "|" because only the first one
// splits, and that a trailing "|" names the default value. "Microsoft Games Zorbit" passes because
// only a whole key name is compared. FileType fields are extension, ProgId, made letters and
// former default; either of the last two may be empty.
TEST(SectionPlaces, TheSetupsOwnLinesAreInPlace) {
  struct Case {
    TScope scope;
    const char* line;
  };
  const Case cases[] = {
      {Machine, "Folder: C:\\ProgramData\\Zorbit Works"},
      {Machine, "Copy: C:\\ProgramData\\Zorbit Works\\defaults.json"},
      {Machine, "Folder: C:\\Program Files\\Zorbit Shared"},
      {Machine, "Copy: C:\\Program Files (x86)\\Zorbit Shared\\x.dll"},
      {Machine, "CreateFile: C:\\users\\me\\AppData\\Roaming\\Zorbit\\settings.json"},
      {Machine, "Folder: C:\\users\\me\\Documents\\Zorbit"},
      {Machine, "Folder: C:\\users\\me\\Start Menu\\Programs\\Zorbit"},
      {Machine, "Folder: C:\\users\\me\\Desktop\\Zorbit Tools"},
      {Machine, "CreateFile: C:\\users\\me\\Desktop\\Zorbit Tools\\Zorbit.lnk"},
      {Machine, "Folder: C:\\Program Files\\Zorbit\\plugins"},  // below the destination
      {Machine, "CreateFile: C:\\users\\Public\\Desktop\\Zorbit.lnk"},  // all users' shortcuts
      {Machine, "Folder: C:\\users\\Public\\Desktop\\Zorbit Tools"},
      {Machine, "CreateFile: C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Zorbit\\Zorbit.lnk"},
      {Machine, "RegValue: HKLM\\Software\\Zorbit Works\\Zorbit|Path"},
      {Machine, "RegValue: HKLM\\Software\\Zorbit Works\\Zorbit|"},  // the default value
      {Machine, "RegValue: HKLM\\Software\\Zorbit|a|b"},            // a value named "a|b"
      {Machine, "RegTree: HKLM\\SOFTWARE\\Zorbit Works\\Zorbit"},
      {Machine, "RegEmptyKey: HKLM\\Software\\Zorbit Works"},
      {Machine, "RegTree: HKLM\\Software\\Microsoft Games Zorbit"},  // not below Software\Microsoft
      {Machine, "FileType: .zrb|ZorbitWorks.Zorbit.Document|EP|"},
      {Machine, "FileType: .txt|ZorbitWorks.Text||txtfile"},
      {Machine, "FileType: .tar.zrb|Zorbit|P|"},
      {Machine, "EnvAppend: Path|C:\\Program Files\\Zorbit\\bin"},
      {Machine, "EnvValue: ZORBIT_HOME"},
      {Machine, "EnvValue: ZORBIT_HOME|C:\\old|x"},
      {User, "RegValue: HKCU\\Software\\Zorbit|Path"},
      {User, "Folder: C:\\users\\me\\AppData\\Roaming\\Zorbit"},
      {User, "Copy: C:\\users\\me\\Documents\\Zorbit\\Samples\\a.zrb"},
      {User, "FileType: .zrb|ZorbitWorks.Zorbit.Document|EP|"},
      {User, "EnvAppend: PATH|%LOCALAPPDATA%\\Zorbit\\bin\\"},
  };
  // Read's folders argument defaults to Folders(), so every case uses the same fixed places.
  for (const Case& c : cases) {
    const TInstallLog log = Read(c.scope, c.line);
    // DescribeProblems in the failure message shows which rule refused a line that should have
    // passed.
    EXPECT_TRUE(log.Usable()) << c.line << ": " << DescribeProblems(log);
  }
}

TEST(SectionPlaces, AHostileLineRefusesTheWholeLogByItsNumberAndReason) {
  // why needs only to appear somewhere in the message, so each case gives just the part of the
  // reason that tells the rules apart.
  struct Case {
    TScope scope;
    const char* line;
    const char* why;  // a part of the reason
  };
  // A data folder or Program Files itself is no place, only what lies below it. A user
  // installation may not reach the machine's data folders, Program Files or the public desktop.
  // HKCU is refused for the machine and HKLM for one user. The Microsoft, Classes, Policies and
  // WOW6432Node keys below Software are refused in either scope. Empty, "." and ".." key names are
  // refused, and "." gets the same "\"..\" name" reason. Only the short root names HKLM and HKCU
  // are taken.
  const Case cases[] = {
      // Files and folders.
      {Machine, "Folder: C:\\ProgramData", "outside the destination"},  // the data folder itself
      {Machine, "Folder: C:\\Program Files", "outside the destination"},
      {Machine, "Folder: C:\\users\\me\\Desktop", "outside the destination"},
      {Machine, "Folder: C:\\users\\me\\Start Menu\\Programs", "outside the destination"},
      {Machine, "Folder: C:\\windows\\Zorbit", "a folder outside the destination C:\\Program Files\\Zorbit"},
      {Machine, "Copy: C:\\windows\\system32\\zorbit.dll", "a copied file outside the destination"},
      {Machine, "Folder: C:\\ProgramData\\..\\windows", "\"..\""},
      {Machine, "Folder: C:\\ProgramData\\Zorbit.", "dot or blank"},
      {Machine, "Copy: C:\\users\\me\\AppData\\Roaming\\CON", "device"},
      {Machine, "Folder: D:\\Zorbit", "outside the destination"},
      {Machine, "Folder: \\\\server\\share\\Zorbit", "local drive"},
      {Machine, "Folder: Zorbit", "local drive"},
      {Machine, "Copy: C:\\users\\other\\AppData\\Roaming\\x.ini", "outside the destination"},
      {Machine, "CreateFile: C:\\users\\me\\Desktop\\notes.txt", "outside the destination"},
      {User, "Folder: C:\\ProgramData\\Zorbit", "outside the destination"},  // the machine's, not the user's
      {User, "Copy: C:\\Program Files\\Shared\\x.dll", "outside the destination"},
      {User, "CreateFile: C:\\users\\Public\\Desktop\\Zorbit.lnk", "shortcut outside"},  // the machine's
      {User, "Folder: C:\\users\\Public\\Desktop\\Zorbit", "outside the destination"},
      // Registry keys.
      {Machine, "RegValue: HKCU\\Software\\Zorbit|Path", "a key of HKCU in an installation for the machine"},
      {User, "RegTree: HKLM\\Software\\Zorbit", "a key of HKLM in an installation for one user"},
      {Machine, "RegValue: HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run|Zorbit", "Software\\Microsoft"},
      {Machine, "RegTree: HKLM\\Software\\Classes\\.txt", "Software\\Classes"},
      {Machine, "RegTree: HKLM\\software\\policies\\Zorbit", "Software\\policies"},
      {Machine, "RegTree: HKLM\\SOFTWARE\\WOW6432Node\\Zorbit", "Software\\WOW6432Node"},
      {Machine, "RegTree: HKLM\\Software", "not a key below Software"},
      {Machine, "RegTree: HKLM\\System\\CurrentControlSet\\Services\\Zorbit", "not a key below Software"},
      {Machine, "RegEmptyKey: HKLM\\Software\\\\Zorbit", "empty name"},
      {Machine, "RegTree: HKLM\\Software\\Zorbit\\", "empty name"},
      {Machine, "RegTree: HKLM\\\\Software\\Zorbit", "empty name"},
      {Machine, "RegTree: HKLM\\Software\\..\\System", "\"..\" name"},
      {Machine, "RegTree: HKLM\\Software\\.\\Microsoft", "\"..\" name"},
      {Machine, "RegTree: HKEY_LOCAL_MACHINE\\Software\\Zorbit", "not a key of HKLM or HKCU"},
      {Machine, "RegTree: HKCR\\Zorbit", "not a key of HKLM or HKCU"},
      {Machine, "RegTree: HKLM\\", "no key"},
      {Machine, "RegValue: HKLM\\Software\\Zorbit", "no value name"},
      {Machine, "RegEmptyKey: HKLM\\Software\\Zorbit|x", "\"|\""},
      // File types.
      {Machine, "FileType: zrb|Zorbit.Doc|EP|", "extension"},
      {Machine, "FileType: .|Zorbit.Doc|EP|", "extension"},
      {Machine, "FileType: ..|Zorbit.Doc|EP|", "extension"},
      {Machine, "FileType: .zrb\\shell|Zorbit.Doc|E|", "extension"},
      {Machine, "FileType: .zrb|CLSID|P|", "class store"},
      {Machine, "FileType: .zrb|*|P|", "class store"},
      {Machine, "FileType: .zrb|installer|P|", "class store"},
      {Machine, "FileType: .zrb|..\\CLSID|P|", "not a ProgId"},
      {Machine, "FileType: .zrb|Zorbit\\Doc|P|", "not a ProgId"},
      {Machine, "FileType: .zrb||P|", "not a ProgId"},
      {Machine, "FileType: .zrb|.txt|P|", "not a ProgId"},
      {Machine, "FileType: .zrb|Zorbit.Doc|X|", "MADE"},
      {Machine, "FileType: .zrb|Zorbit.Doc|EE|", "MADE"},
      {Machine, "FileType: .zrb|Zorbit.Doc|EP", "EXTENSION|PROGID|MADE|FORMER"},
      // Environment.
      {Machine, "EnvAppend: Path", "NAME|ENTRY"},
      {Machine, "EnvAppend: Path|", "no entry"},
      {Machine, "EnvAppend: Path|\\", "no entry"},
      {Machine, "EnvAppend: Path|C:\\a;C:\\b", "\";\""},
      {Machine, "EnvAppend: Session Manager\\Environment\\Path|C:\\x", "not the name of an environment variable"},
      {Machine, "EnvValue: A=B", "not the name of an environment variable"},
      {Machine, "EnvValue: ", "not the name of an environment variable"},
      {Machine, "EnvValue: |former", "not the name of an environment variable"},
      {Machine, "EnvValue: ..\\..\\Run", "not the name of an environment variable"},
      {Machine, "EnvValue: ZORBIT\x01HOME", "control character"},
  };
  // For file types, the extension needs a leading dot and no backslash, and the ProgId may not be
  // a class store key or hold "\" or a leading dot. For the environment, names with "=", "\" or
  // control characters, or empty names, are refused, and entries may not be empty, a lone
  // backslash or hold ";".
  for (const Case& c : cases) {
    const TInstallLog log = Read(c.scope, c.line);
    // The head, AppName and Copy lines come before the tested line, plus the Scope line for a
    // user, so the bad line is number 4 or 5.
    const int number = c.scope == User ? 5 : 4;
    // ASSERT rather than EXPECT, because a log that was wrongly accepted has no problem, and
    // Problems()[0] must then not be read.
    ASSERT_FALSE(log.Usable()) << c.line;
    // Exactly one problem also proves that the head and the Copy line of the executable are
    // accepted, and that a line gives a single problem for a single fault.
    ASSERT_EQ(log.Problems().size(), 1u) << c.line << ": " << DescribeProblems(log);
    EXPECT_EQ(log.Problems()[0].number, number) << c.line;
    const std::string message = DescribeProblems(log);
    // The message must name the line as "line N: ", so a maintainer can find it in the log.
    EXPECT_NE(message.find("line " + std::to_string(number) + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(c.why), std::string::npos) << c.line << ": " << message;
  }
}

// Folders taken from the system are not trusted further than the rule: a data folder that
// names the Windows folder makes nothing in it a place.
TEST(SectionPlaces, ADataFolderInsideWindowsIsNoPlace) {
  // appData names the Windows folder itself and documents names a folder below System32. The log
  // lines spell these folders in another case, so the Windows rule compares paths without regard
  // to case. It gives its own reason, not the generic "outside the destination".
  TShellFolders folders = Folders();
  folders.appData = "C:\\windows";
  folders.documents = "C:\\Windows\\System32\\config";
  for (const char* line : {"Folder: C:\\windows\\Zorbit", "Copy: C:\\WINDOWS\\System32\\config\\SAM"}) {
    const TInstallLog log = Read(Machine, line, folders);
    EXPECT_FALSE(log.Usable()) << line;
    EXPECT_NE(DescribeProblems(log).find("Windows or system folder"), std::string::npos) << DescribeProblems(log);
  }
}

// PlaceOf returns the deepest place that holds a path, or an empty string when none does.
TEST(SectionPlaces, EachPathIsRemovedWithinTheDeepestPlace) {
  const TInstallPlaces places = InstallPlaces(kMachineLog, Folders());
  EXPECT_EQ(PlaceOf("C:\\ProgramData\\Zorbit\\a.ini", places), "C:\\ProgramData");
  // "Zorbit Shared" shares its first letters with the destination C:\Program Files\Zorbit but is
  // not inside it, because folders are compared by whole names, so its place is Program Files.
  EXPECT_EQ(PlaceOf("C:\\Program Files\\Zorbit Shared", places), "C:\\Program Files");
  // The destination lies inside Program Files but is deeper, so it wins for the destination's own
  // files.
  EXPECT_EQ(PlaceOf("C:\\Program Files\\Zorbit\\a.dll", places), "C:\\Program Files\\Zorbit");
  EXPECT_EQ(PlaceOf("C:\\users\\me\\AppData\\Local\\Zorbit", places), "C:\\users\\me\\AppData\\Local");
  EXPECT_EQ(PlaceOf("C:\\windows\\system32\\x.dll", places), "");
}

}  // namespace
}  // namespace wendrix::unwend
