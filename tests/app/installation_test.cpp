// The installation against a real archive in a scratch directory: the files it writes, the
// install log line by line, backups and the kept site list, the registry values, the
// shortcuts, cancel and the errors a user can act on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <unistd.h>

#include "app/core/install_log_lines.h"
#include "app/core/installation.h"
#include "compress/archive/archive_writer.h"
#include "install_fakes.h"
#include "wendrix_setup.h"

namespace wendrix {
namespace {

using testing::TFakeInstallSystem;
using testing::TFakeInstallView;
namespace fs = std::filesystem;

constexpr uint8_t kMethodLzh = 2;

// Random letters: they compress to about two thirds, so a file of some size is expanded in
// several 8 KB blocks and its progress runs in steps.
std::string Letters(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(size, ' ');
  for (char& c : text) c = static_cast<char>('a' + random() % 26);
  return text;
}

struct TProductFile {
  std::string name, content;
};

const std::vector<TProductFile>& Product() {
  static const std::vector<TProductFile> files = {
      {"Wendrix.exe", Letters(60000, 1)}, {"Wendrix.hlp", Letters(3000, 2)}, {"README.TXT", "Read me.\r\n"},
      {"SITES.INI", "[Sites]\r\n"},      {"unwend.exe", Letters(20000, 3)}, {"whatsnew.txt", "New.\r\n"},
  };
  return files;
}

const std::string& ProductFile(const std::string& name) {
  for (const TProductFile& f : Product())
    if (f.name == name) return f.content;
  static const std::string none;
  return none;
}

// The size the uninstall entry gives, in KB rounded up.
uint32_t ProductKilobytes() {
  size_t bytes = 0;
  for (const TProductFile& f : Product()) bytes += f.content.size();
  return static_cast<uint32_t>((bytes + 1023) / 1024);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(HostPath(path), std::ios::binary) << bytes;
}

bool Exists(const std::string& path) { return fs::exists(HostPath(path)); }

class InstallationTest : public ::testing::Test {
 protected:
  // One archive of the product for the whole suite.
  static void SetUpTestSuite() {
    archivePath_ = (fs::temp_directory_path() / ("wendrix-product-" + std::to_string(::getpid()) + ".wpk")).string();
    TArchiver writerComp;
    TFileStream out(archivePath_, TFileMode::fmCreate);
    TArchiveWriter writer(writerComp, out, kMethodLzh);
    for (const TProductFile& f : Product()) {
      TReadOnlyMemoryStream in(f.content.data(), static_cast<int64_t>(f.content.size()));
      writer.AddFile(f.name, in, static_cast<int32_t>(f.content.size()), 0x2A63BD60, 0x20);
    }
    writer.Finish();
  }
  static void TearDownTestSuite() { fs::remove(archivePath_); }

