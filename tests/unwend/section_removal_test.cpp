// The removal of the configuration's own install actions on a fake machine: Path entries taken
// out one at a time with the rest of the list kept as it was, variables set back, file types
// given back what they had, registry values and keys of the product, and its folders elsewhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "unwend/core/install_log.h"
#include "unwend/core/log_places.h"
#include "unwend/core/path_list.h"
#include "unwend/core/removal.h"
#include "unwend/fake_removal_system.h"

namespace wendrix::unwend {
namespace {

using fakes::TFakeSystem;

const char kLog[] = "C:\\Program Files\\Zorbit\\install.log";
// The machine's environment variables live under this key in HKLM; the user's are under
// Environment in HKCU.
const char kEnvironment[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
const char kBin[] = "C:\\Program Files\\Zorbit\\bin";

// WithoutListEntry returns the list without one matching entry, or nullopt when no entry matches.
// Matching ignores case and one trailing backslash but not blanks. Of two equal entries the last
// goes and the first stays. The entry goes with one separator next to it, so
// "C:\a;;C:\Zorbit\bin;;C:\b;" loses "C:\Zorbit\bin;" and keeps every other empty entry.
TEST(PathList, TakesOutTheLastSameEntryAndKeepsEverythingElse) {
  struct Case {
    const char* list;
    const char* entry;
    const char* left;  // nullptr: the entry is not in the list
  };
  const Case cases[] = {
      {"C:\\a;C:\\Zorbit\\bin;C:\\b", "C:\\Zorbit\\bin", "C:\\a;C:\\b"},
      {"C:\\a;c:\\zorbit\\BIN\\", "C:\\Zorbit\\bin", "C:\\a"},  // case and a trailing backslash
      {"C:\\a;C:\\Zorbit\\bin", "C:\\Zorbit\\bin\\", "C:\\a"},
      {"C:\\Zorbit\\bin;C:\\a", "C:\\Zorbit\\bin", "C:\\a"},
      {"C:\\Zorbit\\bin", "C:\\Zorbit\\bin", ""},
      {"C:\\Zorbit\\bin;C:\\a;C:\\Zorbit\\bin", "C:\\Zorbit\\bin", "C:\\Zorbit\\bin;C:\\a"},  // the user's stays
      {"C:\\a;;C:\\Zorbit\\bin;;C:\\b;", "C:\\Zorbit\\bin", "C:\\a;;;C:\\b;"},                // empty entries too
      {";C:\\Zorbit\\bin", "C:\\Zorbit\\bin", ""},
      {"%SystemRoot%;C:\\Zorbit\\bin;%ZORBIT%\\x", "C:\\Zorbit\\bin", "%SystemRoot%;%ZORBIT%\\x"},
      {"C:\\a;C:\\b", "C:\\Zorbit\\bin", nullptr},
      {"C:\\Zorbit\\bin2;C:\\Zorbit", "C:\\Zorbit\\bin", nullptr},
      {" C:\\Zorbit\\bin", "C:\\Zorbit\\bin", nullptr},  // blanks are part of an entry
      {"", "C:\\Zorbit\\bin", nullptr},
  };
  for (const Case& c : cases) {
    // left is an optional string, so "entry absent" differs from a list that becomes empty.
    const auto left = WithoutListEntry(c.list, c.entry);
    if (!c.left) {
      EXPECT_FALSE(left.has_value()) << c.list;
    } else {
      ASSERT_TRUE(left.has_value()) << c.list;
      EXPECT_EQ(*left, c.left) << c.list;
    }
  }
}

// A machine installation's log with `lines` between its head and its end.
TRemovalPlan Plan(const std::string& lines) {
  // Plan uses ReadInstallLog and not the confined reader, so no place checks apply here. Each line
  // in lines must end with "\r\n", or it would run into the closing line.
  const TInstallLog log = ReadInstallLog("*** Install started: today\r\nAppName: Zorbit\r\n" + lines +
                                         "*** Install Completed: today\r\n");
  // EXPECT because gtest's ASSERT cannot be used in a function that returns a value. An unusable
  // log still reaches PlanRemoval, and the test fails.
  EXPECT_TRUE(log.Usable()) << DescribeProblems(log);
  // The user's Programs folder is passed so that shortcut folders below it can be planned for
  // removal.
  return PlanRemoval(log, kLog, "C:\\users\\me\\Start Menu\\Programs");
}

// Report items carry extra words such as the root name or "(entry ...)", so Has matches any part
// of an item.
bool Has(const std::vector<std::string>& items, const std::string& part) {
  return std::any_of(items.begin(), items.end(), [&](const std::string& i) { return i.find(part) != std::string::npos; });
}

// The item and its reason are joined with a space, so one part can span both, as in "...\Licence
// it is not empty".
bool HasKept(const TRemovalReport& report, const std::string& part) {
  return std::any_of(report.kept.begin(), report.kept.end(),
                     [&](const TRemovalItem& i) { return (i.item + " " + i.reason).find(part) != std::string::npos; });
}

// Path is marked expandable. ZORBIT_HOME was logged without a former value, so it is deleted.
// ZORBIT_DATA had the former value D:\old, so it is set back, even though it holds E:\new now.
TEST(SectionRemoval, PathEntryGoesAndTheUsersEntriesAndTypeStay) {
  TFakeSystem system;
  system.SetValue(TRegRoot::LocalMachine, kEnvironment, "Path",
                  "%SystemRoot%\\system32;C:\\Tools;" + std::string(kBin) + ";;D:\\bin\\");
  // The fake looks keys up by their lower-cased path, so the expandable mark is stored the same
  // way.
  system.expand.insert({TRegRoot::LocalMachine, AsciiLower(kEnvironment), "Path"});
  system.SetValue(TRegRoot::LocalMachine, kEnvironment, "ZORBIT_HOME", "C:\\Program Files\\Zorbit");
  system.SetValue(TRegRoot::LocalMachine, kEnvironment, "ZORBIT_DATA", "E:\\new");
  const TRemovalReport report = RunRemoval(Plan("EnvAppend: Path|" + std::string(kBin) +
                                                "\r\nEnvValue: ZORBIT_HOME\r\nEnvValue: ZORBIT_DATA|D:\\old\r\n"),
                                           system);
  const auto path = system.ReadText(TRegRoot::LocalMachine, kEnvironment, "Path");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->data, "%SystemRoot%\\system32;C:\\Tools;;D:\\bin\\");
  // The value keeps its expandable type, so %SystemRoot% still expands.
  EXPECT_TRUE(path->expand);
  EXPECT_FALSE(system.ValueExists(TRegRoot::LocalMachine, kEnvironment, "ZORBIT_HOME"));
  EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, kEnvironment, "ZORBIT_DATA"), "D:\\old");
  // The removal announces the environment change once after all three changes, and announces no
  // file type change because the log has no FileType line.
  EXPECT_EQ(system.environmentAnnouncements, 1);  // once for all changes
  EXPECT_EQ(system.fileTypeAnnouncements, 0);
  EXPECT_TRUE(Has(report.removed, "HKEY_LOCAL_MACHINE\\" + std::string(kEnvironment) + "\\Path (entry " + kBin + ")"));
  EXPECT_TRUE(Has(report.removed, "ZORBIT_DATA (set back to D:\\old)"));
  EXPECT_TRUE(report.Complete());
}

