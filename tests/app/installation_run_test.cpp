// The product's [Run] programs inside the installation (after the files and the registry are in
// place, before the log's last line; a failing one takes everything back), their conditions,
// the restart they ask for, the postinstall programs after it, and the [UninstallRun] lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include <unistd.h>

#include "app/core/install_log_lines.h"
#include "app/core/installation.h"
#include "app/core/setup_config.h"
#include "install_fakes.h"

namespace wendrix {
namespace {

using testing::TFakeInstallSystem;
using testing::TFakeInstallView;
using testing::WriteProductArchive;
namespace fs = std::filesystem;

// Reads the whole file at the host form of the path, in binary. A file that cannot be opened gives
// an empty string, so the runner below sees a log that does not exist yet as one without its last
// line.
std::string ReadAll(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Records each start with what the machine looked like then, and answers with the exit code
// set for the program's file name (0 when none is set).
class TFakeRunner final : public TProgramRunner {
 public:
  // A snapshot taken at the moment each program was started, so a test can check where in the
  // installation the start fell.
  struct TStart {
    TRunRequest request;
    bool productInPlace = false;  // the product's file and its registry value were there
    bool logCompleted = false;    // the install log had its last line already
  };
  // Looked up by the part after the last backslash, and applied only to requests that wait; a
  // program started without waiting always reports 0.
  std::map<std::string, uint32_t> codes;  // by file name
  std::set<std::string> refused;          // file names that do not start
  std::vector<TStart> starts;
  // May be left empty, and then every start records the product as not in place; a test can also
  // replace it to act at the moment of a start.
  std::function<bool()> productInPlace;
  std::string logPath;

  // Calls the idle callback once, then records the start before anything else, so a refused
  // program is counted among the starts too.
  TRunResult Run(const TRunRequest& request, const std::function<void()>& idle) override {
    if (idle) idle();
    // For "...\\redist\\vc_redist.x64.exe" this gives "vc_redist.x64.exe". With no backslash, npos
    // + 1 wraps to 0 and the whole string is the name, as for a web address.
    const std::string name = request.program.substr(request.program.find_last_of('\\') + 1);
    starts.push_back({request, productInPlace && productInPlace(),
                      ReadAll(logPath).find(kCompletedPrefix) != std::string::npos});
    // A refusal reports no start, the system's message and exit code 0; the tests expect this
    // message inside the installation's own error text.
    if (refused.count(name)) return TRunResult{false, "The system cannot find the file specified", 0};
    return TRunResult{true, {}, request.wait && codes.count(name) ? codes[name] : 0};
  }
};

// Each test gets a fresh folder tree, a three-file product archive and a machine whose system and
// Windows folders lie under that tree, so every expanded path starts with root_.
class InstallationRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep parallel and successive runs from sharing a folder.
    root_ = (fs::temp_directory_path() / ("wendrix-run-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
    fs::remove_all(root_);
    for (const char* folder : {"windows/system32", "Program Files"}) fs::create_directories(root_ + "/" + folder);
    // The file in a subfolder gives the [Run] tests a program at {app}\\redist to start.
    archive_ = WriteProductArchive(root_ + "/product.wpk", {{"zorbit.exe", "Zorbit"},
                                                            {"unwend.exe", "uninstaller"},
                                                            {"redist\\vc_redist.x64.exe", "runtime"}});
    dirName = root_ + "\\Program Files\\Zorbit";
    system = std::make_unique<TFakeInstallSystem>(archive_);
    // {sys} and {win} expand under root_, which lets Programs() strip root_ and compare short
    // paths.
    system->folders.sys = root_ + "\\windows\\system32";
    system->folders.win = root_ + "\\windows";
    // A key with one value, so the OnlyIfMissing tests can tell a present key, a present value and
    // a missing value apart.
    system->registry[{TRegistryRoot::LocalMachine, "Software\\Present"}]["Installed"] = "1";
    system->CompleteKeys();
    // Two tasks, with extra unchecked, and one registry value written to {app}; productInPlace
    // reads that value under LocalMachine.
    setup = CompleteSetupControl(ReadSetupConfig(
        "[Setup]\nProgramName=Zorbit\nExeName=zorbit.exe\nUninstaller=unwend.exe\nShortcutDesktop=False\n"
        "ShortcutSendTo=False\nShortcutStartMenu=False\n"
        "[Tasks]\nName: runtime; Description: Runtime\nName: extra; Description: Extra; Flags: unchecked\n"
        "[Registry]\nRoot: HKA; Subkey: Software\\Zorbit Works\\Zorbit; ValueType: string; ValueName: Path; "
        "ValueData: {app}; Flags: uninsdeletekey\n"));
    // The log lives in the destination folder, so it can be read only once the installation has
    // created that folder.
    runner.logPath = dirName + "\\" + kInstallLogName;
    // True only when both the main program file and its registry value exist, so a true value
    // means files and registry were both written before the start.
    runner.productInPlace = [this] {
      return fs::exists(HostPath(dirName + "\\zorbit.exe")) &&
             system->ReadRegistryString(TRegistryRoot::LocalMachine, "Software\\Zorbit Works\\Zorbit", "Path").has_value();
    };
  }
  void TearDown() override { fs::remove_all(root_); }

  // The task names are repeated so that Tasks: references in the entries parse. Only the Run and
  // UninstallRun sections are copied, and the rest of the fixture's setup stays.
  void AddRun(const std::string& entries) {
    const TSetupControl with = ReadSetupConfig("[Tasks]\nName: runtime; Description: a\nName: extra; Description: b\n" + entries);
    setup.Sections.Run = with.Sections.Run;
    setup.Sections.UninstallRun = with.Sections.UninstallRun;
  }

  // Runs the installation; its object stays for the postinstall steps.
  TInstallOutcome Install(bool silent = false) {
    // A new view each time, so the events and answers of one run do not leak into the next; the
    // single Yes accepts the one confirmation.
    view = TFakeInstallView();
    view.answers = {TConfirmAnswer::Yes};
    // Replaces any earlier installation object. The runner is shared, so its starts add up across
    // calls unless a test clears them.
    installation = std::make_unique<TInstallation>(setup, root_ + "\\windows\\", view, *system, archiveFiles);
    installation->SetProgramRunner(&runner);
    installation->SetSilent(silent);
    return installation->Run(dirName, false);
  }

  // For root_ + "\\windows\\system32\\helper.exe" this gives "\\windows\\system32\\helper.exe".
  std::vector<std::string> Programs() const {
    std::vector<std::string> names;
    for (const auto& start : runner.starts) names.push_back(start.request.program.substr(root_.size()));
    return names;
  }

  // Splits the log at CRLF and keeps whole lines that begin with the prefix; a last line without
  // CRLF is not returned.
  std::vector<std::string> LogLines(const char* prefix) {
    const std::string bytes = ReadAll(dirName + "\\" + kInstallLogName);
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end; (end = bytes.find("\r\n", from)) != std::string::npos; from = end + 2)
      if (bytes.compare(from, std::strlen(prefix), prefix) == 0) lines.push_back(bytes.substr(from, end - from));
    return lines;
  }

  std::string root_, archive_, dirName;
  std::unique_ptr<TFakeInstallSystem> system;
  TSetupControl setup;
  TFakeInstallView view;
  TStringList archiveFiles;
  TFakeRunner runner;
  std::unique_ptr<TInstallation> installation;
};

// The runtime entry keeps every default: it waits, is shown, is started directly and runs as the
// installing user, with no working folder.
TEST_F(InstallationRunTest, ProgramsRunInTheirOrderOnceTheProductIsInPlace) {
  AddRun("[Run]\n"
         "Filename: {app}\\redist\\vc_redist.x64.exe; Parameters: \"/install /quiet\"; StatusMsg: \"Installing the runtime...\"\n"
         "Filename: {sys}\\helper.exe; WorkingDir: {app}\\redist; Flags: runhidden nowait\n"
         "Filename: {app}\\zorbit.exe; Parameters: --first-run; Flags: skipifsilent\n");
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  EXPECT_EQ(Programs(), (std::vector<std::string>{"\\Program Files\\Zorbit\\redist\\vc_redist.x64.exe",
                                                  "\\windows\\system32\\helper.exe", "\\Program Files\\Zorbit\\zorbit.exe"}));
  for (const auto& start : runner.starts) {
    EXPECT_TRUE(start.productInPlace) << start.request.program;
    EXPECT_FALSE(start.logCompleted) << start.request.program;
  }
  const TRunRequest& first = runner.starts[0].request;
  EXPECT_EQ(first.parameters, "/install /quiet");
  EXPECT_TRUE(first.wait && !first.hidden && !first.shellExec && !first.asOriginalUser);
  EXPECT_EQ(first.workingDir, "");
  const TRunRequest& second = runner.starts[1].request;
  EXPECT_TRUE(!second.wait && second.hidden);
  EXPECT_EQ(second.workingDir, dirName + "\\redist");
  EXPECT_EQ(runner.starts[2].request.parameters, "--first-run");
  EXPECT_NE(std::find(view.events.begin(), view.events.end(), "status Installing the runtime..."), view.events.end());
  EXPECT_NE(std::find(view.events.begin(), view.events.end(), "status Running zorbit.exe..."), view.events.end());
  EXPECT_FALSE(installation->RestartNeeded());
}

// a is skipped because the DLL exists, c because the key exists, d because the value exists, g
// because extra is unchecked, i because the run is not quiet, and j because postinstall waits; b,
// e, f and h run.
TEST_F(InstallationRunTest, ConditionsSkipAProgram) {
  std::ofstream(HostPath(root_ + "\\windows\\system32\\vcruntime140.dll")) << "present";
  AddRun("[Run]\n"
         "Filename: {app}\\a.exe; OnlyIfFileMissing: {sys}\\vcruntime140.dll\n"
         "Filename: {app}\\b.exe; OnlyIfFileMissing: {sys}\\vcruntime999.dll\n"
         "Filename: {app}\\c.exe; OnlyIfMissing: HKLM\\Software\\Present\n"
         "Filename: {app}\\d.exe; OnlyIfMissing: HKLM\\Software\\Present|Installed\n"
         "Filename: {app}\\e.exe; OnlyIfMissing: HKLM\\Software\\Present|Other\n"
         "Filename: {app}\\f.exe; OnlyIfMissing: HKA\\Software\\Absent\n"
         "Filename: {app}\\g.exe; Tasks: extra\n"
         "Filename: {app}\\h.exe; Tasks: extra or runtime\n"
         "Filename: {app}\\i.exe; Flags: skipifnotsilent\n"
         "Filename: {app}\\j.exe; Description: Later; Flags: postinstall\n");
  // Index 1 is the extra task.
  setup.Sections.Tasks[1].Unchecked = true;
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  std::vector<std::string> names;
  // The last five characters are the file name, such as "b.exe".
  for (const std::string& program : Programs()) names.push_back(program.substr(program.size() - 5));
  EXPECT_EQ(names, (std::vector<std::string>{"b.exe", "e.exe", "f.exe", "h.exe"}));

  runner.starts.clear();
  ASSERT_EQ(Install(true), TInstallOutcome::Installed);  // quiet: skipifnotsilent runs
  // The same four programs, with i.exe added at the end.
  EXPECT_EQ(runner.starts.size(), 5u);
  EXPECT_TRUE(runner.starts.back().request.program.ends_with("i.exe"));
}

// The starts are not cleared between codes, and each pass adds two, so an odd count would mean a
// program after the restart code was skipped.
TEST_F(InstallationRunTest, RestartCodesFinishTheInstallationWithARestart) {
  for (uint32_t code : {3010u, 1641u}) {
    AddRun("[Run]\nFilename: {app}\\redist\\vc_redist.x64.exe\nFilename: {app}\\zorbit.exe\n");
    runner.codes = {{"vc_redist.x64.exe", code}};
    ASSERT_EQ(Install(true), TInstallOutcome::Installed) << code;
    EXPECT_TRUE(installation->RestartNeeded()) << code;
    EXPECT_EQ(runner.starts.size() % 2, 0u);  // the programs after it run too
    // Each installation rewrites the log, so there is exactly one completion line even though the
    // restart code came before it.
    EXPECT_EQ(LogLines(kCompletedPrefix).size(), 1u);
  }
}

// Exit code 5 from a waited program fails the run, and the message adds that the installation
// failed.
TEST_F(InstallationRunTest, AFailingProgramTakesTheInstallationBack) {
  const std::string before = system->State(root_);
  AddRun("[Run]\nFilename: {app}\\redist\\vc_redist.x64.exe\nFilename: {app}\\zorbit.exe\n");
  runner.codes = {{"vc_redist.x64.exe", 5}};
  try {
    Install(true);
    ADD_FAILURE() << "installed";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()), "The program " + dirName + "\\redist\\vc_redist.x64.exe ended with exit code 5: "
                                          "the installation failed");
  }
  // The failure stops the list, so zorbit.exe is never started.
  EXPECT_EQ(runner.starts.size(), 1u);  // none after it
  EXPECT_TRUE(installation->RollbackLeft().empty());
  EXPECT_EQ(system->State(root_), before);

