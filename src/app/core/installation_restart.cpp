// Files in use replaced at the next restart: the new file is written beside the one in use and
// the move is recorded with the system once the installation has done everything else.
#include "app/core/install_journal.h"
#include "app/core/install_log_lines.h"
#include "app/core/installation.h"
#include "app/core/setup_log.h"

namespace wendrix {

namespace {

// Beside the file it replaces, on its drive, so that the restart's move is a rename.
constexpr const char* kRestartSuffix = ".~new";

}  // namespace

std::string TInstallation::WriteBesideForRestart(const std::string& path) {
  std::string beside = path + kRestartSuffix;
  for (int n = 1; system_.FileExists(beside); ++n) beside = path + kRestartSuffix + std::to_string(n);
  journal_->PrepareFile(beside);
  atRestart_.emplace_back(beside, path);
  return beside;
}

// Without administrator rights the system keeps no such list: the installation fails and is
// taken back, rather than ending with a product that the restart would not complete.
void TInstallation::SetReplacementsAtRestart() {
  for (const auto& [beside, path] : atRestart_) {
    if (!system_.ReplaceFileAtRestart(beside, path))
      throw EInOutError("The file " + path + " is in use and could not be set to be replaced at the next restart " +
                        "(that needs administrator rights). Close the program that uses it and run the setup again.");
    // The uninstaller removes the new file when it is still there (no restart since).
    Log(CreateFileLine(beside));
    SetupLog("Replaced at the next restart: " + path + " (by " + beside + ")");
  }
}

}  // namespace wendrix
