// The setup's command line. Without arguments it is the wizard; "/S" installs quietly, with
// "/D=DIR" as the destination (default: the configured one) and "/BACKUP" to keep replaced files.
// "/CURRENTUSER" or "/ALLUSERS" overrides the configured scope, quietly or for the wizard.
// '/TASKS="desktopicon,!docs"' chooses the product's tasks in a quiet install: a named task is
// chosen, "!name" is not, one not named keeps its default.
// Switches ignore letter case; each may come once.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/core/install_scope.h"
#include "compress/exceptions.h"

namespace wendrix {

inline constexpr int kQuietExitInstalled = 0;
inline constexpr int kQuietExitFailed = 1;  // the install log tells what was done
inline constexpr int kQuietExitBadCommandLine = 2;

class ESetupCommandLineError : public Exception {
 public:
  using Exception::Exception;
};

struct TSetupCommandLine {
  bool quiet = false;
  std::optional<std::string> destination;
  bool backup = false;
  TScopeSwitch scope = TScopeSwitch::None;
  // The /TASKS= list's items as given ("name" or "!name"); checked against the product's tasks
  // once they are known (ApplyTaskSwitch).
  std::vector<std::string> tasks;
};

// Told with a refused command line.
inline constexpr char kSetupUsage[] =
    "Usage: setup [/S [/D=DIR] [/BACKUP] [/TASKS=\"task,!task\"]] [/CURRENTUSER | /ALLUSERS]";

// The arguments after the program's name. Raises ESetupCommandLineError for an unknown
// argument, a switch given twice, an empty "/D=", "/D=", "/BACKUP" or "/TASKS=" without "/S",
// a task's name that is empty or not a name, or both scope switches.
TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments);

}  // namespace wendrix
