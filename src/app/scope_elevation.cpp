/*
 * Decides the install scope and, when it needs administrator rights this process lacks, runs the
 * setup again raised. RunRaisedWhenNeeded reads the configuration itself and returns an exit code
 * only when this copy should stop.
 */
#include "app/scope_elevation.h"

#include <windows.h>

#include <exception>
#include <string>

#include "app/console.h"
#include "app/core/install_scope.h"
#include "app/setup_resource.h"
#include "compress/io/file_system.h"
#include "win32/elevation.h"
#include "win32/wide_text.h"

namespace wendrix {

TScopeSwitch CommandLineScope = TScopeSwitch::None;

void ApplyScope(TSetupControl& setup, TScopeSwitch commandLine) {
  // The resolved scope goes back into setup.Scope as its string form, so later readers of the
  // configuration see the switch's choice.
  setup.Scope = ResolveScope(setup.Scope, commandLine) == TInstallScope::User ? kScopeUser : kScopeMachine;
}

std::optional<int> RunRaisedWhenNeeded(const TSetupCommandLine& commandLine) {
  TSetupControl setup;
  try {
    setup = ReadSetupResource();
  } catch (const std::exception&) {
    return std::nullopt;  // the setup reports a damaged configuration itself
  }
  // NeedsElevation decides from the resolved scope and whether this process already runs as
  // administrator; otherwise this copy goes on.
  if (!NeedsElevation(ResolveScope(setup.Scope, commandLine.scope), win::RunsAsAdministrator())) return std::nullopt;
  const win::TElevatedRun run = win::RunElevatedAgain();
  if (run.started) return run.exitCode;
  std::string message = "Installing " + setup.ProgramName + " for all users needs administrator rights";
  if (run.declined) {
    message += ". Start Setup with /CURRENTUSER to install it for yourself alone.";
  } else {
    // SetLastError lets LastSystemError turn run.error into the system's text.
    SetLastError(run.error);
    message += ", and Setup could not ask for them: " + LastSystemError();
  }
  if (commandLine.quiet) ConsoleLine(message);
  else MessageBoxW(nullptr, win::Wide(message).c_str(), L"Setup", MB_OK | MB_ICONERROR);
  return kQuietExitFailed;
}

}  // namespace wendrix
