// The product's own sections in the installation: tasks, [Files] placed elsewhere, [Icons],
// [Registry], [FileTypes] and [Environment]; each change and its log line, an upgrade's
// carried lines and defaults, and all or nothing under failures and Cancel.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <unistd.h>

#include "app/core/install_log_lines.h"
#include "app/core/installation.h"
#include "app/core/setup_command_line.h"
#include "app/core/setup_config.h"
#include "app/core/setup_tasks.h"
#include "compress/archive/archive_writer.h"
#include "install_fakes.h"

namespace wendrix {
namespace {

using testing::TFakeInstallSystem;
using testing::TFakeInstallView;
using testing::TProductFile;
using testing::WriteProductArchive;
namespace fs = std::filesystem;

constexpr uint8_t kMethodLzh = 2;
// Given to the fake system as its shell root and used as the start of every link folder, so
// shortcuts under these folders land in the fake's linkFiles map; a link outside them, like the
// CLI one under appdata, is written as a real file under root_.
constexpr char kShell[] = "\\\\shell\\";
constexpr char kMachineEnvironment[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";

// The version number is written into several payloads, so a test can tell which version's bytes
// were installed; the 5000-byte padding is the same 5000 that
// DestinationNeedsCountOnlyTheDestination adds to the free space it sets.
std::vector<TProductFile> Product(int version) {
  const std::string v = std::to_string(version);
  return {{"zorbit.exe", "Zorbit " + v + std::string(5000, 'z')},
          {"unwend.exe", "uninstaller"},
          {"bin\\zcli.exe", "cli " + v},
          {"defaults\\settings.json", "{\"version\": " + v + "}"},
          {"docs\\manual.txt", "manual " + v},
          {"shared\\zorbit.dll", "dll " + v},
          {"extras\\sample.zrb", "sample"}};
}

// A missing file gives an empty string rather than an error, because the failed stream yields no
// characters; every path goes through HostPath, like all file access in this test.
std::string ReadAll(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Parent folders are created first, so the test can overwrite a file under a folder that the
// installation made.
void WriteAll(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(HostPath(path)).parent_path());
  std::ofstream(HostPath(path), std::ios::binary) << bytes;
}

// Only the five fields that every entry needs are set; the deletion and preserve flags keep their
// defaults until the caller sets them.
TRegistryEntry Value(TSectionRoot root, std::string key, TRegistryValueType type, std::string name, std::string data) {
  TRegistryEntry entry;
  entry.Root = root;
  entry.Subkey = std::move(key);
  entry.ValueType = type;
  entry.ValueName = std::move(name);
  entry.ValueData = std::move(data);
  return entry;
}

// Value replaces the variable's text, while Append adds a ";" item to it; each use here fills only
// one of the two.
TEnvironmentEntry Variable(std::string name, std::string value, std::string append) {
  TEnvironmentEntry entry;
  entry.Name = std::move(name);
  entry.Value = std::move(value);
  entry.Append = std::move(append);
  return entry;
}

// The vendor's product: every section, three tasks checked and one not.
TSetupControl Zorbit() {
  // The built-in shortcut switches are off, so every link this product gets comes from the [Icons]
  // entries below.
  TSetupControl setup = CompleteSetupControl(ReadSetupConfig(
      "[Setup]\nProgramName=Zorbit\nExeName=zorbit.exe\nUninstaller=unwend.exe\nShortcutDesktop=False\n"
      "ShortcutSendTo=False\nShortcutStartMenu=True\nProgramsFolder=Programs\\Zorbit\n"));
  TSetupSections& s = setup.Sections;
  // The third field marks a task as unchecked by default: with no earlier log, the checked tasks
  // are desktopicon, addtopath and assoc, and the default run logs "Tasks:
  // desktopicon,addtopath,assoc".
  s.Tasks = {{"desktopicon", "Create a &desktop shortcut", false},
             {"addtopath", "Add Zorbit to the &Path", false},
             {"assoc", "&Open .zrb files with Zorbit", false},
             {"extras", "Install the &samples", true}};
  // The returned reference points into s.Files and is only valid until the next emplace_back,
  // which may reallocate; each caller below uses it within the same statement.
  auto file = [&](const char* source, const char* destDir) -> TFileEntry& {
    s.Files.emplace_back();
    s.Files.back().Source = source;
    s.Files.back().DestDir = destDir;
    return s.Files.back();
  };
  // onlyifdoesntexist: the upgrade test relies on this to keep a settings file the user edited.
  file("defaults\\settings.json", "{userappdata}\\Zorbit Works\\Zorbit").OnlyIfDoesntExist = true;
  // A file that is never uninstalled gets no copy line in the log, as EverySectionForTheMachine
  // checks.
  file("shared\\zorbit.dll", "{commonappdata}\\Zorbit").UninsNeverUninstall = true;
  file("docs\\manual.txt", "{app}\\doc");
  // Placed only when the unchecked-by-default "extras" task is chosen.
  file("extras\\sample.zrb", "{userdocs}\\Zorbit Samples").Tasks = {"extras"};
  // Same reference rule as the file lambda: the reference is only valid until the next
  // emplace_back.
  auto icon = [&](const char* name, const char* target) -> TIconEntry& {
    s.Icons.emplace_back();
    s.Icons.back().Name = name;
    s.Icons.back().Filename = target;
    return s.Icons.back();
  };
  // {group} becomes ProgramsFolder under the Programs link folder, which gives
  // (Programs)\Zorbit\Zorbit Manual.lnk.
  icon("{group}\\Zorbit Manual", "{app}\\doc\\manual.txt");
  // All of desktop's fields are set before the next icon() call, because that call may move the
  // vector and leave this reference dangling.
  TIconEntry& desktop = icon("{userdesktop}\\Zorbit", "{app}\\zorbit.exe");
  desktop.Parameters = "--start";
  desktop.WorkingDir = "{app}";
  desktop.IconFilename = "{app}\\zorbit.exe";
  desktop.IconIndex = 1;
  desktop.Comment = "Starts Zorbit";
  desktop.Tasks = {"desktopicon"};
  // The link goes below the user's app data, outside every link folder, so its folder is created
  // and logged like any other.
  icon("{userappdata}\\Zorbit Works\\Tools\\Zorbit CLI", "{app}\\bin\\zcli.exe");
  const std::string key = "Software\\Zorbit Works\\Zorbit";
  // HKA resolves to HKLM for a machine installation and to HKCU for one user, as the two scope
  // tests show.
  TRegistryEntry path = Value(TSectionRoot::HKA, key, TRegistryValueType::String, "Path", "{app}");
  path.UninsDeleteKey = true;
  // The hex text "0x10" is read as 16 and stored as the four little-endian bytes 10 00 00 00.
  TRegistryEntry runs = Value(TSectionRoot::HKA, key, TRegistryValueType::Dword, "Runs", "0x10");
  runs.CreateValueIfDoesntExist = true;
  runs.UninsDeleteValue = true;
  TRegistryEntry home = Value(TSectionRoot::HKCU, "Software\\Zorbit Works\\Settings", TRegistryValueType::ExpandSz,
                              "Home", "%USERPROFILE%\\Zorbit");
  home.PreserveStringType = true;
  home.UninsDeleteValue = true;
  home.UninsDeleteKeyIfEmpty = true;
  // deletekey removes the whole tree: Reset gives this key a Plugins subkey with an Empty subkey
  // below it.
  TRegistryEntry old = Value(TSectionRoot::HKA, "Software\\Old Zorbit", TRegistryValueType::None, "", "");
  old.DeleteKey = true;
  // deletevalue removes only "Stale"; the sibling "Keep" that Reset puts beside it must stay.
  TRegistryEntry stale = Value(TSectionRoot::HKA, "Software\\Zorbit Cache", TRegistryValueType::None, "Stale", "");
  stale.DeleteValue = true;
  s.Registry = {path,
                runs,
                Value(TSectionRoot::HKA, key, TRegistryValueType::Qword, "Big", "4294967296"),
                Value(TSectionRoot::HKA, key, TRegistryValueType::MultiSz, "Plugins", "{app}\\a{break}{app}\\b"),
                Value(TSectionRoot::HKA, key, TRegistryValueType::Binary, "Blob", "01 a2 ff"),
                home,
                old,
                stale};
  // The fields are extension, ProgId, description, open command, icon and tasks; .zrt has no icon
  // and no task, so it always installs and gets no DefaultIcon key.
  s.FileTypes = {{".zrb", "ZorbitWorks.Zorbit.Document", "Zorbit document", "\"{app}\\zorbit.exe\" \"%1\"",
                  "{app}\\zorbit.exe,1", {"assoc"}},
                 {".zrt", "ZorbitWorks.Zorbit.Template", "Zorbit template", "\"{app}\\zorbit.exe\" /t \"%1\"", "", {}}};
  // The Path entry only appends "{app}\bin" and depends on the addtopath task; ZORBIT_HOME sets a
  // whole value unconditionally.
  s.Environment = {Variable("Path", "", "{app}\\bin"), Variable("ZORBIT_HOME", "{app}", "")};
  s.Environment.front().Tasks = {"addtopath"};
  return setup;
}

class InstallationSectionsTest : public ::testing::Test {
 protected:
  // The process id and version in the name keep concurrent test processes from sharing an archive.
  static std::string MakeArchive(int version) {
    const std::string path = (fs::temp_directory_path() / ("wendrix-sections-" + std::to_string(::getpid()) + "-" +
                                                            std::to_string(version) + ".wpk"))
                                 .string();
    return WriteProductArchive(path, Product(version));
  }
  // Both archives are built once for the whole suite and shared by every test through the static
  // members.
  static void SetUpTestSuite() {
    older_ = MakeArchive(1);
    newer_ = MakeArchive(2);
  }
  static void TearDownTestSuite() {
    fs::remove(older_);
    fs::remove(newer_);
  }

  // Each test gets its own root named after the test, so leftovers from one test cannot affect
  // another.
  void SetUp() override {
    root_ = (fs::temp_directory_path() / ("wendrix-sections-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
    Reset(newer_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // A machine with the user's own things on it: a Path, a file type whose default is theirs, a
  // key the product deletes, a value it deletes.
  void Reset(const std::string& archive) {
    // The root is wiped first, because the loops in several tests call Reset again and again on
    // the same root.
    fs::remove_all(root_);
    for (const char* folder : {"windows", "Program Files", "appdata", "common", "docs"}) fs::create_directories(root_ + "/" + folder);
    dirName = root_ + "\\Program Files\\Zorbit";
    app = dirName + "\\";
    windowsDir = root_ + "\\windows\\";
    // A new fake system drops all registry, link, counter and failure-injection state from any
    // earlier run.
    system = std::make_unique<TFakeInstallSystem>(archive);
    system->folders.userappdata = root_ + "\\appdata";
    system->folders.commonappdata = root_ + "\\common";
    system->folders.userdocs = root_ + "\\docs";
    system->shellRoot = kShell;
    system->linkFolders = {kShell + std::string("(Desktop)"), kShell + std::string("(Programs)"), kShell + std::string("(SendTo)")};
    system->folders.userdesktop = kShell + std::string("(Desktop)");
    system->folders.userprograms = kShell + std::string("(Programs)");
    const TRegistryRoot machine = TRegistryRoot::LocalMachine;
    // The machine Path is a REG_EXPAND_SZ holding an unexpanded %SystemRoot% item, so the tests
    // can check that appending keeps both the type and the text.
    system->registry[{machine, kMachineEnvironment}]["Path"] = "C:\\windows\\system32;C:\\windows;%SystemRoot%\\Tools";
    system->types[{machine, kMachineEnvironment}]["Path"] = kRegExpandSz;
    // The user's own default handler for .zrt; [FileTypes] must leave it in place and only add the
    // ProgId beside it.
    system->registry[{machine, "Software\\Classes\\.zrt"}][""] = "UserEditor.zrt";
    system->registry[{machine, "Software\\Old Zorbit"}]["Version"] = "0.9";
    // Built with an explicit length, because a string literal would stop at the embedded NUL.
    system->registry[{machine, "Software\\Old Zorbit\\Plugins"}]["List"] = std::string("a\0b", 3);
    system->types[{machine, "Software\\Old Zorbit\\Plugins"}]["List"] = kRegMultiSz;
    // operator[] creates the key with no values, giving deletekey an empty subkey to remove as
    // well.
    system->registry[{machine, "Software\\Old Zorbit\\Plugins\\Empty"}];
    system->registry[{machine, "Software\\Zorbit Cache"}]["Stale"] = "x";
    system->registry[{machine, "Software\\Zorbit Cache"}]["Keep"] = "y";
    // Home already exists, so preservestringtype keeps its stored type instead of the entry's
    // ExpandSz.
    system->registry[{TRegistryRoot::CurrentUser, "Software\\Zorbit Works\\Settings"}]["Home"] = "D:\\mine";
    system->CompleteKeys();
  }

  // The machine as it stands, with the newer version's payload to install.
  void TakeNewerPayload() {
    // Everything that describes the machine is carried over: the registry, its types, the links,
    // the link folders and the folder map. Files under root_ stay on disk, while counters, notices
    // and failure settings start fresh.
    auto newer = std::make_unique<TFakeInstallSystem>(newer_);
    newer->registry = system->registry;
    newer->types = system->types;
    newer->linkFiles = system->linkFiles;
    newer->linkFolders = system->linkFolders;
    newer->folders = system->folders;
    newer->shellRoot = system->shellRoot;
    system = std::move(newer);
  }

  // The view is rebuilt on every call so that answers and progress from an earlier run cannot leak
  // into this one. Passing no tasks leaves the choice to the installation's defaults.
  TInstallOutcome Install(std::optional<std::vector<bool>> tasks = std::nullopt, TInstallView* viewOverride = nullptr) {
    view = TFakeInstallView();
    view.answers = {TConfirmAnswer::Yes};
    TStringList archiveFiles;
    TInstallation installation(setup, windowsDir, viewOverride ? *viewOverride : view, *system, archiveFiles);
    if (tasks) installation.SetTaskChoice(*tasks);
    const TInstallOutcome outcome = installation.Run(dirName, false);
    // Read straight after Run returns, so it reflects the state left by this run.
    left = installation.RollbackLeft();
    return outcome;
  }

  // Splits on CRLF; any trailing text without a CRLF after it is dropped.
  std::vector<std::string> LogLines() {
    const std::string bytes = ReadAll(app + kInstallLogName);
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2)
      lines.push_back(bytes.substr(from, end - from));
    return lines;
  }

  // The log's lines of the sections (and the files), without the first two and the last.
  std::vector<std::string> SectionLines() {
    // Keeps only lines with one of the section prefixes. Tasks and Folder lines are included,
    // while copy and create lines are left out.
    std::vector<std::string> lines;
    for (const std::string& line : LogLines())
      for (const char* prefix : {kTasksPrefix, kFolderPrefix, kRegValuePrefix, kRegTreePrefix, kRegEmptyKeyPrefix,
                                 kFileTypePrefix, kEnvAppendPrefix, kEnvValuePrefix})
        if (line.starts_with(prefix)) lines.push_back(line);
    return lines;
  }

  bool Logged(const std::string& line) {
    const std::vector<std::string> lines = LogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // nullopt means the value is missing, which keeps "absent" apart from an empty string.
  std::optional<std::string> Reg(TRegistryRoot root, const std::string& key, const std::string& name) {
    auto v = system->ReadTypedValue(root, key, name);
    return v ? std::optional<std::string>(v->Data) : std::nullopt;
  }
  uint32_t RegType(TRegistryRoot root, const std::string& key, const std::string& name) {
    // A missing value reports type 99, which matches none of the kReg constants the tests compare
    // against.
    return system->ReadTypedValue(root, key, name).value_or(TTypedValue{99, {}}).Type;
  }

  std::string State() const { return system->State(root_); }

  // Compares the two states as multisets of lines cut to 200 characters. A line is reported only
  // when the other side has none of it, so a change in how often a line occurs, or a change after
  // its first 200 characters, is not shown.
  static std::string Difference(const std::string& before, const std::string& after) {
    auto lines = [](const std::string& text) {
      std::multiset<std::string> set;
      size_t from = 0;
      for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        set.insert(text.substr(from, end - from).substr(0, 200));
      return set;
    };
    const auto a = lines(before), b = lines(after);
    std::string difference;
    for (const std::string& line : a)
      if (!b.count(line)) difference += "- " + line + "\n";
    for (const std::string& line : b)
      if (!a.count(line)) difference += "+ " + line + "\n";
    return difference;
  }

  static inline std::string older_, newer_;
  std::string root_, dirName, app, windowsDir;
  // Each test starts from the full product and may change it before calling Install.
  TSetupControl setup = Zorbit();
  TFakeInstallView view;
  std::unique_ptr<TFakeInstallSystem> system;
  std::vector<std::string> left;
};

// With the default machine scope, HKA entries and the file types go to HKLM and the environment
// goes to the machine key.
TEST_F(InstallationSectionsTest, EverySectionForTheMachine) {
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  const TRegistryRoot hklm = TRegistryRoot::LocalMachine;
  const std::string appData = root_ + "\\appdata", common = root_ + "\\common";

  // [Files]: elsewhere, below the destination, and the rest in the destination as always.
  EXPECT_EQ(ReadAll(appData + "\\Zorbit Works\\Zorbit\\settings.json"), "{\"version\": 2}");
  EXPECT_EQ(ReadAll(common + "\\Zorbit\\zorbit.dll"), "dll 2");
  EXPECT_EQ(ReadAll(app + "doc\\manual.txt"), "manual 2");
  EXPECT_EQ(ReadAll(app + "bin\\zcli.exe"), "cli 2");
  // Files that have a DestDir are copied only to their own folder, not into the destination as
  // well.
  EXPECT_FALSE(fs::exists(HostPath(app + "defaults"))) << "a placed file leaves no copy in the destination";
  EXPECT_FALSE(fs::exists(HostPath(root_ + "\\docs\\Zorbit Samples"))) << "the unchecked task's file";
  EXPECT_TRUE(Logged(CopyLine(appData + "\\Zorbit Works\\Zorbit\\settings.json")));
  EXPECT_TRUE(Logged(CopyLine(app + "doc\\manual.txt")));
  EXPECT_FALSE(Logged(CopyLine(common + "\\Zorbit\\zorbit.dll"))) << "uninsneveruninstall";

  // [Icons], with every field the link takes.
  EXPECT_TRUE(Logged("CreateFile: " + std::string(kShell) + "(Programs)\\Zorbit\\Zorbit Manual.lnk"));
  EXPECT_TRUE(Logged("CreateFile: " + std::string(kShell) + "(Desktop)\\Zorbit.lnk"));
  // The fake records a link as "comment -> target parameters in workdir icon file,index", with
  // {app} already expanded in each field.
  EXPECT_EQ(system->linkFiles[kShell + std::string("(Desktop)\\Zorbit.lnk")],
            "Starts Zorbit -> " + app + "zorbit.exe --start in " + dirName + " icon " + app + "zorbit.exe,1");
  const std::string cli = appData + "\\Zorbit Works\\Tools\\Zorbit CLI.lnk";
  EXPECT_TRUE(Logged(CreateFileLine(cli)));
  // With no optional fields set, every part of the link is empty and the icon index is 0.
  EXPECT_EQ(ReadAll(cli), " -> " + app + "bin\\zcli.exe  in  icon ,0");

  // [Registry]: each type as stored.
  const std::string key = "Software\\Zorbit Works\\Zorbit";
  EXPECT_EQ(Reg(hklm, key, "Path"), dirName);
  // "0x10" is 16, stored as the little-endian DWORD 10 00 00 00.
  EXPECT_EQ(Reg(hklm, key, "Runs"), std::string("\x10\0\0\0", 4));
  EXPECT_EQ(RegType(hklm, key, "Runs"), kRegDword);
  // 4294967296 is 2^32, so in the eight little-endian bytes only the fifth one is 1.
  EXPECT_EQ(Reg(hklm, key, "Big"), std::string("\0\0\0\0\x01\0\0\0", 8));
  EXPECT_EQ(RegType(hklm, key, "Big"), kRegQword);
  // {break} becomes the NUL between the strings, and each {app} expands with its trailing
  // backslash.
  EXPECT_EQ(Reg(hklm, key, "Plugins"), app + "a" + std::string(1, '\0') + app + "b");
  EXPECT_EQ(RegType(hklm, key, "Plugins"), kRegMultiSz);
  // The text "01 a2 ff" is read as space-separated hex pairs, giving three bytes.
  EXPECT_EQ(Reg(hklm, key, "Blob"), "\x01\xa2\xff");
  EXPECT_EQ(RegType(hklm, key, "Blob"), kRegBinary);
  // preservestringtype: the existing REG_SZ stays one.
  EXPECT_EQ(Reg(TRegistryRoot::CurrentUser, "Software\\Zorbit Works\\Settings", "Home"), "%USERPROFILE%\\Zorbit");
  EXPECT_EQ(RegType(TRegistryRoot::CurrentUser, "Software\\Zorbit Works\\Settings", "Home"), kRegSz);
  // The subkey is gone as well, which shows that the whole tree was deleted and not just the named
  // key.
  EXPECT_FALSE(system->RegistryKeyExists(hklm, "Software\\Old Zorbit"));
  EXPECT_FALSE(system->RegistryKeyExists(hklm, "Software\\Old Zorbit\\Plugins"));
  EXPECT_EQ(Reg(hklm, "Software\\Zorbit Cache", "Stale"), std::nullopt);
  EXPECT_EQ(Reg(hklm, "Software\\Zorbit Cache", "Keep"), "y");

  // [FileTypes]: a new type takes the extension; the user's own default stays, ours beside it.
  EXPECT_EQ(Reg(hklm, "Software\\Classes\\.zrb", ""), "ZorbitWorks.Zorbit.Document");
  // The ProgId is also listed under OpenWithProgids as a REG_NONE value named after it.
  EXPECT_EQ(RegType(hklm, "Software\\Classes\\.zrb\\OpenWithProgids", "ZorbitWorks.Zorbit.Document"), kRegNone);
  EXPECT_EQ(Reg(hklm, "Software\\Classes\\ZorbitWorks.Zorbit.Document", ""), "Zorbit document");
  EXPECT_EQ(Reg(hklm, "Software\\Classes\\ZorbitWorks.Zorbit.Document\\DefaultIcon", ""), app + "zorbit.exe,1");
  EXPECT_EQ(Reg(hklm, "Software\\Classes\\ZorbitWorks.Zorbit.Document\\shell\\open\\command", ""),
            "\"" + app + "zorbit.exe\" \"%1\"");
  // The existing default handler wins over the new type; the ProgId is only added to
  // OpenWithProgids.
  EXPECT_EQ(Reg(hklm, "Software\\Classes\\.zrt", ""), "UserEditor.zrt");
  EXPECT_EQ(RegType(hklm, "Software\\Classes\\.zrt\\OpenWithProgids", "ZorbitWorks.Zorbit.Template"), kRegNone);
  EXPECT_FALSE(system->RegistryKeyExists(hklm, "Software\\Classes\\ZorbitWorks.Zorbit.Template\\DefaultIcon"));
  // One association notice covers both file types.
  EXPECT_EQ(system->associationNotices, 1);

  // [Environment]: the machine's.
  EXPECT_EQ(Reg(hklm, kMachineEnvironment, "Path"), "C:\\windows\\system32;C:\\windows;%SystemRoot%\\Tools;" + app + "bin");
  EXPECT_EQ(RegType(hklm, kMachineEnvironment, "Path"), kRegExpandSz);
  // A bare {app} expands to the folder without a trailing backslash.
  EXPECT_EQ(Reg(hklm, kMachineEnvironment, "ZORBIT_HOME"), dirName);
  EXPECT_EQ(system->environmentNotices, 1);

  // Parent folders are logged before their children, and new registry keys from the child upward.
  // Path gets RegTree through uninsdeletekey, while Runs and Home get RegValue lines. The FileType
  // lines carry "EP" when both the extension key and the ProgId are new, and "P" plus the replaced
  // default when the extension key stood before. The CLI link's folder comes last, after the
  // environment lines.
  const std::vector<std::string> expected = {
      "Tasks: desktopicon,addtopath,assoc",
      "Folder: " + appData + "\\Zorbit Works",
      "Folder: " + appData + "\\Zorbit Works\\Zorbit",
      "Folder: " + common + "\\Zorbit",
      "RegEmptyKey: HKLM\\Software\\Zorbit Works\\Zorbit",
      "RegEmptyKey: HKLM\\Software\\Zorbit Works",
      "RegTree: HKLM\\Software\\Zorbit Works\\Zorbit",
      "RegValue: HKLM\\Software\\Zorbit Works\\Zorbit|Runs",
      "RegValue: HKCU\\Software\\Zorbit Works\\Settings|Home",
      "RegEmptyKey: HKCU\\Software\\Zorbit Works\\Settings",
      "FileType: .zrb|ZorbitWorks.Zorbit.Document|EP|",
      "FileType: .zrt|ZorbitWorks.Zorbit.Template|P|UserEditor.zrt",
      "EnvAppend: Path|" + app + "bin",
      "EnvValue: ZORBIT_HOME",
      "Folder: " + appData + "\\Zorbit Works\\Tools",
  };
  EXPECT_EQ(SectionLines(), expected);
}

// One user: HKA and the classes under HKEY_CURRENT_USER, the user's environment, nothing of
// the machine's touched.
TEST_F(InstallationSectionsTest, OneUsersPlaces) {
  // One user's installation must not write to HKLM at all.
  setup.Scope = kScopeUser;
  // [Registry] entries for HKLM itself are the vendor's to choose; these are HKA's.
  for (TRegistryEntry& entry : setup.Sections.Registry) entry.Root = TSectionRoot::HKA;
  // This Path has no type recorded, and the installation must keep whatever type it reads back for
  // it.
  system->registry[{TRegistryRoot::CurrentUser, "Environment"}]["Path"] = "C:\\mine";
  auto machineRegistry = [&] {
    std::map<TFakeInstallSystem::TKey, std::map<std::string, std::string>> machine;
    for (const auto& [key, values] : system->registry)
      if (key.first == TRegistryRoot::LocalMachine) machine[key] = values;
    return machine;
  };
  const auto machineBefore = machineRegistry();
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  const TRegistryRoot hkcu = TRegistryRoot::CurrentUser;
  // The whole machine part of the registry is compared, so any HKLM write at all fails this check.
  EXPECT_EQ(machineRegistry(), machineBefore);
  EXPECT_EQ(Reg(TRegistryRoot::LocalMachine, kMachineEnvironment, "Path"),
            "C:\\windows\\system32;C:\\windows;%SystemRoot%\\Tools");
  EXPECT_EQ(Reg(hkcu, "Environment", "Path"), "C:\\mine;" + app + "bin");
  EXPECT_EQ(RegType(hkcu, "Environment", "Path"), kRegSz) << "the value's own type stays";
  EXPECT_EQ(Reg(hkcu, "Software\\Zorbit Works\\Zorbit", "Path"), dirName);
  EXPECT_EQ(Reg(hkcu, "Software\\Classes\\.zrb", ""), "ZorbitWorks.Zorbit.Document");
  // Only HKCU classes count for one user; the HKLM default seeded by Reset does not stop .zrt from
  // being taken.
  EXPECT_EQ(Reg(hkcu, "Software\\Classes\\.zrt", ""), "ZorbitWorks.Zorbit.Template")
      << "the user had no default of their own";
  EXPECT_TRUE(Logged("RegTree: HKCU\\Software\\Zorbit Works\\Zorbit"));
  EXPECT_TRUE(Logged("FileType: .zrt|ZorbitWorks.Zorbit.Template|EP|"));
  EXPECT_TRUE(Logged("EnvAppend: Path|" + app + "bin"));
}

// No task chosen: the entries that need one are skipped, and the log says so.
TEST_F(InstallationSectionsTest, UnchosenTasksSkipTheirEntries) {
  // The flags follow the order of setup.Sections.Tasks: only "extras" is chosen.
  ASSERT_EQ(Install(std::vector<bool>{false, false, false, true}), TInstallOutcome::Installed);
  // The Tasks line is the third line of the log, after the first two.
  EXPECT_EQ(LogLines()[2], "Tasks: extras");
  EXPECT_EQ(system->linkFiles.count(kShell + std::string("(Desktop)\\Zorbit.lnk")), 0u);
  EXPECT_FALSE(system->RegistryKeyExists(TRegistryRoot::LocalMachine, "Software\\Classes\\.zrb"));
  EXPECT_EQ(Reg(TRegistryRoot::LocalMachine, kMachineEnvironment, "Path"),
            "C:\\windows\\system32;C:\\windows;%SystemRoot%\\Tools");
  EXPECT_EQ(ReadAll(root_ + "\\docs\\Zorbit Samples\\sample.zrb"), "sample");
  EXPECT_TRUE(Logged("Folder: " + root_ + "\\docs\\Zorbit Samples"));
  EXPECT_TRUE(Logged("Tasks: extras"));
}

// A product without sections writes none of their lines and asks the system nothing more.
TEST_F(InstallationSectionsTest, NoSectionsNoLines) {
  // With no sections, none of their log lines are written and no change notices are sent.
  setup.Sections = {};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  EXPECT_EQ(SectionLines(), std::vector<std::string>{});
  EXPECT_EQ(system->associationNotices + system->environmentNotices, 0);
}

// Appending to a ";" list: once, at the end, in the value's own type, never cut short.
TEST_F(InstallationSectionsTest, PathAppending) {
  const std::string entry = app + "bin";
  // Builds "C:\Tools\Folder0;C:\Tools\Folder1;..." until it reaches at least 3000 characters, to
  // show that a long value is never cut short.
  const std::string longPath = [] {
    std::string path;
    for (int i = 0; path.size() < 3000; ++i) path += (i ? ";" : "") + std::string("C:\\Tools\\Folder") + std::to_string(i);
    return path;
  }();
  const struct {
    std::optional<std::string> before;
    uint32_t type;
    std::string after;
    bool logged;
  } cases[] = {
      {"C:\\a;C:\\b", kRegExpandSz, "C:\\a;C:\\b;" + entry, true},
      {"C:\\a;", kRegSz, "C:\\a;" + entry, true},
      {"", kRegExpandSz, entry, true},
      {std::nullopt, kRegExpandSz, entry, true},
      // Already there, whatever the case and a trailing backslash: left alone, not logged.
      {"C:\\a;" + UpperCase(entry) + "\\;C:\\b", kRegExpandSz, "C:\\a;" + UpperCase(entry) + "\\;C:\\b", false},
      {entry, kRegSz, entry, false},
      {longPath, kRegExpandSz, longPath + ";" + entry, true},
  };
  // Keeps only the Path append entry, so the log check and the notice count concern that entry
  // alone.
  setup.Sections.Environment.resize(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before.value_or("(none)").substr(0, 40));
    Reset(newer_);
    auto& values = system->registry[{TRegistryRoot::LocalMachine, kMachineEnvironment}];
    // Erased first, so the nullopt case has no value at all. Its type stays the REG_EXPAND_SZ that
    // Reset recorded, which matches that case's type.
    values.erase("Path");
    if (c.before) {
      values["Path"] = *c.before;
      system->types[{TRegistryRoot::LocalMachine, kMachineEnvironment}]["Path"] = c.type;
    }
    ASSERT_EQ(Install(), TInstallOutcome::Installed);
    EXPECT_EQ(Reg(TRegistryRoot::LocalMachine, kMachineEnvironment, "Path"), c.after);
    // Whichever type the value had before the run is kept after it.
    EXPECT_EQ(RegType(TRegistryRoot::LocalMachine, kMachineEnvironment, "Path"), c.type);
    EXPECT_EQ(Logged("EnvAppend: Path|" + entry), c.logged);
    // A notice is sent exactly when the value changed.
    EXPECT_EQ(system->environmentNotices, c.logged ? 1 : 0);
  }
  // A variable that is not text is not made text.
  Reset(newer_);
  // The Path text stays, but its type is now binary; the installation must throw and restore
  // everything.
  system->types[{TRegistryRoot::LocalMachine, kMachineEnvironment}]["Path"] = kRegBinary;
  const std::string before = State();
  EXPECT_THROW(Install(), Exception);
  EXPECT_EQ(Difference(before, State()), "");
}

// The registry's values that cannot be written as given stop the installation, which is then
// taken back.
TEST_F(InstallationSectionsTest, BadRegistryDataIsRefused) {
  const struct {
    TRegistryValueType type;
    const char* data;
  } cases[] = {{TRegistryValueType::Dword, "4294967296"}, {TRegistryValueType::Dword, "ten"},
               {TRegistryValueType::Qword, "0x"},         {TRegistryValueType::Binary, "0g"},
               {TRegistryValueType::Binary, "012"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    Reset(newer_);
    // The setup is rebuilt each time, so only one bad entry is added per case.
    setup = Zorbit();
    setup.Sections.Registry.push_back(Value(TSectionRoot::HKA, "Software\\Zorbit Works\\Bad", c.type, "V", c.data));
    const std::string before = State();
    EXPECT_THROW(Install(), Exception);
    // The failure is expected only after the earlier entries have already been written, so an
    // empty difference shows they were taken back.
    EXPECT_EQ(Difference(before, State()), "");
  }
}

// An upgrade: the earlier choice of tasks is the default, and what the earlier version made
// stays the product's: its lines go on, and what it found before it is what is restored.
TEST_F(InstallationSectionsTest, UpgradeKeepsTheEarlierChoicesAndLines) {
  // The first installation uses version 1's payload.
  Reset(older_);
  // ZORBIT_OLD exists only in the earlier setup; setup is rebuilt before the second run, and the
  // entry must still be logged after it.
  setup.Sections.Environment.push_back(Variable("ZORBIT_OLD", "1", ""));
  // The value ZORBIT_HOME had before any version ran; only this value may be restored later.
  system->registry[{TRegistryRoot::LocalMachine, kMachineEnvironment}]["ZORBIT_HOME"] = "D:\\before";
  // An empty .zrb key existed before, so the earlier version did not create the extension key.
  system->registry[{TRegistryRoot::LocalMachine, "Software\\Classes\\.zrb"}];
  ASSERT_EQ(Install(std::vector<bool>{false, true, true, true}), TInstallOutcome::Installed);
  // The user's edit; onlyifdoesntexist must keep it when the newer version runs.
  WriteAll(root_ + "\\appdata\\Zorbit Works\\Zorbit\\settings.json", "the user's settings");

  TakeNewerPayload();
  setup = Zorbit();
  {
    TStringList files;
    TInstallation installation(setup, windowsDir, view, *system, files);
    // The defaults come from the earlier log's Tasks line: desktopicon off and the other three on.
    EXPECT_EQ(installation.DefaultTasks(dirName), (std::vector<bool>{false, true, true, true}));
  }
  // With no explicit choice, the run uses those defaults.
  ASSERT_EQ(Install(), TInstallOutcome::Installed);

  EXPECT_EQ(ReadAll(root_ + "\\appdata\\Zorbit Works\\Zorbit\\settings.json"), "the user's settings");
  EXPECT_EQ(ReadAll(app + "doc\\manual.txt"), "manual 2");
  const std::vector<std::string> lines = LogLines();
  auto count = [&](const std::string& start) {
    return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); });
  };
  EXPECT_EQ(lines[2], "Tasks: addtopath,assoc,extras");
  // The settings file the earlier version placed stays logged although this one kept it.
  EXPECT_TRUE(Logged(CopyLine(root_ + "\\appdata\\Zorbit Works\\Zorbit\\settings.json")));
  EXPECT_TRUE(Logged("Folder: " + root_ + "\\appdata\\Zorbit Works\\Zorbit"));
  EXPECT_TRUE(Logged("Folder: " + root_ + "\\docs\\Zorbit Samples"));
  EXPECT_TRUE(Logged(CopyLine(root_ + "\\docs\\Zorbit Samples\\sample.zrb")));
  // The extension's key stood before; the ProgId was the earlier version's: both stay as said.
  EXPECT_TRUE(Logged("FileType: .zrb|ZorbitWorks.Zorbit.Document|P|"));
  EXPECT_EQ(count("FileType: .zrb|"), 1);
  // What the variable held before the first version, not the earlier version's own value.
  EXPECT_TRUE(Logged("EnvValue: ZORBIT_HOME|D:\\before"));
  EXPECT_EQ(count("EnvValue: ZORBIT_HOME"), 1);
  // An entry only the earlier version had is still the product's.
  EXPECT_TRUE(Logged("EnvValue: ZORBIT_OLD"));
  // The Path entry is there already: the earlier line stands, once.
  EXPECT_EQ(count("EnvAppend: Path|"), 1);
  // Both lines start with this prefix, the key itself and its Zorbit child, so a count of 2 means
  // the upgrade logged neither of them twice.
  EXPECT_EQ(count("RegEmptyKey: HKLM\\Software\\Zorbit Works"), 2);
  EXPECT_EQ(count("RegTree: HKLM\\Software\\Zorbit Works\\Zorbit"), 1);
}

TEST(SetupTasksTest, DefaultsSwitchesAndConditions) {
  const std::vector<TTaskEntry> tasks = {{"desktopicon", "", false}, {"Docs", "", true}, {"path", "", false}};
  const std::vector<std::string> noLog;
  // With no log, every task without the unchecked flag is checked.
  EXPECT_EQ(DefaultTaskChoice(tasks, noLog, "Zorbit"), (std::vector<bool>{true, false, true}));
  // The earlier installation's choice; another product's log or a log without the line is not.
  EXPECT_EQ(DefaultTaskChoice(tasks, {"AppName: Zorbit", "Tasks: docs"}, "Zorbit"), (std::vector<bool>{false, true, false}));
  // An empty Tasks line means none were chosen, which is different from having no Tasks line.
  EXPECT_EQ(DefaultTaskChoice(tasks, {"AppName: Zorbit", "Tasks: "}, "Zorbit"), (std::vector<bool>{false, false, false}));
  // The log must belong to the same product, and one naming another product is ignored.
  EXPECT_EQ(DefaultTaskChoice(tasks, {"AppName: Other", "Tasks: docs"}, "Zorbit"), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(DefaultTaskChoice(tasks, {"AppName: Zorbit"}, "Zorbit"), (std::vector<bool>{true, false, true}));

  const struct {
    std::vector<std::string> named;
    std::vector<bool> choice;
  } switches[] = {
      {{}, {true, false, true}},
      {{"docs"}, {true, true, true}},
      {{"!DESKTOPICON", "path"}, {false, false, true}},
      {{"!path", "path"}, {true, false, true}},
  };
  for (const auto& s : switches) {
    std::vector<bool> choice{true, false, true};
    ApplyTaskSwitch(tasks, s.named, choice);
    EXPECT_EQ(choice, s.choice) << ::testing::PrintToString(s.named);
  }
  std::vector<bool> choice{true, false, true};
  try {
    // An unknown name is refused even after a valid one, and the error names the task without its
    // "!".
    ApplyTaskSwitch(tasks, {"docs", "!quicklaunch"}, choice);
    ADD_FAILURE() << "an unknown task was taken";
  } catch (const ESetupCommandLineError& e) {
    EXPECT_STREQ(e.what(), "unknown task quicklaunch");
  }

  // The log line uses each task's declared spelling, in declared order.
  EXPECT_EQ(TasksLine(tasks, {true, true, false}), "Tasks: desktopicon,Docs");
  // An empty condition is always met; otherwise one checked listed task is enough, and unknown
  // names such as "x" are simply never met.
  EXPECT_TRUE(TaskConditionMet({}, tasks, {false, false, false}));
  EXPECT_TRUE(TaskConditionMet({"x", "DOCS"}, tasks, {false, true, false}));
  EXPECT_FALSE(TaskConditionMet({"docs", "path"}, tasks, {true, false, false}));
}

// Every call of an installation using every section is failed in turn, fresh and over the
// earlier version: each failed run leaves the machine as it was (registry trees deleted and
// the environment included).
TEST_F(InstallationSectionsTest, AFailureAtAnyStepLeavesTheMachineAsItWas) {
  // For the earlier case, version 1 is installed with assoc off and then the machine is given
  // version 2's payload.
  auto prepare = [&](bool earlier) {
    Reset(earlier ? older_ : newer_);
    if (!earlier) return;
    ASSERT_EQ(Install(std::vector<bool>{true, true, false, true}), TInstallOutcome::Installed);
    TakeNewerPayload();
  };
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "over the earlier version" : "fresh");
    prepare(earlier);
    system->calls = 0;
    // A clean run counts every call the fake receives; each count from 1 to steps is then failed
    // once.
    ASSERT_EQ(Install(std::vector<bool>{true, true, true, true}), TInstallOutcome::Installed);
    const int steps = system->calls;
    std::set<std::string> failedKinds;
    for (int failAt = 1; failAt <= steps; ++failAt) {
      prepare(earlier);
      const std::string before = State();
      system->calls = 0;
      system->failAt = failAt;
      try {
        Install(std::vector<bool>{true, true, true, true});
      } catch (const std::exception& error) {
        SCOPED_TRACE(system->failedCall);
        // failedCall must be set, which shows the exception came from the injected failure and not
        // from the installation itself.
        ASSERT_NE(system->failedCall, "") << "failed by itself: " << error.what();
        ASSERT_EQ(Difference(before, State()), "");
        ASSERT_TRUE(left.empty()) << left.front();
        // The kind of call is its text up to the first space.
        failedKinds.insert(system->failedCall.substr(0, system->failedCall.find(' ')));
        continue;
      }
      // Only the notices and the last tidying of set-aside files, which cannot undo anything,
      // may fail without failing the run; then it is complete.
      ASSERT_TRUE(system->failedCall.starts_with("Notify") || system->failedCall.starts_with("Broadcast") ||
                  system->failedCall.ends_with(".~old"))
          << system->failedCall;
      ASSERT_TRUE(LogLines().back().starts_with(kCompletedPrefix));
    }
    // (Over the earlier version the old key is gone and the folders are there already.)
    if (!earlier) {
      // Every one of these kinds of call must have been failed at least once in the fresh case.
      for (const char* kind : {"WriteTypedValue", "DeleteRegistryTree", "RegistrySubkeys", "CreateShortcut",
                               "MachineFolders", "ReadTypedValue", "CreateFolder"})
        EXPECT_TRUE(failedKinds.count(kind)) << kind;
    }
  }
}

// A cancel is made at each progress report in turn, counting from the first, until a run gets past
// every report and completes.
TEST_F(InstallationSectionsTest, CancelAtAnyProgressReportLeavesTheMachineAsItWas) {
  const std::string before = State();
  for (size_t at = 0;; ++at) {
    SCOPED_TRACE(at);
    TFakeInstallView cancelling;
    cancelling.answers = {TConfirmAnswer::Yes};
    size_t seen = 0;
    // The report with index "at" is the one that sets cancelled.
    cancelling.onProgress = [&](const std::string&, int32_t) {
      if (seen++ == at) cancelling.cancelled = true;
    };
    if (Install(std::nullopt, &cancelling) == TInstallOutcome::Installed) {
      // Completion may only come after at least four reports could each cancel.
      EXPECT_GT(at, 3u);
      break;
    }
    // The comparison is always against the state from before the first attempt, so every cancelled
    // run must restore that exact state.
    ASSERT_EQ(Difference(before, State()), "");
    ASSERT_TRUE(left.empty());
  }
}

// Files placed elsewhere take no room on the destination's drive and no length below it.
TEST_F(InstallationSectionsTest, DestinationNeedsCountOnlyTheDestination) {
  TStringList files;
  TInstallation installation(setup, windowsDir, view, *system, files);
  const TDestinationNeeds needs = installation.DestinationNeeds();
  // Of the files below the destination, doc\manual.txt has the longest name; the longer
  // defaults\settings.json is placed elsewhere and is not counted.
  EXPECT_EQ(needs.longestFile, "Backup\\doc\\manual.txt");
  // 29576 bytes is enough for what goes below the destination, because the placed files are not
  // counted.
  system->freeSpace = 5000 + 4096 * 6;
  EXPECT_NO_THROW(installation.CheckFreeSpace(dirName));
}

}  // namespace
}  // namespace wendrix