// C:\Zorbit\bin2 is not the logged entry, so the Path value must not be written and no environment
// change is announced.
TEST(SectionRemoval, AMissingPathEntryChangesNothing) {
  TFakeSystem system;
  system.SetValue(TRegRoot::LocalMachine, kEnvironment, "Path", "C:\\Tools;C:\\Zorbit\\bin2");
  const TRemovalReport report = RunRemoval(Plan("EnvAppend: Path|" + std::string(kBin) + "\r\n"), system);
  EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, kEnvironment, "Path"), "C:\\Tools;C:\\Zorbit\\bin2");
  EXPECT_TRUE(std::none_of(system.calls.begin(), system.calls.end(),
                           [](const std::string& c) { return c.find("Environment") != std::string::npos; }));
  EXPECT_EQ(system.environmentAnnouncements, 0);
  EXPECT_TRUE(HasKept(report, "is no longer in it"));
  // Nor does a variable that is gone.
  TFakeSystem empty;
  RunRemoval(Plan("EnvAppend: Path|" + std::string(kBin) + "\r\n"), empty);
  EXPECT_TRUE(empty.calls.empty());
}

// before ends with ";" and after starts with ";". Taking out the entry with one separator gives
// before without its last ";" followed by after. At over 3000 characters, this shows the value is
// not cut short.
TEST(SectionRemoval, ALongPathIsKeptWholeButForTheEntry) {
  std::string before;
  for (int i = 0; before.size() < 1500; ++i) before += "C:\\Vendor " + std::to_string(i) + "\\bin;";
  std::string after;
  for (int i = 0; after.size() < 1500; ++i) after += ";D:\\Tool " + std::to_string(i) + "\\bin";
  const std::string path = before + kBin + after;
  ASSERT_GT(path.size(), 3000u);
  TFakeSystem system;
  system.SetValue(TRegRoot::LocalMachine, kEnvironment, "Path", path);
  RunRemoval(Plan("EnvAppend: Path|" + std::string(kBin) + "\r\n"), system);
  EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, kEnvironment, "Path"),
            before.substr(0, before.size() - 1) + after);
  // The value was stored as REG_SZ, and writing it back keeps that type.
  EXPECT_FALSE(system.ReadText(TRegRoot::LocalMachine, kEnvironment, "Path")->expand);  // REG_SZ stays REG_SZ
}