  void SetUp() override {
    root_ = (fs::temp_directory_path() / ("wendrix-install-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
    fs::remove_all(root_);
    fs::create_directories(root_ + "/windows");
    fs::create_directories(root_ + "/Program Files/Wendrix");
    dirName = root_ + "\\Program Files\\Wendrix";
    windowsDir = root_ + "\\windows\\";
    system = std::make_unique<TFakeInstallSystem>(archivePath_);
    system->registry[{TRegistryRoot::ClassesRoot, kFtpCommandKey}][""] = "C:\\windows\\winebrowser.exe \"%1\"";
  }
  void TearDown() override { fs::remove_all(root_); }

  // What the installation may change, for "as it was before" comparisons.
  std::string State() const { return system->State(root_); }

  TInstallOutcome Install(bool backupFiles = false) {
    TInstallation installation(setup, windowsDir, view, *system, archiveFiles);
    return installation.Run(dirName, backupFiles);
  }

  // The log's lines; every one must end with CR LF.
  std::vector<std::string> LogLines(const std::string& destDir) {
    const std::string bytes = ReadAll(destDir + "install.log");
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2)
      lines.push_back(bytes.substr(from, end - from));
    EXPECT_EQ(from, bytes.size()) << "the log ends without CR LF";
    return lines;
  }

  std::vector<std::string> CopyLines(const std::string& destDir, std::initializer_list<const char*> names) {
    std::vector<std::string> lines;
    for (const char* name : names) lines.push_back(CopyLine(destDir + name));
    return lines;
  }

  std::vector<std::string> ShortcutLines() {
    return {"CreateFile: (SendTo)\\Wendrix.lnk", "CreateFile: (Desktop)\\Wendrix.lnk",
            "CreateFile: (Programs)\\Wendrix\\Wendrix.lnk", "CreateFile: (Programs)\\Wendrix\\whatsnew.lnk",
            "CreateFile: (Programs)\\Wendrix\\Uninstall Wendrix.lnk"};
  }

  static std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  static inline std::string archivePath_;
  std::string root_;
  std::string dirName, windowsDir;
  TSetupControl setup = WendrixSetup();
  TFakeInstallView view;
  std::unique_ptr<TFakeInstallSystem> system;
  TStringList archiveFiles;
};

TEST_F(InstallationTest, FreshInstallWritesTheProductAndALogLineByLine) {
  // A destination that already ends with a backslash doubles it where the steps append to
  // DestDir, but not in the engine's "Copy: " paths.
  for (const bool trailingBackslash : {false, true}) {
    SCOPED_TRACE(trailingBackslash);
    fs::remove_all(HostPath(dirName));
    fs::create_directories(HostPath(dirName));
    if (trailingBackslash) dirName += "\\";
    view = TFakeInstallView();
    view.answers = {TConfirmAnswer::Yes};
    system->clockReads = 0;

    ASSERT_EQ(Install(), TInstallOutcome::Installed);

    const std::string destDir = dirName + "\\";
    const std::string copyDir = trailingBackslash ? dirName : destDir;
    for (const TProductFile& f : Product()) {
      const std::string path = (f.name == "unwend.exe" ? windowsDir : destDir) + f.name;
      EXPECT_EQ(ReadAll(path), f.content) << path;
    }
    EXPECT_FALSE(Exists(destDir + "unwend.exe"));
    EXPECT_EQ(LogLines(destDir),
              Join({{"*** Install started: 6/19/1999 10:22:17 PM", "AppName: Wendrix"},
                    CopyLines(copyDir, {"Wendrix.exe", "Wendrix.hlp", "README.TXT", "SITES.INI", "whatsnew.txt"}),
                    {"RegKey: ftp\\shell\\open\\command"},
                    ShortcutLines(),
                    {CreateFileLine(destDir + "wendrix.ini"), CreateFileLine(destDir + "wendrix.log"),
                     CreateFileLine(destDir + "stats.dat"), CreateFileLine(destDir + "sites.ini"),
                     "*** Install Completed: 6/19/1999 10:22:18 PM"}}));
    EXPECT_FALSE(view.dialogVisible);
    EXPECT_EQ(view.events.front(), "status Copying Files");
    EXPECT_NE(std::find(view.events.begin(), view.events.end(), "status Creating Registry Entries..."),
              view.events.end());
    // After the expansion the list holds the full paths written.
    ASSERT_EQ(archiveFiles.Count(), 6);
    EXPECT_EQ(archiveFiles[4], windowsDir + "unwend.exe");
  }
}

// The destination rule's limits come from the archive: its longest name below the backup
// folder (the uninstaller, which goes elsewhere, aside) and the log and data files.
TEST_F(InstallationTest, DestinationNeedsMeasureWhatGoesBelowTheDestination) {
  TInstallation installation(setup, windowsDir, view, *system, archiveFiles);
  const TDestinationNeeds needs = installation.DestinationNeeds();
  EXPECT_EQ(needs.programName, "Wendrix");
  EXPECT_EQ(needs.longestFile, "Backup\\whatsnew.txt");
  EXPECT_EQ(needs.longestFolderName, 6u);  // "Backup"
  EXPECT_FALSE(fs::exists(root_ + "/Program Files/Wendrix/install.log")) << "measuring wrote the log";

  setup.Uninstaller = "a-much-longer-uninstaller-name.exe";
  setup.DataFiles.push_back("settings\\profiles.dat");
  TInstallation renamed(setup, windowsDir, view, *system, archiveFiles);
  EXPECT_EQ(renamed.DestinationNeeds().longestFile, "settings\\profiles.dat");
  EXPECT_EQ(renamed.DestinationNeeds().longestFolderName, 8u);  // "settings"
}

TEST_F(InstallationTest, ProgressRunsFromZeroToHundredForEachFile) {
  view.answers = {TConfirmAnswer::No};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  std::map<std::string, std::vector<int32_t>> byFile;
  for (const auto& [file, percent] : view.progress) byFile[file].push_back(percent);
  ASSERT_EQ(byFile.size(), Product().size());
  for (const auto& [file, percents] : byFile) {
    SCOPED_TRACE(file);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
  }
  EXPECT_GT(byFile["Wendrix.exe"].size(), 3u) << "a large file reports in steps";
}

// A reinstall: with backups the old files move to Backup first; the user's site list stays
// in place, unreplaced and unlogged, with or without backups.
TEST_F(InstallationTest, ReinstallBacksUpReplacedFilesAndKeepsTheSiteList) {
  struct Case {
    bool backup, userSites;
  };
  for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(std::to_string(c.backup) + std::to_string(c.userSites));
    fs::remove_all(HostPath(dirName));
    fs::create_directories(HostPath(dirName + "\\Backup"));
    const std::string destDir = dirName + "\\";
    WriteAll(destDir + "Wendrix.exe", "old program");
    WriteAll(destDir + "README.TXT", "old readme");
    if (c.userSites) WriteAll(destDir + "sites.ini", "user's sites");
    view = TFakeInstallView();
    view.answers = {TConfirmAnswer::No};

    ASSERT_EQ(Install(c.backup), TInstallOutcome::Installed);
    // Nothing stays set aside once the installation is complete.
    for (const auto& entry : fs::recursive_directory_iterator(root_))
      EXPECT_EQ(entry.path().string().find(".~old"), std::string::npos) << entry.path();

    EXPECT_EQ(ReadAll(destDir + "Wendrix.exe"), Product()[0].content);
    EXPECT_EQ(ReadAll(destDir + "README.TXT"), Product()[2].content);
    EXPECT_EQ(Exists(destDir + "Backup\\Wendrix.exe"), c.backup);
    if (c.backup) {
      EXPECT_EQ(ReadAll(destDir + "Backup\\Wendrix.exe"), "old program");
    }
    EXPECT_FALSE(Exists(destDir + "Backup\\sites.ini"));
    EXPECT_FALSE(Exists(destDir + "Backup\\SITES.INI"));
    EXPECT_FALSE(Exists(destDir + "Backup\\Wendrix.hlp")) << "only files that existed are moved";
    if (c.userSites) {
      EXPECT_EQ(ReadAll(destDir + "sites.ini"), "user's sites");
      EXPECT_FALSE(Exists(destDir + "SITES.INI"));
    }
    const std::vector<std::string> lines = LogLines(destDir);
    const bool sitesCopied = std::find(lines.begin(), lines.end(), CopyLine(destDir + "SITES.INI")) != lines.end();
    EXPECT_EQ(sitesCopied, !c.userSites);
    // The user's own site list is not logged as the product's: the uninstaller keeps it.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), CreateFileLine(destDir + "sites.ini")), c.userSites ? 0 : 1);
  }
}

TEST_F(InstallationTest, RegistryValuesQuoteTheirCommandLines) {
  struct Case {
    bool registerExt, ftpIcon, ftpCommand;
    std::vector<std::string> classesWrites;
    std::string regKey;
  };
  const std::string destDir = dirName + "\\";
  const std::string program = destDir + "Wendrix.exe";
  const std::string appPaths = "Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Wendrix.exe";
  const std::vector<Case> cases = {
      {true, true, true,
       {"ftp\\DefaultIcon [] = " + program + ",0", "ftp\\shell\\open\\command [] = \"" + program + "\" \"%1\""},
       "ftp\\shell\\open\\command"},
      // As under Wine: a command, no icon key; none is created.
      {true, false, true, {"ftp\\shell\\open\\command [] = \"" + program + "\" \"%1\""}, "ftp\\shell\\open\\command"},
      {true, false, false, {}, "ftp\\shell\\open\\command"},
      {false, true, true, {}, appPaths},
  };
  const std::string uninstall = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Wendrix";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.registerExt) + std::to_string(c.ftpIcon) + std::to_string(c.ftpCommand));
    setup.RegisterExt = c.registerExt;
    system = std::make_unique<TFakeInstallSystem>(archivePath_);
    if (c.ftpIcon) system->registry[{TRegistryRoot::ClassesRoot, kFtpIconKey}][""] = "old icon";
    if (c.ftpCommand) system->registry[{TRegistryRoot::ClassesRoot, kFtpCommandKey}][""] = "old command";
    view = TFakeInstallView();
    view.answers = {TConfirmAnswer::No};

    ASSERT_EQ(Install(), TInstallOutcome::Installed);

    std::vector<std::string> expected = {
        uninstall + " [DisplayName] = Wendrix",
        uninstall + " [UninstallString] = \"" + windowsDir + "unwend.exe\" \"" + destDir + "install.log\"",
        uninstall + " [QuietUninstallString] = \"" + windowsDir + "unwend.exe\" /S \"" + destDir + "install.log\"",
        uninstall + " [DisplayVersion] = 2.71",
        uninstall + " [InstallLocation] = " + dirName,
        uninstall + " [DisplayIcon] = " + program,
        uninstall + " [InstallDate] = 19990619",
        uninstall + " [EstimatedSize] = dword:" + std::to_string(ProductKilobytes()),
        uninstall + " [NoModify] = dword:1",
        uninstall + " [NoRepair] = dword:1",
        appPaths + " [] = " + program,
        appPaths + " [Path] = " + dirName,
    };
    if (c.ftpIcon && c.registerExt) expected.push_back(c.classesWrites.front());
    if (c.ftpCommand && c.registerExt) expected.push_back(uninstall + " [PreviousFtpCommand] = old command");
    if (c.ftpCommand && c.registerExt) expected.push_back(c.classesWrites.back());
    EXPECT_EQ(system->writes, expected);
    EXPECT_FALSE(system->RegistryKeyExists(TRegistryRoot::ClassesRoot, kFtpIconKey) && !c.ftpIcon);
    const std::vector<std::string> lines = LogLines(destDir);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RegKey: " + c.regKey), lines.end());
  }
}

// A product of a vendor's: its uninstaller in the destination, its details in the entry.
TEST_F(InstallationTest, VendorProductEntryHasItsDetailsAndOwnUninstaller) {
  setup = ReadSetupConfig(
      "ProgramName=Zorbit\nProgramVersion=1.1\nPublisher=Zorbit Works\nPublisherURL=https://zorbit.example\n"
      "ExeName=Wendrix.exe\nUninstaller=unwend.exe\nRegisterExt=True\n");
  view.answers = {TConfirmAnswer::Yes};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  const std::string destDir = dirName + "\\";
  // The entry's key is the product's id, derived from Publisher and ProgramName; the log names it.
  const std::string key = std::string(kUninstallKey) + "Zorbit Works/Zorbit";
  auto value = [&](const char* name) {
    return system->ReadRegistryString(TRegistryRoot::LocalMachine, key, name).value_or("(missing)");
  };
  EXPECT_EQ(value("DisplayName"), "Zorbit");
  EXPECT_EQ(value("UninstallString"), "\"" + destDir + "unwend.exe\" \"" + destDir + "install.log\"");
  EXPECT_EQ(value("QuietUninstallString"), "\"" + destDir + "unwend.exe\" /S \"" + destDir + "install.log\"");
  EXPECT_EQ(value("DisplayVersion"), "1.1");
  EXPECT_EQ(value("Publisher"), "Zorbit Works");
  EXPECT_EQ(value("URLInfoAbout"), "https://zorbit.example");
  EXPECT_EQ(value("InstallLocation"), dirName);
  EXPECT_EQ(value("DisplayIcon"), destDir + "Wendrix.exe");
  EXPECT_EQ(value("InstallDate"), "19990619");
  EXPECT_EQ(value("EstimatedSize"), "dword:" + std::to_string(ProductKilobytes()));
  EXPECT_EQ(value("NoModify"), "dword:1");
  EXPECT_EQ(value("NoRepair"), "dword:1");
  // The uninstaller is one of the product's files, logged like them; nothing goes to Windows.
  EXPECT_EQ(ReadAll(destDir + "unwend.exe"), ProductFile("unwend.exe"));
  EXPECT_FALSE(Exists(windowsDir + "unwend.exe"));
  const std::vector<std::string> lines = LogLines(destDir);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "AppName: Zorbit");
  EXPECT_EQ(lines[2], "AppId: Zorbit Works/Zorbit");
  EXPECT_NE(std::find(lines.begin(), lines.end(), CopyLine(destDir + "unwend.exe")), lines.end());
  // Shortcuts: the program and the uninstaller in the product's own Programs folder, nothing else.
  std::vector<std::string> links;
  for (const std::string& line : lines)
    if (line.rfind("CreateFile: (", 0) == 0) links.push_back(line);
  EXPECT_EQ(links, (std::vector<std::string>{"CreateFile: (Desktop)\\Zorbit.lnk", "CreateFile: (Programs)\\Zorbit\\Zorbit.lnk",
                                             "CreateFile: (Programs)\\Zorbit\\Uninstall Zorbit.lnk"}));
  EXPECT_EQ(system->shortcuts.back().FileName, destDir + "unwend.exe");
  EXPECT_EQ(system->shortcuts.back().Arguments, destDir + "install.log");
}

