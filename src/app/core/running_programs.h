// Running copies of the product: which programs hold files the setup will replace, what to do
// with them given the command line, the configuration and the wizard's answer, and the exit
// code the run ends with. Plain decisions; the Windows side (running_programs_win32 in src/app)
// finds, closes and starts the programs.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/core/setup_command_line.h"
#include "app/core/setup_sections.h"

namespace wendrix {

inline constexpr int kDefaultCloseTimeoutSeconds = 10;
inline constexpr int kMaxCloseTimeoutSeconds = 3600;

// A process as the system lists it.
struct TRunningProgram {
  uint32_t processId = 0;
  std::string imagePath;    // full path of its program file
  std::string commandLine;  // as it was started; empty when it could not be read
};

// The programs to close: those whose program file lies below the destination folder, or is one
// of the files to be replaced or removed elsewhere (compared as Windows does, without regard to
// case; "/" taken as "\"). The processes named in `excluded` (the setup itself, and a setup
// waiting for it to run with administrator rights) and those without a known image are never
// among them.
std::vector<TRunningProgram> ProgramsToClose(const std::vector<TRunningProgram>& running,
                                             const std::string& destination,
                                             const std::vector<std::string>& filesToReplace,
                                             const std::vector<uint32_t>& excluded);

// The wizard's page: the user's choice.
enum class TCloseAnswer { CloseThem, LeaveThem };

struct TClosePlan {
  bool close = false;    // ask them to close and wait
  bool force = false;    // end those still running after the wait
  bool restart = false;  // start again at the end those that were closed
};

// What is done with the programs found. Quiet: closed unless /NOCLOSEAPPLICATIONS. The wizard
// (answer given): as the user chose on the page. /FORCECLOSEAPPLICATIONS ends the ones that do
// not close in time. Restarted when the configuration's RestartApplications and the command
// line both allow it.
TClosePlan PlanClosing(const TSetupCommandLine& commandLine, bool restartConfigured,
                       std::optional<TCloseAnswer> wizardAnswer);

// The configuration's CloseApplicationsTimeout ("" the default) in seconds; nullopt when it is
// not a whole number from 1 to kMaxCloseTimeoutSeconds.
std::optional<int> CloseTimeoutSeconds(const std::string& configured);

// The configuration's ReplaceInUseFiles: "no" (also empty) or "restart".
inline constexpr char kReplaceInUseNo[] = "no";
inline constexpr char kReplaceInUseRestart[] = "restart";

// A file still in use after the programs were closed may be replaced at the next restart: for
// the whole product (ReplaceInUseFiles=restart) or for its [Files] entry (Flags: restartreplace).
bool MayReplaceAtRestart(const std::string& replaceInUseFiles, const TFileEntry* entry);

// The exit code of a finished installation: 3010 when a restart finishes it.
int InstalledExitCode(bool restartNeeded);

}  // namespace wendrix