// For a user installation only HKCU's Environment is changed. The machine's Path holds the same
// entry and must keep it.
TEST(SectionRemoval, OneUsersEnvironmentAndKeys) {
  TFakeSystem system;
  system.SetValue(TRegRoot::CurrentUser, "Environment", "Path", std::string(kBin) + ";C:\\mine");
  system.SetValue(TRegRoot::LocalMachine, kEnvironment, "Path", kBin);  // the machine's is not the user's
  system.SetValue(TRegRoot::CurrentUser, "Software\\Zorbit", "Path", "x");
  const TInstallLog log = ReadInstallLog("*** Install started: today\r\nAppName: Zorbit\r\nScope: user\r\n"
                                         "RegValue: HKCU\\Software\\Zorbit|Path\r\nEnvAppend: Path|" +
                                         std::string(kBin) + "\r\n");
  ASSERT_TRUE(log.Usable()) << DescribeProblems(log);
  RunRemoval(PlanRemoval(log, kLog, ""), system);
  EXPECT_EQ(system.ReadString(TRegRoot::CurrentUser, "Environment", "Path"), "C:\\mine");
  EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, kEnvironment, "Path"), kBin);
  EXPECT_FALSE(system.ValueExists(TRegRoot::CurrentUser, "Software\\Zorbit", "Path"));
}

// File types are read under the Classes key of the scope's root.
const char kClasses[] = "Software\\Classes";