// UninstallDisplayIcon replaces the program as the software list's icon, {app} standing for the
// destination.
TEST_F(InstallationTest, UninstallDisplayIconNamesItsFileInTheDestination) {
  setup = ReadSetupConfig("ProgramName=Zorbit\nExeName=Wendrix.exe\nUninstaller=unwend.exe\n"
                          "UninstallDisplayIcon={app}\\icons\\zorbit.ico,0\n");
  view.answers = {TConfirmAnswer::Yes};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  EXPECT_EQ(system->ReadRegistryString(TRegistryRoot::LocalMachine, std::string(kUninstallKey) + "Zorbit", "DisplayIcon"),
            dirName + "\\icons\\zorbit.ico,0");
}

// One user's installation writes under HKEY_CURRENT_USER alone, the ftp handler into the user's
// classes, keeps its uninstaller in the destination and says its scope in the log.
TEST_F(InstallationTest, UserScopeWritesOnlyTheUsersPlaces) {
  setup.Scope = "user";
  setup.RegisterExt = true;
  ASSERT_TRUE(setup.UninstallerInWindows);
  view.answers = {TConfirmAnswer::Yes};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  const std::string destDir = dirName + "\\";
  const std::string program = destDir + "Wendrix.exe";
  for (const auto& [key, values] : system->registry) {
    if (key.first == TRegistryRoot::ClassesRoot) {
      EXPECT_EQ(key.second, kFtpCommandKey);
      EXPECT_EQ(values.at(""), "C:\\windows\\winebrowser.exe \"%1\"");
    } else {
      EXPECT_EQ(key.first, TRegistryRoot::CurrentUser) << key.second;
    }
  }
  auto value = [&](const std::string& key, const char* name) {
    return system->ReadRegistryString(TRegistryRoot::CurrentUser, key, name).value_or("(missing)");
  };
  const std::string uninstall = std::string(kUninstallKey) + "Wendrix";
  EXPECT_EQ(value(uninstall, "UninstallString"), "\"" + destDir + "unwend.exe\" \"" + destDir + "install.log\"");
  // The machine's handler is not the user's to keep: the user had none of their own.
  EXPECT_EQ(value(uninstall, "PreviousFtpCommand"), "(missing)");
  EXPECT_EQ(value(uninstall, "FtpKeysMade"), "1");
  EXPECT_EQ(value(std::string(kAppPathsKey) + "Wendrix.exe", ""), program);
  EXPECT_EQ(value(std::string("Software\\Classes\\") + kFtpCommandKey, ""), "\"" + program + "\" \"%1\"");
  EXPECT_EQ(ReadAll(destDir + "unwend.exe"), ProductFile("unwend.exe"));
  EXPECT_FALSE(Exists(windowsDir + "unwend.exe"));
  const std::vector<std::string> lines = LogLines(destDir);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], "AppName: Wendrix");
  EXPECT_EQ(lines[2], "Scope: user");
  EXPECT_NE(std::find(lines.begin(), lines.end(), CopyLine(destDir + "unwend.exe")), lines.end());
  EXPECT_EQ(system->shortcuts.back().FileName, destDir + "unwend.exe");
}

