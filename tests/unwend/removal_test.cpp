// The removal plan from a log, and the removal against a fake file system and registry: what
// goes, what stays, which keys are touched, and that nothing outside the log is.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "unwend/core/log_path.h"
#include "unwend/core/removal.h"
#include "unwend/fake_removal_system.h"

namespace wendrix::unwend {
namespace {

using fakes::TFakeSystem;

// The destination is the folder of kLog, which PlanRemoval receives as the log path.
const char kDest[] = "C:\\Program Files\\Wendrix";
const char kLog[] = "C:\\Program Files\\Wendrix\\install.log";
const char kPrograms[] = "C:\\users\\me\\Start Menu\\Programs";
const char kExe[] = "C:\\Program Files\\Wendrix\\Wendrix.exe";
// Named after AppName unless the log carries an AppId line.
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Wendrix";
const char kAppPathsKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Wendrix.exe";

std::string LogText(const char* regKey = "ftp\\shell\\open\\command") {
  return std::string("*** Install started: today\r\nAppName: Wendrix\r\n") +
         "Copy: C:\\Program Files\\Wendrix\\Wendrix.exe\r\n"
         "Copy: C:\\Program Files\\Wendrix\\README.TXT\r\n"
         "RegKey: " + regKey + "\r\n"
         "CreateFile: C:\\users\\me\\Desktop\\Wendrix.lnk\r\n"
         "CreateFile: C:\\users\\me\\Start Menu\\Programs\\Wendrix\\Wendrix.lnk\r\n"
         "CreateFile: C:\\users\\me\\Start Menu\\Programs\\Wendrix\\Uninstall Wendrix.lnk\r\n"
         "CreateFile: C:\\Program Files\\Wendrix\\\\wendrix.ini\r\n"
         "CreateFile: C:\\Program Files\\Wendrix\\\\sites.ini\r\n"
         "*** Install Completed: today\r\n";
}

// The machine right after an installation with every shortcut and the ftp handler.
TFakeSystem Installed() {
  // The machine also holds files that no log line names (Other.lnk, unwend.exe), which must
  // survive. The logged wendrix.ini and sites.ini are absent, and the removal still counts as
  // complete without them.
  TFakeSystem system;
  for (const char* file :
       {kExe, "C:\\Program Files\\Wendrix\\README.TXT", "C:\\users\\me\\Desktop\\Wendrix.lnk",
        "C:\\users\\me\\Start Menu\\Programs\\Wendrix\\Wendrix.lnk",
        "C:\\users\\me\\Start Menu\\Programs\\Wendrix\\Uninstall Wendrix.lnk", kLog,
        "C:\\users\\me\\Start Menu\\Programs\\Other\\Other.lnk", "C:\\windows\\unwend.exe"})
    system.AddFile(file);
  // The fake keeps folder paths lowercased. PlanRemoval lists destination\Backup without any log
  // line naming it, so the fake makes it as an empty folder.
  system.folders.insert(AsciiLower("C:\\Program Files\\Wendrix\\Backup"));
  // UninstallString must name this log for the uninstall key to be deleted; the "later
  // installation elsewhere" case below changes it.
  system.SetValue(TRegRoot::LocalMachine, kUninstallKey, "DisplayName", "Wendrix");
  system.SetValue(TRegRoot::LocalMachine, kUninstallKey, "UninstallString",
                  "\"C:\\windows\\unwend.exe\" C:\\Program Files\\Wendrix\\install.log");
  // The handler recorded before installation is written back into the ftp command when the current
  // command is still ours.
  system.SetValue(TRegRoot::LocalMachine, kUninstallKey, "PreviousFtpCommand", "\"C:\\old\\ftp.exe\" %1");
  // Both App Paths values point into this destination, which is what lets the key be deleted.
  system.SetValue(TRegRoot::LocalMachine, kAppPathsKey, "", kExe);
  system.SetValue(TRegRoot::LocalMachine, kAppPathsKey, "Path", kDest);
  // The ftp command points at kExe, so removal treats it as this installation's handler.
  system.SetValue(TRegRoot::ClassesRoot, "ftp\\shell\\open\\command", "", std::string("\"") + kExe + "\" \"%1\"");
  return system;
}

// Reads the log without confinement and fails the test if it is unusable. It then plans with kLog
// and the Programs folder, so menu folders are considered.
TRemovalPlan Plan(const std::string& text = LogText()) {
  const TInstallLog log = ReadInstallLog(text);
  EXPECT_TRUE(log.Usable()) << DescribeProblems(log);
  return PlanRemoval(log, kLog, kPrograms);
}

// Seven files come from the log lines, and the first Copy line gives the program.
TEST(RemovalPlan, FilesFoldersAndProgramFromTheLog) {
  const TRemovalPlan plan = Plan();
  EXPECT_EQ(plan.destination, kDest);
  EXPECT_EQ(plan.uninstallKey, kUninstallKey);
  EXPECT_EQ(plan.files.size(), 7u);
  // A product's own id, logged after its name, keys the entry in place of the name.
  std::string withId = LogText();
  // Inserted before the first Copy line, so the AppId line follows AppName.
  withId.insert(withId.find("Copy: "), "AppId: Zorbit Works/Wendrix\r\n");
  EXPECT_EQ(Plan(withId).uninstallKey, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorbit Works/Wendrix");
  EXPECT_EQ(Plan(withId).appName, "Wendrix");
  // Index 5 is the sixth file, after the exe, README and three shortcuts; its doubled backslash
  // has been collapsed.
  EXPECT_EQ(plan.files[5], "C:\\Program Files\\Wendrix\\wendrix.ini");
  // Menu folder first, then Backup, with the destination last, so a folder comes only after what
  // lies inside it.
  EXPECT_EQ(plan.folders, (std::vector<std::string>{"C:\\users\\me\\Start Menu\\Programs\\Wendrix",
                                                    "C:\\Program Files\\Wendrix\\Backup", kDest}));
  EXPECT_EQ(plan.programs, (std::vector<std::string>{kExe}));
}

// The App Paths key adds Main.exe, resolved in the destination, ahead of kExe.
TEST(RemovalPlan, ProgramFromTheAppPathsLineAndNestedMenuFolders) {
  std::string text = LogText("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Main.exe");
  text.insert(text.find("*** Install Completed"), "CreateFile: C:\\users\\me\\Start Menu\\Programs\\A\\B\\x.lnk\r\n");
  const TRemovalPlan plan = Plan(text);
  EXPECT_EQ(plan.programs, (std::vector<std::string>{"C:\\Program Files\\Wendrix\\Main.exe", kExe}));
  // A\B is deeper than both single-level menu folders and comes first. Programs itself never
  // appears.
  EXPECT_EQ(plan.folders,
            (std::vector<std::string>{"C:\\users\\me\\Start Menu\\Programs\\A\\B",
                                      "C:\\users\\me\\Start Menu\\Programs\\Wendrix",
                                      "C:\\users\\me\\Start Menu\\Programs\\A", "C:\\Program Files\\Wendrix\\Backup",
                                      kDest}));
  // Without the Programs folder no menu folder is touched.
  const TRemovalPlan bare = PlanRemoval(ReadInstallLog(LogText()), kLog, "");
  EXPECT_EQ(bare.folders, (std::vector<std::string>{"C:\\Program Files\\Wendrix\\Backup", kDest}));
}

// Both Copy lines go before the registry line. Their parent folders are planned so that each one
// follows every folder below it: world before maps, and both maps and styles before data.
TEST(RemovalPlan, FoldersTheExpansionMadeBelowTheDestinationGoDeepestFirst) {
  std::string text = LogText();
  text.insert(text.find("RegKey: "),
              "Copy: C:\\Program Files\\Wendrix\\data\\maps\\world\\a.map\r\n"
              "Copy: C:\\Program Files\\Wendrix\\data\\styles\\s.css\r\n");
  const TRemovalPlan plan = Plan(text);
  EXPECT_EQ(plan.folders, (std::vector<std::string>{"C:\\users\\me\\Start Menu\\Programs\\Wendrix",
                                                    "C:\\Program Files\\Wendrix\\data\\maps\\world",
                                                    "C:\\Program Files\\Wendrix\\data\\maps",
                                                    "C:\\Program Files\\Wendrix\\data\\styles",
                                                    "C:\\Program Files\\Wendrix\\data",
                                                    "C:\\Program Files\\Wendrix\\Backup", kDest}));
}

// The callback records each reported step and the last total.
TEST(Removal, RemovesEverythingTheInstallationMadeAndNothingElse) {
  TFakeSystem system = Installed();
  std::vector<int> done;
  int total = 0;
  const TRemovalReport report = RunRemoval(Plan(), system, [&](const std::string&, int step, int all) {
    done.push_back(step);
    total = all;
  });
  EXPECT_TRUE(report.Complete());
  EXPECT_TRUE(report.kept.empty());
  // The fake stores files lowercased. Only the two files no log line names remain, and the log
  // file itself is gone although no log line names it.
  EXPECT_EQ(system.files, (std::set<std::string>{AsciiLower("C:\\users\\me\\Start Menu\\Programs\\Other\\Other.lnk"),
                                                 "c:\\windows\\unwend.exe"}));
  EXPECT_FALSE(system.FolderExists(kDest));
  EXPECT_FALSE(system.FolderExists("C:\\users\\me\\Start Menu\\Programs\\Wendrix"));
  // The menu folder goes while Programs itself stays.
  EXPECT_TRUE(system.FolderExists(kPrograms));
  EXPECT_EQ(system.Key(TRegRoot::LocalMachine, kUninstallKey), nullptr);
  EXPECT_EQ(system.Key(TRegRoot::LocalMachine, kAppPathsKey), nullptr);
  // The ftp handler was ours, so it is restored from PreviousFtpCommand.
  EXPECT_EQ(*system.ReadString(TRegRoot::ClassesRoot, "ftp\\shell\\open\\command", ""), "\"C:\\old\\ftp.exe\" %1");
  // Progress runs from 0 to the total, one step at a time.
  ASSERT_FALSE(done.empty());
  EXPECT_EQ(done.front(), 0);
  EXPECT_EQ(done.back(), total);
  // Steps rise by exactly one, with no gap and no repeat.
  for (std::size_t i = 1; i < done.size(); ++i) EXPECT_EQ(done[i], done[i - 1] + 1);
  // The log goes after the registry and before its folder.
  const auto at = [&](const std::string& call) {
    return std::find(system.calls.begin(), system.calls.end(), call) - system.calls.begin();
  };
  // Registry calls name the root in full. The uninstall key goes before the log, and the log
  // before its folder.
  EXPECT_LT(at("delkey HKEY_LOCAL_MACHINE\\" + std::string(kUninstallKey)), at(std::string("delete ") + kLog));
  EXPECT_LT(at(std::string("delete ") + kLog), at(std::string("rmdir ") + kDest));
}

// One user's installation: its entries under HKEY_CURRENT_USER, its ftp handler in the user's
// classes; the machine's keys of the same names are not touched.
TEST(Removal, PerUserLogRemovesTheUsersEntriesAlone) {
  std::string text = LogText();
  // "Scope: user" right after AppName marks the log per-user.
  text.insert(text.find("Copy: "), "Scope: user\r\n");
  const TRemovalPlan plan = Plan(text);
  EXPECT_TRUE(plan.perUser);
  // EntriesRoot chooses the hive by scope alone.
  EXPECT_EQ(EntriesRoot(plan), TRegRoot::CurrentUser);
  EXPECT_EQ(EntriesRoot(Plan()), TRegRoot::LocalMachine);

  TFakeSystem system = Installed();
  const std::string userFtp = "Software\\Classes\\ftp\\shell\\open\\command";
  // The user's uninstall entry copies the machine's values, so both roots hold the same entry
  // names and only the hive tells them apart.
  for (const char* name : {"DisplayName", "UninstallString", "PreviousFtpCommand"})
    system.SetValue(TRegRoot::CurrentUser, kUninstallKey, name, *system.ReadString(TRegRoot::LocalMachine, kUninstallKey, name));
  system.SetValue(TRegRoot::CurrentUser, kAppPathsKey, "", kExe);
  // Per-user ftp handling lives under the user's Software\Classes, not ClassesRoot.
  system.SetValue(TRegRoot::CurrentUser, userFtp, "", std::string("\"") + kExe + "\" \"%1\"");
  const TRemovalReport report = RunRemoval(plan, system);
  EXPECT_TRUE(report.Complete());
  EXPECT_EQ(system.Key(TRegRoot::CurrentUser, kUninstallKey), nullptr);
  EXPECT_EQ(system.Key(TRegRoot::CurrentUser, kAppPathsKey), nullptr);
  // The user's handler is restored from the PreviousFtpCommand value of the user's uninstall
  // entry.
  EXPECT_EQ(*system.ReadString(TRegRoot::CurrentUser, userFtp, ""), "\"C:\\old\\ftp.exe\" %1");
  // The machine's uninstall entry, App Paths key and ftp handler remain as installed.
  EXPECT_NE(system.Key(TRegRoot::LocalMachine, kUninstallKey), nullptr);
  EXPECT_NE(system.Key(TRegRoot::LocalMachine, kAppPathsKey), nullptr);
  EXPECT_EQ(*system.ReadString(TRegRoot::ClassesRoot, "ftp\\shell\\open\\command", ""),
            std::string("\"") + kExe + "\" \"%1\"");
  // The removed list names the key with its full root prefix.
  EXPECT_NE(std::find(report.removed.begin(), report.removed.end(), "HKEY_CURRENT_USER\\" + std::string(kUninstallKey)),
            report.removed.end());
}

// One user's installation that found no handler of the user's own made the user's ftp keys:
// they go, and what the user added since stays with the keys above it; the machine's handler,
// which shows through again, is never written.
TEST(Removal, PerUserFtpKeysMadeByTheInstallationAreDeleted) {
  // FtpKeysMade marks that the installation created the user's ftp keys. There is no
  // PreviousFtpCommand, so nothing is restored. Each case changes one thing after installation,
  // and each flag says whether that key is gone.
  std::string text = LogText();
  text.insert(text.find("Copy: "), "Scope: user\r\n");
  const TRemovalPlan plan = Plan(text);
  const std::string classes = "Software\\Classes\\ftp";
  const std::string command = classes + "\\shell\\open\\command";
  const std::string icon = classes + "\\DefaultIcon";
  const std::string machineFtp = "\"C:\\windows\\browser.exe\" \"%1\"";
  struct Case {
    const char* name;
    void (*change)(TFakeSystem&, const std::string& classes);
    bool commandGone;
    bool iconGone;
    bool openGone;
    bool shellGone;
    bool ftpGone;
  };
  // Only keys still ours go: a verb of the user's keeps shell and ftp, a foreign icon keeps itself
  // and ftp, and a value on ftp keeps ftp alone. A command taken over keeps every key, even our
  // icon.
  const Case cases[] = {
      {"as installed", [](TFakeSystem&, const std::string&) {}, true, true, true, true, true},
      {"the user added another verb",
       [](TFakeSystem& s, const std::string& c) { s.SetValue(TRegRoot::CurrentUser, c + "\\shell\\edit\\command", "", "ed.exe %1"); },
       true, true, true, false, false},
      {"the icon now another program's",
       [](TFakeSystem& s, const std::string& c) { s.SetValue(TRegRoot::CurrentUser, c + "\\DefaultIcon", "", "C:\\other.exe,0"); },
       true, false, true, true, false},
      {"a value of the user's on the protocol key",
       [](TFakeSystem& s, const std::string& c) { s.SetValue(TRegRoot::CurrentUser, c, "URL Protocol", ""); },
       true, true, true, true, false},
      {"the handler taken over by another program",
       [](TFakeSystem& s, const std::string& c) {
         s.SetValue(TRegRoot::CurrentUser, c + "\\shell\\open\\command", "", "other.exe %1");
       },
       false, false, false, false, false},
  };
  for (const Case& c : cases) {
    TFakeSystem system;
    system.AddFile(kExe);
    system.AddFile(kLog);
    system.SetValue(TRegRoot::CurrentUser, kUninstallKey, "DisplayName", "Wendrix");
    system.SetValue(TRegRoot::CurrentUser, kUninstallKey, "UninstallString",
                    "\"C:\\Program Files\\Wendrix\\unwend.exe\" \"C:\\Program Files\\Wendrix\\install.log\"");
    system.SetValue(TRegRoot::CurrentUser, kUninstallKey, "FtpKeysMade", "1");
    // operator[] creates these keys empty, as the installation made them, with no values of their
    // own.
    system.keys[{TRegRoot::CurrentUser, AsciiLower(classes)}];
    system.keys[{TRegRoot::CurrentUser, AsciiLower(classes + "\\shell")}];
    system.keys[{TRegRoot::CurrentUser, AsciiLower(classes + "\\shell\\open")}];
    system.SetValue(TRegRoot::CurrentUser, command, "", std::string("\"") + kExe + "\" \"%1\"");
    system.SetValue(TRegRoot::CurrentUser, icon, "", std::string(kExe) + ",0");
    // The machine's handler must stay exactly as it is after the user's keys go.
    system.SetValue(TRegRoot::ClassesRoot, "ftp\\shell\\open\\command", "", machineFtp);
    c.change(system, classes);
    const TRemovalReport report = RunRemoval(plan, system);
    EXPECT_TRUE(report.Complete()) << c.name;
    EXPECT_EQ(system.Key(TRegRoot::CurrentUser, kUninstallKey), nullptr) << c.name;
    EXPECT_EQ(system.Key(TRegRoot::CurrentUser, command) == nullptr, c.commandGone) << c.name;
    EXPECT_EQ(system.Key(TRegRoot::CurrentUser, icon) == nullptr, c.iconGone) << c.name;
    EXPECT_EQ(system.Key(TRegRoot::CurrentUser, classes + "\\shell\\open") == nullptr, c.openGone) << c.name;
    EXPECT_EQ(system.Key(TRegRoot::CurrentUser, classes + "\\shell") == nullptr, c.shellGone) << c.name;
    EXPECT_EQ(system.Key(TRegRoot::CurrentUser, classes) == nullptr, c.ftpGone) << c.name;
    EXPECT_EQ(*system.ReadString(TRegRoot::ClassesRoot, "ftp\\shell\\open\\command", ""), machineFtp) << c.name;
    // rfind at position 0 tests for the prefix: no call may begin with "write ".
    for (const std::string& call : system.calls)
      EXPECT_EQ(call.rfind("write ", 0), std::string::npos) << c.name << ": " << call;
  }
}

TEST(Removal, FileInUseIsReportedAndTheRestRemoved) {
  TFakeSystem system = Installed();
  // The fake keys locked files by lowercased path. The leftover reason must carry the message the
  // system gives.
  system.locked[AsciiLower(kExe)] = "The process cannot access the file because it is being used by another process.";
  const TRemovalReport report = RunRemoval(Plan(), system);
  ASSERT_EQ(report.leftovers.size(), 1u);
  EXPECT_EQ(report.leftovers[0].item, kExe);
  EXPECT_NE(report.leftovers[0].reason.find("used by another process"), std::string::npos);
  EXPECT_TRUE(system.FileExists(kExe));
  EXPECT_FALSE(system.FileExists("C:\\Program Files\\Wendrix\\README.TXT"));
  EXPECT_FALSE(system.FileExists(kLog));
  // The folder stays with the file in it, and says why.
  EXPECT_TRUE(system.FolderExists(kDest));
  // Only the destination is kept, since the exe stays inside it. Backup and the menu folder still
  // go.
  ASSERT_EQ(report.kept.size(), 1u);
  EXPECT_EQ(report.kept[0].item, kDest);
  // Without restartTakesRequests, a file in use stays a leftover and no restart is asked for.
  EXPECT_FALSE(report.RestartNeeded());
}

// Where the system takes the request, the file in use goes at the next restart: the removal
// is complete, and a restart is needed.
TEST(Removal, FileInUseIsRemovedAtTheNextRestartWhereAllowed) {
  TFakeSystem system = Installed();
  system.locked[AsciiLower(kExe)] = "in use";
  // The system accepts delete-at-restart requests, so the locked exe goes through one.
  system.restartTakesRequests = true;
  const TRemovalReport report = RunRemoval(Plan(), system);
  EXPECT_TRUE(report.Complete());
  EXPECT_TRUE(report.RestartNeeded());
  // The exe is listed both as due at restart and among removed items with a suffix.
  EXPECT_EQ(report.atRestart, std::vector<std::string>{kExe});
  EXPECT_NE(std::find(report.removed.begin(), report.removed.end(), std::string(kExe) + " (at the next restart)"),
            report.removed.end());
  EXPECT_NE(std::find(system.calls.begin(), system.calls.end(), "delete at restart " + std::string(kExe)),
            system.calls.end());
  // Only the file that could not go is left to the restart.
  EXPECT_FALSE(system.FileExists("C:\\Program Files\\Wendrix\\README.TXT"));
  EXPECT_EQ(report.atRestart.size(), 1u);
}

// A file the log does not name keeps the destination, but the removal is still complete. Backup,
// being empty, is removed.
TEST(Removal, UserFileKeepsTheDestination) {
  TFakeSystem system = Installed();
  system.AddFile("C:\\Program Files\\Wendrix\\my notes.txt");
  const TRemovalReport report = RunRemoval(Plan(), system);
  EXPECT_TRUE(report.Complete());
  EXPECT_TRUE(system.FileExists("C:\\Program Files\\Wendrix\\my notes.txt"));
  EXPECT_TRUE(system.FolderExists(kDest));
  EXPECT_FALSE(system.FolderExists("C:\\Program Files\\Wendrix\\Backup"));
}

// A null ftpAfter means the handler must stay as it was after the change.
TEST(Removal, RegistryEntriesChangedOnlyWhereTheyPointAtThisInstallation) {
  struct Case {
    const char* name;
    void (*change)(TFakeSystem&);
    bool uninstallKeyGone;
    bool appPathsGone;
    const char* ftpAfter;
  };
  const std::string ours = std::string("\"") + kExe + "\" \"%1\"";
  // A missing PreviousFtpCommand leaves our handler in place. An uninstall entry that names
  // another log is kept, and the ftp handler is then not restored either. A foreign App Paths key
  // stays while the ftp handler is still restored.
  const Case cases[] = {
      {"all ours", [](TFakeSystem&) {}, true, true, "\"C:\\old\\ftp.exe\" %1"},
      {"ftp taken over by another program",
       [](TFakeSystem& s) { s.SetValue(TRegRoot::ClassesRoot, "ftp\\shell\\open\\command", "", "other.exe %1"); },
       true, true, "other.exe %1"},
      {"no former ftp command kept",
       [](TFakeSystem& s) { s.keys[{TRegRoot::LocalMachine, AsciiLower(kUninstallKey)}].erase("PreviousFtpCommand"); },
       true, true, nullptr},
      {"uninstall entry of a later installation elsewhere",
       [](TFakeSystem& s) {
         s.SetValue(TRegRoot::LocalMachine, kUninstallKey, "UninstallString", "\"C:\\windows\\unwend.exe\" D:\\W\\install.log");
       },
       false, true, nullptr},
      {"App Paths of another copy",
       [](TFakeSystem& s) { s.SetValue(TRegRoot::LocalMachine, kAppPathsKey, "", "D:\\W\\Wendrix.exe"); }, true, false,
       "\"C:\\old\\ftp.exe\" %1"},
  };
  for (const Case& c : cases) {
    TFakeSystem system = Installed();
    c.change(system);
    // Read after the change, so a case that rewrites the handler compares against its own value.
    const std::string ftpBefore = *system.ReadString(TRegRoot::ClassesRoot, "ftp\\shell\\open\\command", "");
    const TRemovalReport report = RunRemoval(Plan(), system);
    EXPECT_TRUE(report.Complete()) << c.name;
    EXPECT_EQ(system.Key(TRegRoot::LocalMachine, kUninstallKey) == nullptr, c.uninstallKeyGone) << c.name;
    EXPECT_EQ(system.Key(TRegRoot::LocalMachine, kAppPathsKey) == nullptr, c.appPathsGone) << c.name;
    EXPECT_EQ(*system.ReadString(TRegRoot::ClassesRoot, "ftp\\shell\\open\\command", ""),
              c.ftpAfter ? std::string(c.ftpAfter) : ftpBefore)
        << c.name;
    (void)ours;
  }
}

TEST(Removal, NoRegistryEntriesAtAllIsNoLeftover) {
  TFakeSystem system = Installed();
  // With no keys at all, the removal must not attempt any key deletion and must still count as
  // complete.
  system.keys.clear();
  const TRemovalReport report = RunRemoval(Plan(), system);
  EXPECT_TRUE(report.Complete());
  EXPECT_TRUE(report.kept.empty());
  for (const std::string& call : system.calls) EXPECT_EQ(call.rfind("delkey", 0), std::string::npos) << call;
}

}  // namespace
}  // namespace wendrix::unwend
