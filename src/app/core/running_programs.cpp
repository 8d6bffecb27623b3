/*
 * Finds the running processes that hold files the setup will touch and plans what happens to them
 * from the command line, the configuration and the wizard's answer. It also reads the close
 * timeout and picks the exit code. Paths are brought to one comparable form before any match, and
 * nothing here starts or ends a process.
 */
#include "app/core/running_programs.h"

#include <charconv>

#include "compress/string_list.h"

namespace wendrix {
namespace {

// Every path compared below goes through this, so both sides share UpperCase's letter case and use
// "\" alone as the separator.
std::string ComparablePath(const std::string& path) {
  std::string result = UpperCase(path);
  for (char& c : result)
    if (c == '/') c = '\\';
  return result;
}

// True only strictly inside the folder: with folder "C:\APP" the "\" added first keeps
// "C:\APPS\X.EXE" out, and the folder itself is not longer, so it is out too. An empty folder
// holds nothing.
bool Below(const std::string& path, std::string folder) {
  if (folder.empty()) return false;
  if (folder.back() != '\\') folder += '\\';
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

}  // namespace

std::vector<TRunningProgram> ProgramsToClose(const std::vector<TRunningProgram>& running,
                                             const std::string& destination,
                                             const std::vector<std::string>& filesToReplace,
                                             const std::vector<uint32_t>& excluded) {
  const std::string folder = ComparablePath(destination);
  std::vector<std::string> files;
  for (const std::string& file : filesToReplace) files.push_back(ComparablePath(file));
  std::vector<TRunningProgram> result;
  for (const TRunningProgram& program : running) {
    bool skipped = program.imagePath.empty();
    for (uint32_t id : excluded) skipped = skipped || program.processId == id;
    if (skipped) continue;
    const std::string image = ComparablePath(program.imagePath);
    bool holds = Below(image, folder);
    for (const std::string& file : files) holds = holds || image == file;
    // The entry is kept as listed, not in its comparable form.
    if (holds) result.push_back(program);
  }
  return result;
}

TClosePlan PlanClosing(const TSetupCommandLine& commandLine, bool restartConfigured,
                       std::optional<TCloseAnswer> wizardAnswer) {
  TClosePlan plan;
  // A wizard answer alone decides whether to close; without one, anything but /NOCLOSEAPPLICATIONS
  // closes.
  plan.close = wizardAnswer ? *wizardAnswer == TCloseAnswer::CloseThem
                            : commandLine.closeApplications != TCloseApplications::DoNotClose;
  // Force still comes from the command line, so CloseThem under /FORCECLOSEAPPLICATIONS forces
  // too.
  plan.force = plan.close && commandLine.closeApplications == TCloseApplications::ForceClose;
  plan.restart = plan.close && restartConfigured && commandLine.restartApplications;
  return plan;
}

std::optional<int> CloseTimeoutSeconds(const std::string& configured) {
  if (configured.empty()) return kDefaultCloseTimeoutSeconds;
  int seconds = 0;
  const char* end = configured.data() + configured.size();
  const auto [at, error] = std::from_chars(configured.data(), end, seconds);
  // from_chars skips no blanks and takes no "+": "10s" stops before the end, "-5" is below 1, and
  // a number too big for int reports an error, so each gives nullopt. "030" gives 30.
  if (error != std::errc() || at != end || seconds < 1 || seconds > kMaxCloseTimeoutSeconds) return std::nullopt;
  return seconds;
}

bool MayReplaceAtRestart(const std::string& replaceInUseFiles, const TFileEntry* entry) {
  return replaceInUseFiles == kReplaceInUseRestart || (entry && entry->RestartReplace);
}

int InstalledExitCode(bool restartNeeded) { return restartNeeded ? kExitRestartNeeded : kQuietExitInstalled; }

}  // namespace wendrix
