// Program entry of the uninstaller: "unwend.exe [/S] <install log>". Reads the log, asks, then
// removes what it names with a window of progress; with /S it asks nothing, shows nothing and
// tells by its exit code: 0 everything removed, 1 something left, 2 bad command line or log.
#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "unwend/console.h"
#include "unwend/core/command_line.h"
#include "unwend/core/install_log.h"
#include "unwend/core/log_places.h"
#include "unwend/core/removal.h"
#include "unwend/core/removal_texts.h"
#include "unwend/core/uninstall_programs.h"
#include "unwend/log_file.h"
#include "unwend/self_removal.h"
#include "unwend/uninstall_form.h"
#include "unwend/windows_system.h"
#include "win32/application.h"
#include "win32/command_line.h"
#include "win32/elevation.h"
#include "win32/message_dlg.h"
#include "win32/registry.h"
#include "win32/run_program.h"

namespace wendrix::unwend {
namespace {

constexpr int kExitRemoved = 0;
constexpr int kExitLeftovers = 1;
constexpr int kExitBadStart = 2;

class TUninstaller {
 public:
  explicit TUninstaller(const TCommandLine& line) : line_(line) {}

  int Run() {
    if (!line_.quiet) {
      win::Application().Initialize();
      win::Application().SetTitle(kAppTitle);
    }
    if (!line_.error.empty()) return Refuse(line_.error);
    // The places are fixed before the log is read: a folder swapped for a link later is found.
    const TInstallPlaces places = InstallPlaces(line_.logPath, SystemShellFolders());
    system_.SetPlaces(places);
    std::string text;
    std::string error;
    if (!ReadLogFile(line_.logPath, text, error)) return Refuse(UnreadableLogText(line_.logPath, error));
    log_ = ReadConfinedLog(text, places);
    const TInstallLog& log = log_;
    if (!log.Usable()) return Refuse(UnusableLogText(line_.logPath, DescribeProblems(log)));
    plan_ = PlanRemoval(log, line_.logPath, places.folders.programs,
                        log.perUser ? std::string() : places.folders.commonPrograms);
    // One user's installation is removed with that user's rights; the machine's needs more.
    if (!log.perUser && !win::RunsAsAdministrator()) return RunRaised();
    return line_.quiet ? RunQuiet() : RunWithWindow();
  }

 private:
  int Refuse(const std::string& message) {
    if (line_.quiet) ConsoleLine(message);
    else win::MessageDlg(message, win::TMsgDlgType::mtError, win::mbOK);
    return kExitBadStart;
  }

  int RunRaised() {
    const win::TElevatedRun run = win::RunElevatedAgain();
    if (run.started) return run.exitCode;
    const std::string message = "Removing " + plan_.appName + " needs administrator rights" +
                                (run.declined ? "." : ": " + SystemErrorText(run.error));
    if (line_.quiet) ConsoleLine(message);
    else win::MessageDlg(message, win::TMsgDlgType::mtError, win::mbOK);
    return kExitLeftovers;
  }

  // The log's [UninstallRun] programs, before anything is removed; false (told) when one failed.
  bool RunPrograms() {
    if (log_.runs.empty()) return true;
    win::TWindowsProgramRunner runner;
    const TUninstallRunOutcome outcome = RunUninstallPrograms(log_.runs, runner);
    if (line_.quiet)
      for (const std::string& line : outcome.lines) ConsoleLine(line);
    if (outcome.failure.empty()) return true;
    if (line_.quiet) ConsoleLine(outcome.failure);
    else win::MessageDlg(outcome.failure, win::TMsgDlgType::mtError, win::mbOK);
    return false;
  }

  int RunQuiet() {
    if (!RunPrograms()) return kExitLeftovers;
    const auto moved = MoveOutOfDestination(plan_);
    TRemovalReport report = RunRemoval(plan_, system_);
    AddSelfRemoval(moved, report);
    ScheduleSelfRemoval(plan_, system_, report);
    for (const std::string& line : ReportLines(report)) ConsoleLine(line);
    return report.Complete() ? kExitRemoved : kExitLeftovers;
  }

  int RunWithWindow() {
    std::vector<std::string> existing;
    for (const std::string& file : plan_.files)
      if (system_.FileExists(file)) existing.push_back(file);
    if (win::MessageDlg(ConfirmationText(plan_, existing), win::TMsgDlgType::mtConfirmation, win::mbYes | win::mbNo) !=
        win::mrYes)
      return kExitLeftovers;
    if (!RunPrograms()) return kExitLeftovers;
    const auto moved = MoveOutOfDestination(plan_);
    auto& form = win::Application().CreateForm<TfrmUninstall>(plan_, system_, [this, moved](TRemovalReport& report) {
      AddSelfRemoval(moved, report);
      ScheduleSelfRemoval(plan_, system_, report);
    });
    win::Application().Run();
    if (!form.Finished()) return kExitLeftovers;
    return form.Report().Complete() ? kExitRemoved : kExitLeftovers;
  }

  const TCommandLine& line_;
  TWindowsSystem system_;
  TInstallLog log_;
  TRemovalPlan plan_;
};

}  // namespace
}  // namespace wendrix::unwend

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  using namespace wendrix::unwend;
  const TCommandLine line = ParseCommandLine(wendrix::win::CommandLineAfterProgram());
  int code = 2;
  try {
    code = TUninstaller(line).Run();
  } catch (const std::exception& error) {
    if (line.quiet) ConsoleLine(error.what());
    else wendrix::win::Application().HandleException(error);
  }
  wendrix::win::Application().DestroyForms();
  return code;
}