// The made letters E and P mean that the installation made both the extension and the ProgId, so
// both keys go with all their subkeys. The .txt key of another program stays, and one file type
// announcement follows.
TEST(SectionRemoval, AFileTypeTheInstallationMadeGoesWhole) {
  TFakeSystem system;
  system.SetValue(TRegRoot::LocalMachine, std::string(kClasses) + "\\.zrb", "", "ZorbitWorks.Doc");
  system.SetValue(TRegRoot::LocalMachine, std::string(kClasses) + "\\.zrb\\OpenWithProgids", "ZorbitWorks.Doc", "");
  system.SetValue(TRegRoot::LocalMachine, std::string(kClasses) + "\\ZorbitWorks.Doc", "", "Zorbit document");
  system.SetValue(TRegRoot::LocalMachine, std::string(kClasses) + "\\ZorbitWorks.Doc\\shell\\open\\command", "",
                  "\"C:\\Program Files\\Zorbit\\zorbit.exe\" \"%1\"");
  system.SetValue(TRegRoot::LocalMachine, std::string(kClasses) + "\\.txt", "", "txtfile");  // someone else's
  const TRemovalReport report = RunRemoval(Plan("FileType: .zrb|ZorbitWorks.Doc|EP|\r\n"), system);
  EXPECT_FALSE(system.KeyExists(TRegRoot::LocalMachine, std::string(kClasses) + "\\.zrb"));
  EXPECT_FALSE(system.KeyExists(TRegRoot::LocalMachine, std::string(kClasses) + "\\ZorbitWorks.Doc"));
  EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, std::string(kClasses) + "\\.txt", ""), "txtfile");
  EXPECT_EQ(system.fileTypeAnnouncements, 1);
  EXPECT_TRUE(Has(report.removed, "HKEY_LOCAL_MACHINE\\Software\\Classes\\.zrb"));
  EXPECT_TRUE(Has(report.removed, "HKEY_LOCAL_MACHINE\\Software\\Classes\\ZorbitWorks.Doc"));
  EXPECT_TRUE(report.Complete());
}

// Only P is made and the former default is txtfile, so the .txt key stays. Its default is set
// back, Content Type and the other OpenWithProgids entry stay, and only the removed ProgId's entry
// is taken out.
TEST(SectionRemoval, AnExtensionTheUserHadGetsItsFormerDefaultBack) {
  const std::string txt = std::string(kClasses) + "\\.txt";
  TFakeSystem system;
  system.SetValue(TRegRoot::LocalMachine, txt, "", "ZorbitWorks.Text");
  system.SetValue(TRegRoot::LocalMachine, txt, "Content Type", "text/plain");
  system.SetValue(TRegRoot::LocalMachine, txt + "\\OpenWithProgids", "ZorbitWorks.Text", "");
  system.SetValue(TRegRoot::LocalMachine, txt + "\\OpenWithProgids", "txtfile", "");
  system.SetValue(TRegRoot::LocalMachine, std::string(kClasses) + "\\ZorbitWorks.Text", "", "Zorbit text");
  const TRemovalReport report = RunRemoval(Plan("FileType: .txt|ZorbitWorks.Text|P|txtfile\r\n"), system);
  EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, txt, ""), "txtfile");
  EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, txt, "Content Type"), "text/plain");
  EXPECT_FALSE(system.ValueExists(TRegRoot::LocalMachine, txt + "\\OpenWithProgids", "ZorbitWorks.Text"));
  EXPECT_TRUE(system.ValueExists(TRegRoot::LocalMachine, txt + "\\OpenWithProgids", "txtfile"));
  EXPECT_FALSE(system.KeyExists(TRegRoot::LocalMachine, std::string(kClasses) + "\\ZorbitWorks.Text"));
  EXPECT_TRUE(Has(report.removed, "\\.txt (set back to txtfile)"));
  EXPECT_EQ(system.fileTypeAnnouncements, 1);
}

