// This run of the setup as its entry started it: the command line that the parts honouring a
// switch read, the administrator's log (/LOG), the one-setup-at-a-time lock and the exit code.
#pragma once
#include <optional>

#include "app/core/setup_command_line.h"

namespace wendrix {

// Set by the entry once the command line is read.
extern TSetupCommandLine SetupRunCommandLine;

// The wizard's exit code, set as the installation ends; a wizard closed before it installed
// anything was cancelled.
extern int WizardExitCode;

// False with /NORESTART: the finish page then offers no restart of the machine.
inline bool RestartAllowed() { return !SetupRunCommandLine.noRestart; }

// Opens the log when /LOG asks for one and writes its header, then takes the product's lock.
// An exit code when the setup must end here (no log could be made, another setup of the
// product runs), the reason told.
std::optional<int> StartSetupRun(const TSetupCommandLine& commandLine);

// Logs the exit code and closes the log; returns the code.
int EndSetupRun(int code);

}  // namespace wendrix