  runner.starts.clear();
  // The runtime now ends with 0, so the failure comes from the refused start of the second
  // program.
  runner.refused = {"zorbit.exe"};
  runner.codes.clear();
  try {
    Install(true);
    ADD_FAILURE() << "installed";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()), "Setup could not run " + dirName +
                                             "\\zorbit.exe: The system cannot find the file specified");
  }
  EXPECT_EQ(system->State(root_), before);
}

// The 1603 is ignored by its flag. The fake never reports the 5, because zorbit.exe is not waited
// for.
TEST_F(InstallationRunTest, IgnoredAndUnwaitedCodesDoNotFail) {
  AddRun("[Run]\nFilename: {app}\\redist\\vc_redist.x64.exe; Flags: ignoreexitcode\nFilename: {app}\\zorbit.exe; Flags: nowait\n");
  runner.codes = {{"vc_redist.x64.exe", 1603}, {"zorbit.exe", 5}};
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  EXPECT_EQ(runner.starts.size(), 2u);
  EXPECT_FALSE(installation->RestartNeeded());
}

TEST_F(InstallationRunTest, CancelWhileAProgramRunsTakesItBack) {
  const std::string before = system->State(root_);
  AddRun("[Run]\nFilename: {app}\\redist\\vc_redist.x64.exe\nFilename: {app}\\zorbit.exe\n");
  // The cancel is set during the first start, so the installation sees it when that program
  // returns.
  runner.productInPlace = [this] {
    view.cancelled = true;  // the user confirmed Cancel while the first program ran
    return true;
  };
  // A confirmed cancel returns Cancelled instead of throwing, and the second program is not
  // started.
  EXPECT_EQ(Install(), TInstallOutcome::Cancelled);
  EXPECT_EQ(runner.starts.size(), 1u);
  EXPECT_EQ(system->State(root_), before);
}

