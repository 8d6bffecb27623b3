// The install log's [UninstallRun] lines: read with their fields, confined to the destination
// and the system folder (any other program refuses the whole log), and run in their order
// before anything is removed, the first failure stopping the removal.
#include <gtest/gtest.h>

#include <string>

#include "unwend/core/log_places.h"
#include "unwend/core/uninstall_programs.h"

namespace wendrix::unwend {
namespace {

// The log sits in the destination. A program under C:\Program Files\Zorbit passes, while a sibling
// folder or the destination folder itself is refused.
const char kLog[] = "C:\\Program Files\\Zorbit\\install.log";

// Of these folders only system may also hold programs; a program under windows outside system32 is
// refused.
TShellFolders Folders() {
  TShellFolders folders;
  folders.programs = "C:\\users\\me\\Start Menu\\Programs";
  folders.appData = "C:\\users\\me\\AppData\\Roaming";
  folders.commonAppData = "C:\\ProgramData";
  folders.programFiles = "C:\\Program Files";
  folders.windows = "C:\\windows";
  folders.system = "C:\\windows\\system32";
  return folders;
}

TInstallLog Read(const std::string& lines) {
  return ReadConfinedLog("*** Install started: today\r\nAppName: Zorbit\r\nCopy: C:\\Program Files\\Zorbit\\zorbit.exe\r\n" +
                             lines + "*** Install Completed: today\r\n",
                         InstallPlaces(kLog, Folders()));
}

TEST(UninstallRunLines, ReadWithTheirFields) {
  const TInstallLog log = Read(
      "UninstallRun: H|C:\\Program Files\\Zorbit\\zorbit.exe||--remove-caches --all|none\r\n"
      "UninstallRun: NHI|C:\\windows\\system32\\sc.exe|C:\\windows\\system32|delete Zorbit\r\n"
      "UninstallRun: |C:\\Program Files\\Zorbit\\bin\\z.exe|C:\\Program Files\\Zorbit|\r\n");
  ASSERT_TRUE(log.Usable()) << DescribeProblems(log);
  ASSERT_EQ(log.runs.size(), 3u);
  EXPECT_EQ(log.runs[0].program, "C:\\Program Files\\Zorbit\\zorbit.exe");
  EXPECT_EQ(log.runs[0].workingDir, "");
  EXPECT_EQ(log.runs[0].parameters, "--remove-caches --all|none");
  EXPECT_TRUE(log.runs[0].hidden && !log.runs[0].noWait && !log.runs[0].ignoreExitCode);
  EXPECT_TRUE(log.runs[1].hidden && log.runs[1].noWait && log.runs[1].ignoreExitCode);
  EXPECT_EQ(log.runs[1].workingDir, "C:\\windows\\system32");
  EXPECT_FALSE(log.runs[2].hidden || log.runs[2].noWait || log.runs[2].ignoreExitCode);
}

// A log that names any other program is not the installation's: nothing of it is used.
TEST(UninstallRunLines, ForeignProgramsRefuseTheLog) {
  const struct {
    const char* line;
    const char* reason;
  } cases[] = {
      {"UninstallRun: |C:\\Other\\evil.exe||", "a program outside the destination and the system folder"},
      {"UninstallRun: |C:\\windows\\evil.exe||", "a program outside the destination and the system folder"},
      {"UninstallRun: |C:\\Program Files\\Other\\x.exe||", "a program outside the destination and the system folder"},
      {"UninstallRun: |C:\\Program Files\\Zorbit||", "a program outside the destination and the system folder"},
      {"UninstallRun: |C:\\Program Files\\Zorbit\\..\\Other\\x.exe||", "the program: "},
      {"UninstallRun: |\\\\server\\share\\x.exe||", "the program: "},
      {"UninstallRun: |zorbit.exe||", "the program: "},
      {"UninstallRun: |C:\\Program Files\\Zorbit\\nul||", "a program outside the destination"},
      {"UninstallRun: |C:\\Program Files\\Zorbit\\z.exe|C:\\Other|", "a working folder outside"},
      {"UninstallRun: |C:\\Program Files\\Zorbit\\z.exe|relative|", "the working folder: "},
      {"UninstallRun: X|C:\\Program Files\\Zorbit\\z.exe||", "FLAGS holds letters other than N, H and I"},
      {"UninstallRun: HH|C:\\Program Files\\Zorbit\\z.exe||", "FLAGS holds letters other than N, H and I, or one twice"},
      {"UninstallRun: H|C:\\Program Files\\Zorbit\\z.exe", "not FLAGS|PROGRAM|WORKINGDIR|PARAMETERS"},
      {"UninstallRun: H|C:\\Program Files\\Zorbit\\z.exe||a\tb", "holds a control character"},
  };
  for (const auto& c : cases) {
    const TInstallLog log = Read(std::string(c.line) + "\r\n");
    const std::vector<TLogLine> problems = log.Problems();
    ASSERT_EQ(problems.size(), 1u) << c.line;
    EXPECT_EQ(problems[0].number, 4) << c.line;
    EXPECT_EQ(problems[0].reason.rfind(c.reason, 0), 0u) << c.line << "\n  said: " << problems[0].reason;
  }
  // Without a known system folder no program of it runs.
  TShellFolders noSystem = Folders();
  noSystem.system.clear();
  EXPECT_FALSE(ReadConfinedLog("*** Install started: today\r\nAppName: Zorbit\r\nUninstallRun: |C:\\windows\\system32\\sc.exe||\r\n",
                               InstallPlaces(kLog, noSystem))
                   .Usable());
}

// The fake records each request and returns a result by call order. It ignores the function
// argument.
class TFakeRunner final : public TProgramRunner {
 public:
  std::vector<TRunRequest> requests;
  std::vector<TRunResult> results;  // in order; missing ones: started, code 0
  TRunResult Run(const TRunRequest& request, const std::function<void()>&) override {
    requests.push_back(request);
    // After the push, requests.size() is the call number counted from 1. With two results, the
    // third call gets {true, {}, 0}.
    return requests.size() <= results.size() ? results[requests.size() - 1] : TRunResult{true, {}, 0};
  }
};

std::vector<TLoggedRun> Runs() {
  // The flags are noWait, hidden and ignoreExitCode, in that order. So a.exe is hidden and waited
  // for, b.exe ignores its exit code, and c.exe is not waited for.
  return {{"C:\\P\\a.exe", "", "--caches", false, true, false},
          {"C:\\P\\b.exe", "C:\\P", "", false, false, true},
          {"C:\\P\\c.exe", "", "", true, false, false},
          {"C:\\P\\d.exe", "", "", false, false, false}};
}

TEST(UninstallPrograms, RunInTheirOrderWithTheirFlags) {
  TFakeRunner runner;
  // b.exe's code 5 is not a failure because b ignores its exit code. d.exe's 3010 sets
  // restartNeeded and still leaves failure empty. c.exe gets a "Started" line with no exit code
  // because it is not waited for.
  runner.results = {{true, {}, 0}, {true, {}, 5}, {true, {}, 0}, {true, {}, 3010}};
  const TUninstallRunOutcome outcome = RunUninstallPrograms(Runs(), runner);
  EXPECT_EQ(outcome.failure, "");
  EXPECT_TRUE(outcome.restartNeeded);
  ASSERT_EQ(runner.requests.size(), 4u);
  EXPECT_EQ(runner.requests[0].program, "C:\\P\\a.exe");
  EXPECT_EQ(runner.requests[0].parameters, "--caches");
  EXPECT_TRUE(runner.requests[0].hidden && runner.requests[0].wait);
  EXPECT_EQ(runner.requests[1].workingDir, "C:\\P");
  EXPECT_FALSE(runner.requests[2].wait);
  EXPECT_FALSE(runner.requests[0].shellExec || runner.requests[0].asOriginalUser);
  EXPECT_EQ(outcome.lines, (std::vector<std::string>{"Ran C:\\P\\a.exe: exit code 0", "Ran C:\\P\\b.exe: exit code 5",
                                                     "Started C:\\P\\c.exe", "Ran C:\\P\\d.exe: exit code 3010"}));
}

TEST(UninstallPrograms, TheFirstFailureStopsTheRemoval) {
  TFakeRunner failing;
  // a.exe's exit code 1 stops the run after one request.
  failing.results = {{true, {}, 1}};
  EXPECT_EQ(RunUninstallPrograms(Runs(), failing).failure,
            "The program C:\\P\\a.exe ended with exit code 1; nothing was removed.");
  EXPECT_EQ(failing.requests.size(), 1u);

  TFakeRunner missing;
  // A program the runner could not start stops the run even though it would not have been waited
  // for. The runner's error text goes into the failure.
  missing.results = {{true, {}, 0}, {true, {}, 0}, {false, "The system cannot find the file specified", 0}};
  EXPECT_EQ(RunUninstallPrograms(Runs(), missing).failure,
            "The uninstaller could not run C:\\P\\c.exe: The system cannot find the file specified; nothing was removed.");
  EXPECT_EQ(missing.requests.size(), 3u);

  TFakeRunner none;
  // An empty list makes no request and reports no failure.
  EXPECT_EQ(RunUninstallPrograms({}, none).failure, "");
  EXPECT_TRUE(none.requests.empty());
}

}  // namespace
}  // namespace wendrix::unwend
