#include "app/quiet_install.h"

#include <windows.h>

#include <exception>
#include <string>

#include "app/console.h"
#include "app/core/default_destination.h"
#include "app/core/installation.h"
#include "app/core/setup_command_line.h"
#include "app/core/setup_log.h"
#include "app/core/setup_tasks.h"
#include "app/destination_machine.h"
#include "app/downgrade_check.h"
#include "app/install_system.h"
#include "app/main_form.h"
#include "app/scope_elevation.h"
#include "app/setup_resource.h"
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

std::string TheWindowsDir() {
  wchar_t windowsDir[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(windowsDir, MAX_PATH);
  return win::Utf8(std::wstring_view(windowsDir, length < MAX_PATH ? length : 0)) + "\\";
}

}  // namespace

int RunQuietInstall(const TSetupCommandLine& commandLine) {
  try {
    TSetupControl setup = ReadSetupResource();
    ApplyScope(setup, commandLine.scope);
    const std::string destination = commandLine.destination ? *commandLine.destination : SetupDestination(setup);
    TStringList archiveFiles;
    TQuietView view;
    TWindowsInstallSystem system;
    // A task the product does not have is a mistake in the command line, told before anything
    // else happens.
    try {
      std::vector<bool> check;
      ApplyTaskSwitch(setup.Sections.Tasks, commandLine.tasks, check);
    } catch (const ESetupCommandLineError& error) {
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
      ConsoleLine(check.refusal);
      return commandLine.destination ? kQuietExitBadCommandLine : kQuietExitFailed;
    }
    // The earlier installation's choices there, changed by /TASKS=.
    std::vector<bool> tasks = installation.DefaultTasks(check.folder);
    ApplyTaskSwitch(setup.Sections.Tasks, commandLine.tasks, tasks);
    installation.SetTaskChoice(tasks);
    try {
      return installation.Run(check.folder, commandLine.backup) == TInstallOutcome::Installed ? kQuietExitInstalled
                                                                                              : kQuietExitFailed;
    } catch (const std::exception& error) {
      ConsoleLine(error.what());
      ConsoleLine(installation.RollbackNote());
      return kQuietExitFailed;
    }
  } catch (const std::exception& error) {
    ConsoleLine(error.what());
    return kQuietExitFailed;
  }
}

}  // namespace wendrix
