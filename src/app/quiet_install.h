// The installation without any question: "Setup.exe /S [/D=DIR] [/BACKUP]", or with the copy
// dialog alone for /SILENT.
#pragma once
#include "app/core/setup_command_line.h"

namespace wendrix {

// Installs with the configured answers (shortcuts as configured, backups only with /BACKUP),
// into the given or the configured destination, created when missing, and writes the same
// install log as the wizard. Returns kQuietExitInstalled or kQuietExitFailed, or
// kQuietExitBadCommandLine when the destination rule refuses the "/D=" folder or the /SILENT
// copy dialog's Cancel was confirmed; a refusal or an error is written to the console (and
// shown in a box with /SILENT unless /SUPPRESSMSGBOXES).
int RunQuietInstall(const TSetupCommandLine& commandLine);

}  // namespace wendrix
