// The lines of the administrator's log of a removal (/LOG): which uninstaller removed which
// installation where, then one line for each thing removed, left or kept, then the exit code.
#pragma once
#include <string>
#include <vector>

#include "unwend/core/removal.h"

namespace wendrix::unwend {

struct TUninstallLogStart {
  std::string program;    // the uninstaller's full path
  std::string arguments;  // its command line after the program's name
  std::string windows;    // "10.0 build 19045, 64-bit"
  bool administrator = false;
};

std::vector<std::string> UninstallLogHeader(const TUninstallLogStart& start);

// The installation read from the install log: its product, folder and scope.
std::vector<std::string> UninstallLogPlanLines(const TRemovalPlan& plan);

// "Removed: ...", "Not removed: ... (reason)", "Kept: ... (reason)".
std::vector<std::string> UninstallLogReportLines(const TRemovalReport& report);

// "Exit code: N (meaning)" for the uninstaller's codes 0, 1 and 2.
std::string UninstallExitCodeLine(int code);

}  // namespace wendrix::unwend