TEST_F(InstallationRunTest, PostInstallProgramsAfterTheInstallation) {
  AddRun("[Run]\n"
         "Filename: {app}\\zorbit.exe; Parameters: --welcome; Description: Launch; Flags: postinstall nowait runasoriginaluser\n"
         "Filename: {app}\\redist\\vc_redist.x64.exe; Description: Repair; Flags: postinstall unchecked\n"
         "Filename: {app}\\x.exe; Description: Extra; Flags: postinstall; Tasks: extra\n"
         "Filename: https://zorbit.example; Description: Web; Flags: postinstall shellexec skipifsilent\n");
  setup.Sections.Tasks[1].Unchecked = true;
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  EXPECT_TRUE(runner.starts.empty());  // none inside the installation
  // Index 2 is dropped because its task is unchecked. The unchecked index 1 is still offered, and
  // index 3 is kept because the run is not quiet.
  EXPECT_EQ(installation->PostInstallPrograms(), (std::vector<size_t>{0, 1, 3}));

  runner.codes = {{"vc_redist.x64.exe", 3010}};
  // An empty list means no failures. The 3010 from the repair program sets the restart need here
  // too, outside the installation.
  EXPECT_TRUE(installation->RunPostInstall({0, 1, 3}).empty());
  ASSERT_EQ(runner.starts.size(), 3u);
  EXPECT_EQ(runner.starts[0].request.parameters, "--welcome");
  EXPECT_TRUE(runner.starts[0].request.asOriginalUser && !runner.starts[0].request.wait);
  EXPECT_TRUE(runner.starts[2].request.shellExec);
  EXPECT_EQ(runner.starts[2].request.program, "https://zorbit.example");
  EXPECT_TRUE(installation->RestartNeeded());

  runner.codes = {{"vc_redist.x64.exe", 2}};
  runner.refused = {"zorbit.exe"};
  // Failures after the installation come back as messages in entry order, without the
  // "installation failed" ending, and nothing is taken back.
  EXPECT_EQ(installation->RunPostInstall({0, 1}),
            (std::vector<std::string>{"Setup could not run " + dirName + "\\zorbit.exe: The system cannot find the file specified",
                                      "The program " + dirName + "\\redist\\vc_redist.x64.exe ended with exit code 2"}));
  EXPECT_TRUE(fs::exists(HostPath(dirName + "\\zorbit.exe")));  // the installation stays

  ASSERT_EQ(Install(true), TInstallOutcome::Installed);
  // In a quiet run the skipifsilent web entry is left out.
  EXPECT_EQ(installation->PostInstallPrograms(), (std::vector<size_t>{0, 1}));
}