// An upgrade's log names what the older version installed and the new one does not, so that the
// uninstaller removes both; a file of both versions is named once.
TEST_F(InstallationTest, UpgradeLogKeepsTheOlderVersionsFiles) {
  const std::string destDir = dirName + "\\";
  WriteAll(destDir + "install.log", "*** Install started: 1/1/1999 1:00:00 PM\r\nAppName: Wendrix\r\nCopy: " + destDir +
                                        "Wendrix.exe\r\nCopy: " + destDir + "old.dll\r\nCopy: " + dirName +
                                        "\\..\\elsewhere.dll\r\nCreateFile: " + destDir + "old.ini\r\nCopy: " +
                                        destDir + "SITES.INI\r\n");
  WriteAll(destDir + "SITES.INI", "[My sites]\r\n");
  view.answers = {TConfirmAnswer::No};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  const std::vector<std::string> lines = LogLines(destDir);
  auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  EXPECT_EQ(count(CopyLine(destDir + "Wendrix.exe")), 1);
  EXPECT_EQ(count(CopyLine(destDir + "old.dll")), 1);
  EXPECT_EQ(count(CreateFileLine(destDir + "old.ini")), 1);
  EXPECT_EQ(count(CopyLine(dirName + "\\..\\elsewhere.dll")), 0);
  // The user's site list, kept in place, is not the product's.
  EXPECT_EQ(count(CopyLine(destDir + "SITES.INI")), 0);
  EXPECT_EQ(lines.back().rfind("*** Install Completed: ", 0), 0u);
}

