// The installation without any window or question: "Setup.exe /S [/D=DIR] [/BACKUP]".
#pragma once
#include "app/core/setup_command_line.h"

namespace wendrix {

// Installs with the configured answers (shortcuts as configured, backups only with /BACKUP),
// into the given or the configured destination, created when missing, and writes the same
// install log as the wizard. Returns kQuietExitInstalled or kQuietExitFailed, or
// kQuietExitBadCommandLine when the destination rule refuses the "/D=" folder; a refusal or
// an error is written to the console.
int RunQuietInstall(const TSetupCommandLine& commandLine);

}  // namespace wendrix
