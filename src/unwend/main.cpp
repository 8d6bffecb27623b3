// Program entry of the uninstaller: "unwend.exe [/S] [/LOG[=FILE]] [/LANG=CODE] <install log>".
// It speaks the language /LANG= names, else the install log's, else the user's. Reads the log,
// asks, then removes what it names with a window of progress; with /S it asks nothing, shows
// nothing and tells by its exit code: 0 everything removed, 1 something left, 2 bad command line
// or log, 3010 removed, with files in use that go at the next restart. The product's programs
// still running are asked to close first. /LOG writes what it did into "Uninstall Log
// YYYY-MM-DD #NNN.txt" in the temporary folder, or into the file named.
#include <windows.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "unwend/console.h"
#include "unwend/core/command_line.h"
#include "unwend/core/install_log.h"
#include "unwend/core/log_places.h"
#include "unwend/core/removal_log_lines.h"
#include "unwend/core/removal.h"
#include "unwend/core/removal_texts.h"
#include "unwend/core/uninstall_programs.h"
#include "unwend/core/uninstall_texts.h"
#include "unwend/log_file.h"
#include "unwend/program_closing.h"
#include "unwend/self_removal.h"
#include "unwend/uninstall_language.h"
#include "unwend/uninstall_form.h"
#include "unwend/windows_system.h"
#include "win32/application.h"
#include "win32/command_line.h"
#include "win32/elevation.h"
#include "win32/message_dlg.h"
#include "win32/registry.h"
#include "win32/run_log_file.h"
#include "win32/wide_text.h"
#include "win32/run_program.h"

namespace wendrix::unwend {
namespace {

constexpr int kExitRemoved = 0;
constexpr int kExitLeftovers = 1;
constexpr int kExitBadStart = 2;
constexpr int kExitRestartNeeded = 3010;

int ExitCode(const TRemovalReport& report) {
  if (!report.Complete()) return kExitLeftovers;
  return report.RestartNeeded() ? kExitRestartNeeded : kExitRemoved;
}

// The administrator's log (/LOG), open from the moment this process is the one that removes.
std::unique_ptr<win::TRunLogFile> runLog;

void RunLog(const std::string& line) {
  if (runLog) runLog->Line(line);
}

void RunLogLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) RunLog(line);
}