// A shortcut that only the older version made (another Programs-menu folder, the Desktop) goes
// on into the new log, found through the shell folders as the system gives them; one the new
// version makes again is named once; one outside the shell folders is not taken.
TEST_F(InstallationTest, UpgradeLogKeepsTheOlderVersionsShortcuts) {
  const std::string destDir = dirName + "\\";
  const std::string oldFolderLink = "(Programs)\\Wendrix 2.6\\Wendrix.lnk";
  const std::string oldDesktopLink = "(Desktop)\\Wendrix 2.6.lnk";
  const std::string whatsNewLink = "(Programs)\\Wendrix\\whatsnew.lnk";
  const std::string deepDesktopLink = "(Desktop)\\Old\\Wendrix.lnk";
  WriteAll(destDir + "install.log", "*** Install started: 1/1/1999 1:00:00 PM\r\nAppName: Wendrix\r\n" +
                                        CreateFileLine(oldFolderLink) + "\r\n" + CreateFileLine(oldDesktopLink) +
                                        "\r\n" + CreateFileLine(whatsNewLink) + "\r\n" +
                                        CreateFileLine(deepDesktopLink) + "\r\n");
  view.answers = {TConfirmAnswer::Yes};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  const std::vector<std::string> lines = LogLines(destDir);
  auto count = [&](const std::string& line) { return std::count(lines.begin(), lines.end(), line); };
  EXPECT_EQ(count(CreateFileLine(oldFolderLink)), 1);
  EXPECT_EQ(count(CreateFileLine(oldDesktopLink)), 1);
  EXPECT_EQ(count(CreateFileLine(whatsNewLink)), 1);
  EXPECT_EQ(count(CreateFileLine(deepDesktopLink)), 0);
  EXPECT_EQ(lines.back().rfind("*** Install Completed: ", 0), 0u);
}

