#include "app/quiet_install.h"

#include <windows.h>

#include <exception>
#include <optional>
#include <string>

#include "app/console.h"
#include "app/copy_form.h"
#include "app/core/default_destination.h"
#include "app/core/installation.h"
#include "app/core/setup_log.h"
#include "app/core/setup_command_line.h"
#include "app/core/setup_log.h"
#include "app/core/setup_tasks.h"
#include "app/destination_machine.h"
#include "app/downgrade_check.h"
#include "app/install_system.h"
#include "app/main_form.h"
#include "app/program_closer.h"
#include "app/scope_elevation.h"
#include "app/setup_resource.h"
#include "win32/application.h"
#include "win32/run_program.h"
#include "win32/wide_text.h"

namespace wendrix {
namespace {

// Nothing to show; every question gets the configured answer.
class TQuietView final : public TInstallView {
 public:
  void ShowCopyDialog() override {}
  void HideCopyDialog() override {}
  void SetStatus(const std::string&) override {}
  void SetFileName(const std::string&) override {}
  void SetProgress(int32_t) override {}
  void ProcessMessages() override {}
  // The one question left is whether to make the configured shortcuts.
  TConfirmAnswer Confirm(const std::string&) override { return TConfirmAnswer::Yes; }
  bool CancelRequested() const override { return false; }
  // Nobody to close the program: the installation is taken back, the file named.
  bool RetryFileInUse(const std::string&) override { return false; }
};

// /SILENT: the copy dialog, with its Cancel unless /NOCANCEL. No question is asked; a file in
// use asks Retry or Cancel unless /SUPPRESSMSGBOXES answers Cancel, the box's safe default.
class TSilentView final : public TInstallView {
 public:
  TSilentView(TfrmCopy& copy, bool suppressMessageBoxes) : copy_(copy), suppress_(suppressMessageBoxes) {}
  void ShowCopyDialog() override { copy_.ShowCopyDialog(); }
  void HideCopyDialog() override { copy_.HideCopyDialog(); }
  void SetStatus(const std::string& text) override { copy_.SetStatus(text); }
  void SetFileName(const std::string& name) override { copy_.SetFileName(name); }
  void SetProgress(int32_t percent) override { copy_.SetProgress(percent); }
  void ProcessMessages() override { copy_.ProcessMessages(); }
  TConfirmAnswer Confirm(const std::string&) override { return TConfirmAnswer::Yes; }
  bool CancelRequested() const override { return copy_.CancelRequested(); }
  bool RetryFileInUse(const std::string& message) override { return !suppress_ && copy_.RetryFileInUse(message); }