// Opens the log when /LOG asks for one and writes its header; the reason when none can be made.
std::string OpenRunLog(const TCommandLine& line) {
  if (!line.runLog || runLog) return {};
  std::string error;
  runLog = win::TRunLogFile::Open(*line.runLog, "Uninstall Log", error);
  if (!runLog) return error;
  wchar_t program[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  RunLogLines(UninstallLogHeader(TUninstallLogStart{
      .program = win::Utf8(std::wstring_view(program, length < MAX_PATH ? length : 0)),
      .arguments = win::CommandLineAfterProgram(),
      .windows = win::WindowsDescription(),
      .administrator = win::RunsAsAdministrator()}));
  return {};
}

class TUninstaller {
 public:
  TUninstaller(const TCommandLine& line, const std::string& arguments) : line_(line), arguments_(arguments) {}

  int Run() {
    if (!line_.quiet) win::Application().Initialize();
    if (!line_.error.empty()) return Refuse([this] { return ParseCommandLine(arguments_).error; });
    // The places are fixed before the log is read: a folder swapped for a link later is found.
    const TInstallPlaces places = InstallPlaces(line_.logPath, SystemShellFolders());
    system_.SetPlaces(places);
    std::string text;
    std::string error;
    if (!ReadLogFile(line_.logPath, text, error))
      return Refuse([&] { return UnreadableLogText(line_.logPath, error); });
    log_ = ReadConfinedLog(text, places);
    const TInstallLog& log = log_;
    if (!log.Usable()) return Refuse([&] { return UnusableLogText(line_.logPath, DescribeProblems(log)); });
    // The installation's language, unless the command line chose one.
    if (!line_.language && !log.language.empty()) SpeakLanguage(log.language);
    plan_ = PlanRemoval(log, line_.logPath, places.folders.programs,
                        log.perUser ? std::string() : places.folders.commonPrograms);
    // One user's installation is removed with that user's rights; the machine's needs more.
    // The raised copy writes the log.
    if (!log.perUser && !win::RunsAsAdministrator()) return RunRaised();
    if (const std::string logError = OpenRunLog(line_); !logError.empty()) return Refuse([&] { return logError; });
    RunLogLines(UninstallLogPlanLines(plan_));
    return line_.quiet ? RunQuiet() : RunWithWindow();
  }

 private:
  // `say` words the refusal: in English for the administrator's log, else in the language chosen.
  int Refuse(const std::function<std::string()>& say) {
    OpenRunLog(line_);
    if (runLog) RunLog(InEnglish(say));
    const std::string message = say();
    if (line_.quiet) ConsoleLine(message);
    else win::MessageDlg(message, win::TMsgDlgType::mtError, win::mbOK);
    return kExitBadStart;
  }

  int RunRaised() {
    const win::TElevatedRun run = win::RunElevatedAgain();
    if (run.started) return run.exitCode;
    OpenRunLog(line_);
    const auto say = [&] {
      return run.declined ? Text("UninstallNeedsAdmin", {plan_.appName})
                          : Text("UninstallNeedsAdminError", {plan_.appName, SystemErrorText(run.error)});
    };
    if (runLog) RunLog(InEnglish(say));
    const std::string message = say();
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
    for (const std::string& line : CloseProductPrograms(plan_)) ConsoleLine(line);
    if (!RunPrograms()) return kExitLeftovers;
    const auto moved = MoveOutOfDestination(plan_);
    TRemovalReport report = RunRemoval(plan_, system_);
    AddSelfRemoval(moved, report);
    ScheduleSelfRemoval(plan_, system_, report);
    RunLogLines(UninstallLogReportLines(report));
    for (const std::string& line : ReportLines(report)) ConsoleLine(line);
    return ExitCode(report);
  }

  int RunWithWindow() {
    std::vector<std::string> existing;
    for (const std::string& file : plan_.files)
      if (system_.FileExists(file)) existing.push_back(file);
    if (win::MessageDlg(ConfirmationText(plan_, existing), win::TMsgDlgType::mtConfirmation, win::mbYes | win::mbNo) !=
        win::mrYes) {
      RunLog("Cancelled by the user");
      return kExitLeftovers;
    }
    CloseProductPrograms(plan_);
    if (!RunPrograms()) return kExitLeftovers;
    const auto moved = MoveOutOfDestination(plan_);
    auto& form = win::Application().CreateForm<TfrmUninstall>(plan_, system_, [this, moved](TRemovalReport& report) {
      AddSelfRemoval(moved, report);
      ScheduleSelfRemoval(plan_, system_, report);
    });
    win::Application().Run();
    RunLogLines(UninstallLogReportLines(form.Report()));
    if (!form.Finished()) return kExitLeftovers;
    return ExitCode(form.Report());
  }

  const TCommandLine& line_;
  const std::string& arguments_;
  TWindowsSystem system_;
  TInstallLog log_;
  TRemovalPlan plan_;
};

}  // namespace
}  // namespace wendrix::unwend

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  using namespace wendrix::unwend;
  const std::string arguments = wendrix::win::CommandLineAfterProgram();
  const TCommandLine line = ParseCommandLine(arguments);
  SpeakLanguage(line.language);
  int code = 2;
  try {
    code = TUninstaller(line, arguments).Run();
  } catch (const std::exception& error) {
    RunLog(std::string("Failed: ") + error.what());
    if (line.quiet) ConsoleLine(error.what());
    else wendrix::win::Application().HandleException(error);
  }
  wendrix::win::Application().DestroyForms();
  RunLog(UninstallExitCodeLine(code));
  runLog.reset();
  return code;
}