// Without a Programs folder in the registry the older version's Programs-menu shortcuts cannot
// be placed: the installation goes on without them.
TEST_F(InstallationTest, UpgradeWithoutAShellFolderCarriesNoShortcutThere) {
  const std::string destDir = dirName + "\\";
  WriteAll(destDir + "install.log", "AppName: Wendrix\r\n" + CreateFileLine("(Programs)\\Wendrix 2.6\\Wendrix.lnk") +
                                        "\r\n" + CreateFileLine("(Desktop)\\Wendrix 2.6.lnk") + "\r\n");
  system->shellFolders.erase("Programs");
  view.answers = {TConfirmAnswer::No};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  const std::vector<std::string> lines = LogLines(destDir);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), CreateFileLine("(Programs)\\Wendrix 2.6\\Wendrix.lnk")), 0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), CreateFileLine("(Desktop)\\Wendrix 2.6.lnk")), 1);
}

// A reinstall finds our own command in place: the handler kept the first time stays.
TEST_F(InstallationTest, ReinstallKeepsTheFirstPreviousFtpCommand) {
  const std::string uninstall = std::string(kUninstallKey) + "Wendrix";
  for (int run = 0; run < 2; ++run) {
    view = TFakeInstallView();
    view.answers = {TConfirmAnswer::No};
    ASSERT_EQ(Install(), TInstallOutcome::Installed);
  }
  EXPECT_EQ(system->ReadRegistryString(TRegistryRoot::LocalMachine, uninstall, kPreviousFtpCommandValue),
            "C:\\windows\\winebrowser.exe \"%1\"");
  EXPECT_EQ(system->ReadRegistryString(TRegistryRoot::ClassesRoot, kFtpCommandKey, ""),
            "\"" + dirName + "\\Wendrix.exe\" \"%1\"");
}