 private:
  TfrmCopy& copy_;
  bool suppress_;
};

std::string TheWindowsDir() {
  wchar_t windowsDir[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(windowsDir, MAX_PATH);
  return win::Utf8(std::wstring_view(windowsDir, length < MAX_PATH ? length : 0)) + "\\";
}

// /POSTINSTALL: the finish page's programs that would be checked. The product is installed
// whatever they do; a failure is told.
void RunCheckedPostInstall(const TSetupControl& setup, TInstallation& installation) {
  std::vector<size_t> chosen;
  for (size_t index : installation.PostInstallPrograms())
    if (!setup.Sections.Run[index].Unchecked) chosen.push_back(index);
  for (const std::string& failure : installation.RunPostInstall(chosen)) ConsoleLine(failure);
}

int RunQuietly(const TSetupCommandLine& commandLine, TfrmCopy* copyDialog) {
  // What ends the setup goes to the console, and with the copy dialog up also into a box unless
  // /SUPPRESSMSGBOXES.
  auto tell = [&](const std::string& text, const std::string& note = {}) {
    ConsoleLine(text);
    if (!note.empty()) ConsoleLine(note);
    if (copyDialog && !commandLine.suppressMessageBoxes)
      MessageBoxW(nullptr, win::Wide(note.empty() ? text : text + "\n\n" + note).c_str(), L"Setup",
                  MB_OK | MB_ICONERROR);
  };
  try {
    TSetupControl setup = ReadSetupResource();
    ApplyScope(setup, commandLine.scope);
    const std::string destination = commandLine.destination ? *commandLine.destination : SetupDestination(setup);
    TStringList archiveFiles;
    TQuietView quietView;
    std::optional<TSilentView> silentView;
    if (copyDialog) silentView.emplace(*copyDialog, commandLine.suppressMessageBoxes);
    TInstallView& view = silentView ? static_cast<TInstallView&>(*silentView) : quietView;
    TWindowsInstallSystem system;
    // A task the product does not have is a mistake in the command line, told before anything
    // else happens.
    try {
      std::vector<bool> check;
      ApplyTaskSwitch(setup.Sections.Tasks, commandLine.tasks, check);
    } catch (const ESetupCommandLineError& error) {
      SetupLog(std::string("Bad command line: ") + error.what());
      ConsoleLine(error.what());
      ConsoleLine(kSetupUsage);
      return kQuietExitBadCommandLine;
    }
    if (const std::optional<int> refused = QuietDowngradeRefusal(setup)) return *refused;
    if (!setup.LicenseFile.empty()) SetupLog("License agreement: accepted by the quiet install");
    TInstallation installation(setup, TheWindowsDir(), view, system, archiveFiles);
    // A broken download is told as such, before the archive is read for anything else.
    installation.CheckPayload();
    // Checked before anything is made. A folder holding other files is taken all the same:
    // scripts rely on that, and the uninstaller removes only what the log names.
    const TDestinationCheck check =
        CheckDestination(destination, TWindowsDestinationMachine(installation.Scope()), installation.DestinationNeeds());
    if (!check.Accepted()) {
      SetupLog("Destination refused: " + check.refusal);
      tell(check.refusal);
      return commandLine.destination ? kQuietExitBadCommandLine : kQuietExitFailed;
    }
    // The earlier installation's choices there, changed by /TASKS=.
    std::vector<bool> tasks = installation.DefaultTasks(check.folder);
    ApplyTaskSwitch(setup.Sections.Tasks, commandLine.tasks, tasks);
    installation.SetTaskChoice(tasks);
    // Running copies are closed first and started again whatever the outcome: they ran before.
    const std::vector<TRunningProgram> closed =
        CloseRunningCopies(check.folder, PlanClosing(commandLine, setup.RestartApplications, std::nullopt),
                           CloseTimeoutSeconds(setup.CloseApplicationsTimeout).value_or(kDefaultCloseTimeoutSeconds));
    win::TWindowsProgramRunner runner;
    installation.SetProgramRunner(&runner);
    installation.SetSilent(true);
    int exitCode = kQuietExitFailed;
    try {
      // Cancelled in the /SILENT copy dialog: 2.
      if (installation.Run(check.folder, commandLine.backup) == TInstallOutcome::Installed) {
        if (commandLine.runPostInstall) RunCheckedPostInstall(setup, installation);
        exitCode = InstalledExitCode(installation.RestartNeeded());
      } else {
        exitCode = kQuietExitBadCommandLine;
      }
    } catch (const std::exception& error) {
      tell(error.what(), installation.RollbackNote());
    }
    // Quiet, the machine is never restarted: 3010 tells the caller a restart finishes the job.
    StartProgramsAgain(closed);
    return exitCode;
  } catch (const std::exception& error) {
    SetupLog(std::string("Failed: ") + error.what());
    tell(error.what());
    return kQuietExitFailed;
  }
}

}  // namespace

int RunQuietInstall(const TSetupCommandLine& commandLine) {
  if (!commandLine.showProgress) return RunQuietly(commandLine, nullptr);
  win::TApplication& application = win::Application();
  application.Initialize();
  application.SetTitle("Setup");
  TfrmCopy& copy = application.CreateForm<TfrmCopy>();
  copy.btnCancel->SetEnabled(!commandLine.noCancel);
  const int result = RunQuietly(commandLine, &copy);
  application.DestroyForms();
  return result;
}

}  // namespace wendrix