// The extension's default is removed only while it still names the installation's ProgId, and the
// key goes only when nothing else is left in it.
TEST(SectionRemoval, AnExtensionOnlyWhileItIsStillOursAndEmpty) {
  const std::string zrb = std::string(kClasses) + "\\.zrb";
  {  // another program took the extension since: its default stays, the ProgId still goes
    TFakeSystem system;
    system.SetValue(TRegRoot::LocalMachine, zrb, "", "Other.Doc");
    system.SetValue(TRegRoot::LocalMachine, std::string(kClasses) + "\\ZorbitWorks.Doc", "", "Zorbit document");
    const TRemovalReport report = RunRemoval(Plan("FileType: .zrb|ZorbitWorks.Doc|EP|\r\n"), system);
    EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, zrb, ""), "Other.Doc");
    EXPECT_TRUE(HasKept(report, "it opens with Other.Doc now"));
    EXPECT_FALSE(system.KeyExists(TRegRoot::LocalMachine, std::string(kClasses) + "\\ZorbitWorks.Doc"));
  }
  {  // made by the installation, but the user added a value: the key stays without our default
    TFakeSystem system;
    system.SetValue(TRegRoot::LocalMachine, zrb, "", "ZorbitWorks.Doc");
    system.SetValue(TRegRoot::LocalMachine, zrb, "PerceivedType", "text");
    const TRemovalReport report = RunRemoval(Plan("FileType: .zrb|ZorbitWorks.Doc|E|\r\n"), system);
    EXPECT_FALSE(system.ValueExists(TRegRoot::LocalMachine, zrb, ""));
    EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, zrb, "PerceivedType"), "text");
    EXPECT_TRUE(HasKept(report, "holds entries of others"));
  }
  {  // a ProgId the installation did not make stays
    TFakeSystem system;
    system.SetValue(TRegRoot::LocalMachine, std::string(kClasses) + "\\ZorbitWorks.Doc", "", "from before");
    RunRemoval(Plan("FileType: .zrb|ZorbitWorks.Doc|E|\r\n"), system);
    EXPECT_TRUE(system.KeyExists(TRegRoot::LocalMachine, std::string(kClasses) + "\\ZorbitWorks.Doc"));
    EXPECT_EQ(system.fileTypeAnnouncements, 0);
  }
}

// RegValue removes one value, RegTree a whole key and RegEmptyKey a key only when it is empty.
// Licence still holds Owner, and Zorbit still holds UserSetting, so both stay, and so does their
// parent Zorbit Works.
TEST(SectionRemoval, RegistryValuesTreesAndEmptyKeys) {
  TFakeSystem system;
  system.SetValue(TRegRoot::LocalMachine, "Software\\Zorbit Works\\Zorbit", "Path", "C:\\Program Files\\Zorbit");
  system.SetValue(TRegRoot::LocalMachine, "Software\\Zorbit Works\\Zorbit", "UserSetting", "kept");
  system.SetValue(TRegRoot::LocalMachine, "Software\\Zorbit Works\\Cache\\Index", "a", "1");
  // operator[] creates a key in the fake with no values, which makes an empty key.
  system.keys[{TRegRoot::LocalMachine, AsciiLower("Software\\Zorbit Works\\Empty\\Deeper")}];
  system.SetValue(TRegRoot::LocalMachine, "Software\\Zorbit Works\\Licence", "Owner", "me");
  // Logged parent first: the removal goes deepest first, so both empty keys go.
  const TRemovalReport report = RunRemoval(Plan("RegValue: HKLM\\Software\\Zorbit Works\\Zorbit|Path\r\n"
                                                "RegTree: HKLM\\Software\\Zorbit Works\\Cache\r\n"
                                                "RegEmptyKey: HKLM\\Software\\Zorbit Works\\Empty\r\n"
                                                "RegEmptyKey: HKLM\\Software\\Zorbit Works\\Empty\\Deeper\r\n"
                                                "RegEmptyKey: HKLM\\Software\\Zorbit Works\\Licence\r\n"
                                                "RegEmptyKey: HKLM\\Software\\Zorbit Works\r\n"),
                                           system);
  EXPECT_FALSE(system.ValueExists(TRegRoot::LocalMachine, "Software\\Zorbit Works\\Zorbit", "Path"));
  EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, "Software\\Zorbit Works\\Zorbit", "UserSetting"), "kept");
  EXPECT_FALSE(system.KeyExists(TRegRoot::LocalMachine, "Software\\Zorbit Works\\Cache"));
  EXPECT_FALSE(system.KeyExists(TRegRoot::LocalMachine, "Software\\Zorbit Works\\Empty"));
  EXPECT_EQ(system.ReadString(TRegRoot::LocalMachine, "Software\\Zorbit Works\\Licence", "Owner"), "me");
  EXPECT_TRUE(system.KeyExists(TRegRoot::LocalMachine, "Software\\Zorbit Works"));
  EXPECT_TRUE(HasKept(report, "Software\\Zorbit Works\\Licence it is not empty"));
  EXPECT_TRUE(Has(report.removed, "HKEY_LOCAL_MACHINE\\Software\\Zorbit Works\\Zorbit (value Path)"));
  EXPECT_TRUE(Has(report.removed, "HKEY_LOCAL_MACHINE\\Software\\Zorbit Works\\Empty\\Deeper"));
  EXPECT_TRUE(report.Complete());
}