// One user's own handler is what a per-user installation keeps, once, and a reinstall over
// keys it made itself keeps that it made them.
TEST_F(InstallationTest, UserScopeKeepsOnlyTheUsersOwnFtpHandler) {
  const std::string uninstall = std::string(kUninstallKey) + "Wendrix";
  const std::string userCommand = std::string("Software\\Classes\\") + kFtpCommandKey;
  for (const bool ownHandler : {false, true}) {
    SCOPED_TRACE(ownHandler ? "the user's own handler" : "the machine's handler only");
    system->registry.clear();
    system->registry[{TRegistryRoot::ClassesRoot, kFtpCommandKey}][""] = "C:\\windows\\winebrowser.exe \"%1\"";
    if (ownHandler) system->registry[{TRegistryRoot::CurrentUser, userCommand}][""] = "C:\\mine\\ftp.exe %1";
    setup.Scope = "user";
    setup.RegisterExt = true;
    for (int run = 0; run < 2; ++run) {
      view = TFakeInstallView();
      view.answers = {TConfirmAnswer::No};
      ASSERT_EQ(Install(), TInstallOutcome::Installed);
    }
    const auto previous = system->ReadRegistryString(TRegistryRoot::CurrentUser, uninstall, kPreviousFtpCommandValue);
    const auto made = system->ReadRegistryString(TRegistryRoot::CurrentUser, uninstall, kFtpKeysMadeValue);
    EXPECT_EQ(previous, ownHandler ? std::optional<std::string>("C:\\mine\\ftp.exe %1") : std::nullopt);
    EXPECT_EQ(made, ownHandler ? std::nullopt : std::optional<std::string>("1"));
    EXPECT_EQ(system->ReadRegistryString(TRegistryRoot::CurrentUser, userCommand, ""),
              "\"" + dirName + "\\Wendrix.exe\" \"%1\"");
    EXPECT_EQ(system->ReadRegistryString(TRegistryRoot::ClassesRoot, kFtpCommandKey, ""),
              "C:\\windows\\winebrowser.exe \"%1\"");
  }
}

TEST_F(InstallationTest, ShortcutsFollowTheFlagsAndTheAnswer) {
  struct Case {
    bool sendTo, desktop, startMenu;
    TConfirmAnswer answer;
    std::vector<size_t> made;  // indices into ShortcutLines()
  };
  const std::vector<Case> cases = {
      {true, true, true, TConfirmAnswer::Yes, {0, 1, 2, 3, 4}},
      {true, true, true, TConfirmAnswer::Neither, {0, 1, 2, 3, 4}},
      {true, true, true, TConfirmAnswer::No, {}},
      {false, false, true, TConfirmAnswer::Yes, {2, 3, 4}},
      {false, true, false, TConfirmAnswer::Yes, {1}},
      {false, false, false, TConfirmAnswer::Yes, {}},
  };
  const std::string destDir = dirName + "\\";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sendTo) + std::to_string(c.desktop) + std::to_string(c.startMenu) +
                 std::to_string(static_cast<int>(c.answer)));
    setup.ShortcutSendTo = c.sendTo;
    setup.ShortcutDesktop = c.desktop;
    setup.ShortcutStartMenu = c.startMenu;
    system = std::make_unique<TFakeInstallSystem>(archivePath_);
    view = TFakeInstallView();
    view.answers = {c.answer};

    ASSERT_EQ(Install(), TInstallOutcome::Installed);

    // Asked once, whatever the flags.
    EXPECT_EQ(std::count(view.events.begin(), view.events.end(), std::string("confirm ") + kShortcutQuestion), 1);
    std::vector<std::string> lines = LogLines(destDir);
    const auto regKey = std::find(lines.begin(), lines.end(), "RegKey: ftp\\shell\\open\\command");
    ASSERT_NE(regKey, lines.end());
    std::vector<std::string> expected;
    for (size_t i : c.made) expected.push_back(ShortcutLines()[i]);
    expected.push_back(CreateFileLine(destDir + "wendrix.ini"));
    EXPECT_EQ(std::vector<std::string>(regKey + 1, regKey + 1 + static_cast<long>(expected.size())), expected);
  }
}