// Each line reads "UninstallRun: " followed by flag letters, program, working folder and
// parameters, separated by "|". A "|" inside the parameters is kept as is, in the last field.
TEST_F(InstallationRunTest, UninstallProgramsAreLoggedForTheUninstaller) {
  AddRun("[UninstallRun]\n"
         "Filename: {app}\\zorbit.exe; Parameters: \"--remove-caches --all|none\"; Flags: runhidden\n"
         "Filename: {sys}\\sc.exe; Parameters: \"delete Zorbit\"; WorkingDir: {sys}; Flags: nowait; Tasks: runtime\n"
         "Filename: {app}\\zorbit.exe; Flags: ignoreexitcode runhidden; Tasks: extra\n"
         "Filename: {app}\\zorbit.exe; Flags: ignoreexitcode\n");
  setup.Sections.Tasks[1].Unchecked = true;
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  EXPECT_TRUE(runner.starts.empty());
  EXPECT_EQ(LogLines(kUninstallRunPrefix),
            (std::vector<std::string>{
                "UninstallRun: H|" + dirName + "\\zorbit.exe||--remove-caches --all|none",
                "UninstallRun: N|" + root_ + "\\windows\\system32\\sc.exe|" + root_ + "\\windows\\system32|delete Zorbit",
                "UninstallRun: I|" + dirName + "\\zorbit.exe||",
            }));
}

}  // namespace
}  // namespace wendrix
