// The setup's command line. Without arguments it is the wizard; "/S" installs quietly, with
// "/D=DIR" as the destination (default: the configured one) and "/BACKUP" to keep replaced files.
// "/CURRENTUSER" or "/ALLUSERS" overrides the configured scope, quietly or for the wizard.
// '/TASKS="desktopicon,!docs"' chooses the product's tasks in a quiet install: a named task is
// chosen, "!name" is not, one not named keeps its default.
// The switches administrators know from the common builders: "/VERYSILENT" is "/S"; "/SILENT"
// installs quietly with the copy dialog shown (no questions, Cancel works); "/DIR=" is "/D=";
// "/SUPPRESSMSGBOXES" answers every message box with its default; "/NOCANCEL" takes Cancel away;
// "/NORESTART" never restarts the machine (the quiet default); "/LOG" or "/LOG=FILE" writes a log
// of every step. "/NOCLOSEAPPLICATIONS", "/FORCECLOSEAPPLICATIONS" and "/NORESTARTAPPLICATIONS"
// decide what happens to running copies of the product; "/ALLOWDOWNGRADE" lets a quiet setup
// replace a newer installed version; "/POSTINSTALL" runs the finish page's checked programs after
// a quiet install.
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
inline constexpr int kQuietExitBadCommandLine = 2;  // also: cancelled
inline constexpr int kExitRestartNeeded = 3010;     // installed; a restart finishes it

class ESetupCommandLineError : public Exception {
 public:
  using Exception::Exception;
};

// What to do with running copies of the product that hold files to be replaced.
enum class TCloseApplications { Close, DoNotClose, ForceClose };

struct TSetupCommandLine {
  bool quiet = false;         // /S, /VERYSILENT or /SILENT
  bool showProgress = false;  // /SILENT: the copy dialog is shown
  bool suppressMessageBoxes = false;
  bool noCancel = false;
  bool noRestart = false;
  // /LOG: "" for the default file in the temporary folder, else the named file.
  std::optional<std::string> log;
  TCloseApplications closeApplications = TCloseApplications::Close;
  bool restartApplications = true;  // false with /NORESTARTAPPLICATIONS
  bool allowDowngrade = false;
  bool runPostInstall = false;
  std::optional<std::string> destination;
  bool backup = false;
  TScopeSwitch scope = TScopeSwitch::None;
  // The /TASKS= list's items as given ("name" or "!name"); checked against the product's tasks
  // once they are known (ApplyTaskSwitch).
  std::vector<std::string> tasks;
};

// Told with a refused command line.
inline constexpr char kSetupUsage[] =
    "Usage: setup [/S | /VERYSILENT | /SILENT [/D=DIR | /DIR=\"DIR\"] [/BACKUP] [/TASKS=\"task,!task\"]\n"
    "              [/SUPPRESSMSGBOXES] [/POSTINSTALL]] [/CURRENTUSER | /ALLUSERS] [/NOCANCEL] [/NORESTART]\n"
    "             [/LOG[=\"FILE\"]] [/NOCLOSEAPPLICATIONS | /FORCECLOSEAPPLICATIONS] [/NORESTARTAPPLICATIONS]\n"
    "             [/ALLOWDOWNGRADE]";

// The arguments after the program's name. Raises ESetupCommandLineError for an unknown
// argument, a switch given twice (also as its other name), an empty "/D=" or "/LOG=", "/D=",
// "/BACKUP", "/TASKS=", "/SUPPRESSMSGBOXES" or "/POSTINSTALL" without a quiet switch, a task's
// name that is empty or not a name, two quiet switches, both scope switches or both closing
// switches.
TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments);

}  // namespace wendrix