TEST_F(InstallationTest, ShortcutTargetsArgumentsAndFolders) {
  view.answers = {TConfirmAnswer::Yes};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  const std::string destDir = dirName + "\\";
  ASSERT_EQ(system->shortcuts.size(), 5u);
  const std::vector<std::vector<std::string>> expected = {
      {"SendTo", "Wendrix", destDir + "Wendrix.exe", ""},
      {"Desktop", "Wendrix", destDir + "Wendrix.exe", ""},
      {"Programs\\Wendrix", "Wendrix", destDir + "Wendrix.exe", ""},
      {"Programs\\Wendrix", "whatsnew", destDir + "whatsnew.txt", ""},
      {"Programs\\Wendrix", "Uninstall Wendrix", windowsDir + "unwend.exe", destDir + "install.log"},
  };
  for (size_t i = 0; i < expected.size(); ++i) {
    const TShortcut& s = system->shortcuts[i];
    EXPECT_EQ((std::vector<std::string>{s.LinkFolder, s.Description, s.FileName, s.Arguments}), expected[i]) << i;
  }
}

// Cancel confirmed while a file is expanding: the expansion stops at the next progress report,
// nothing later runs, and everything written is taken back, the log included.
TEST_F(InstallationTest, CancelStopsTheCopyAndTakesItAllBack) {
  struct Case {
    std::string file;    // cancel during this file's expansion ("" = before any)
    int32_t atPercent;   // at the first report at or above this
  };
  const std::vector<Case> cases = {{"Wendrix.exe", 20}, {"Wendrix.exe", 0}, {"Wendrix.hlp", 100}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " " + std::to_string(c.atPercent));
    fs::remove_all(HostPath(dirName));
    fs::create_directories(HostPath(dirName));
    system = std::make_unique<TFakeInstallSystem>(archivePath_);
    const std::string before = State();
    view = TFakeInstallView();
    view.cancelled = c.file.empty();
    view.onProgress = [&](const std::string& file, int32_t percent) {
      if (file == c.file && percent >= c.atPercent) view.cancelled = true;
    };

    ASSERT_EQ(Install(), TInstallOutcome::Cancelled);

    EXPECT_EQ(State(), before);
    EXPECT_TRUE(system->shortcuts.empty());
    EXPECT_FALSE(view.dialogVisible);
  }
}

TEST_F(InstallationTest, ALogThatCannotBeCreatedStopsBeforeAnythingIsWritten) {
  fs::create_directories(HostPath(dirName + "\\install.log"));
  const std::string before = State();
  try {
    Install();
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Could not create " + dirName + "\\install.log: ", 0), 0u) << e.what();
  }
  EXPECT_EQ(State(), before);
  EXPECT_TRUE(system->writes.empty());
}

// A file that cannot be created (here a directory stands in its place) is an error, not a
// silent skip; what was written before it is taken back.
TEST_F(InstallationTest, AFileThatCannotBeWrittenIsReported) {
  const std::string destDir = dirName + "\\";
  fs::create_directories(HostPath(destDir + "README.TXT"));
  try {
    Install();
    FAIL() << "no error";
  } catch (const EFCreateError& e) {
    EXPECT_NE(std::string(e.what()).find(HostPath(destDir + "README.TXT")), std::string::npos) << e.what();
  }
  EXPECT_FALSE(Exists(destDir + "Wendrix.hlp"));
  EXPECT_FALSE(Exists(destDir + "install.log"));
  EXPECT_TRUE(system->writes.empty());
}

// A registry write under HKEY_LOCAL_MACHINE that fails ends the step; no shortcut follows.
TEST_F(InstallationTest, ARefusedRegistryWriteEndsTheInstallation) {
  system->refusedKeys.insert(std::string(kUninstallKey) + "Wendrix");
  view.answers = {TConfirmAnswer::Yes};
  try {
    Install();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'DisplayName': Access is denied.");
  }
  EXPECT_TRUE(system->shortcuts.empty());
  EXPECT_FALSE(Exists(dirName + "\\install.log"));
  EXPECT_FALSE(Exists(dirName + "\\Wendrix.exe"));
  EXPECT_EQ(system->ReadRegistryString(TRegistryRoot::LocalMachine, std::string(kUninstallKey) + "Wendrix",
                                       "DisplayName"),
            std::nullopt);
}

TEST_F(InstallationTest, AnUnknownShellFolderEndsTheStepAfterTheShortcutsBefore) {
  system->shellFolders.erase("Desktop");
  view.answers = {TConfirmAnswer::Yes};
  try {
    Install();
    FAIL() << "no error";
  } catch (const ERegistryException& e) {
    EXPECT_STREQ(e.what(), "\"Desktop\" item not found in registry");
  }
  EXPECT_TRUE(system->linkFiles.empty()) << "the SendTo shortcut made before is taken back";
  EXPECT_FALSE(Exists(dirName + "\\install.log"));
}

}  // namespace
}  // namespace wendrix