// Logged folders go only when empty, after the files and deepest first, whatever their order in
// the log. Documents\Zorbit still holds the user's drawing, so it is kept and reported.
TEST(SectionRemoval, FoldersElsewhereGoWhenEmptyDeepestFirstAfterTheFiles) {
  TFakeSystem system;
  system.AddFile("C:\\ProgramData\\Zorbit Works\\cache\\index.dat");
  system.AddFile("C:\\users\\me\\Documents\\Zorbit\\my drawing.zrb");  // the user's
  system.AddFile(kLog);
  const TRemovalReport report = RunRemoval(Plan("Folder: C:\\ProgramData\\Zorbit Works\r\n"
                                                "Folder: C:\\ProgramData\\Zorbit Works\\cache\r\n"
                                                "Folder: C:\\users\\me\\Documents\\Zorbit\r\n"
                                                "CreateFile: C:\\ProgramData\\Zorbit Works\\cache\\index.dat\r\n"),
                                           system);
  EXPECT_FALSE(system.FolderExists("C:\\ProgramData\\Zorbit Works"));
  EXPECT_TRUE(system.FileExists("C:\\users\\me\\Documents\\Zorbit\\my drawing.zrb"));
  EXPECT_TRUE(HasKept(report, "C:\\users\\me\\Documents\\Zorbit"));
  // at gives the index of the first matching call, or calls.size() when there is none, so a
  // missing earlier call makes the comparison fail.
  const auto at = [&](const std::string& call) {
    return std::find(system.calls.begin(), system.calls.end(), call) - system.calls.begin();
  };
  EXPECT_LT(at("delete C:\\ProgramData\\Zorbit Works\\cache\\index.dat"), at("rmdir C:\\ProgramData\\Zorbit Works\\cache"));
  EXPECT_LT(at("rmdir C:\\ProgramData\\Zorbit Works\\cache"), at("rmdir C:\\ProgramData\\Zorbit Works"));
}

// The all-users Programs folder is passed as a fourth argument. The folders between it and the
// shortcut are planned for removal deepest first, as for the user's Programs menu.
TEST(SectionRemoval, AllUsersProgramsMenuFolderGoesLikeTheUsers) {
  const TInstallLog log = ReadInstallLog(
      "*** Install started: today\r\nAppName: Zorbit\r\n"
      "CreateFile: C:\\ProgramData\\Start Menu\\Programs\\Zorbit Works\\Zorbit\\Zorbit.lnk\r\n");
  const TRemovalPlan plan =
      PlanRemoval(log, kLog, "C:\\users\\me\\Start Menu\\Programs", "C:\\ProgramData\\Start Menu\\Programs");
  // ASSERT before indexing, so that a shorter list stops the test instead of reading past its end.
  ASSERT_GE(plan.folders.size(), 2u);
  EXPECT_EQ(plan.folders[0], "C:\\ProgramData\\Start Menu\\Programs\\Zorbit Works\\Zorbit");
  EXPECT_EQ(plan.folders[1], "C:\\ProgramData\\Start Menu\\Programs\\Zorbit Works");
}

}  // namespace
}  // namespace wendrix::unwend
