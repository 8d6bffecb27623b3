// The product's [Run] programs inside the installation, its postinstall programs after it, and
// the [UninstallRun] entries written to the install log for the uninstaller.

#include "app/core/install_log_lines.h"
#include "app/core/installation.h"
#include "app/core/monotonic_clock.h"
#include "app/core/setup_log.h"
#include "app/core/setup_tasks.h"
#include "compress/exceptions.h"
#include "shell/core/path_text.h"

namespace wendrix {

namespace {

// Prefix of the default status that RunPrograms shows when an entry has no StatusMsg: an entry
// whose Filename ends in tool.exe shows "Running tool.exe...".
constexpr const char* kRunningStatus = "Running ";  // followed by the program's file name

// Only the setup log uses this: an elapsed time of 1500 is written as "1500 ms".
std::string Milliseconds(uint64_t elapsed) {
  return std::to_string(elapsed) + " ms";
}

// A path of the configuration, expanded: full (a drive's, a share's, on a POSIX host a rooted
// one), without "." or ".." steps.
bool FullExpandedPath(std::string_view path) {
  // "C:\x" counts as a drive path. "C:x", which is relative to that drive's current folder, does
  // not. "\\server\share" and "/opt" pass through the leading-separator test instead.
  const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  if (!drive && !path.starts_with('\\') && !path.starts_with('/')) return false;
  // Steps are split at backslashes only. The test start <= size also checks the last step, so
  // "C:\a\..\b" fails on its ".." step.
  for (size_t start = 0; start <= path.size();) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view step = path.substr(start, end - start);
    if (step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

bool IsUrl(std::string_view text) {
  for (std::string_view scheme : {"http://", "https://", "mailto:"})
    if (text.size() > scheme.size() && SameText(text.substr(0, scheme.size()), scheme)) return true;
  return false;
}

}  // namespace

// Tasks chosen, the silent flags, and neither the registry entry nor the file of its
// conditions present.
bool TInstallation::RunDue(const TRunEntry& entry) {
  // The checks run from the cheapest to the ones that touch the file system or the registry, and
  // the first that fails ends the test.
  if (!TaskChosen(entry.Tasks)) return false;
  if ((entry.SkipIfSilent && silent_) || (entry.SkipIfNotSilent && !silent_)) return false;
  if (!entry.OnlyIfFileMissing.empty()) {
    const std::string file = ExpandConstants(entry.OnlyIfFileMissing, folders_);
    if (system_.FileExists(file)) {
      SetupLog("Run: " + entry.Filename + " skipped: " + file + " is present");
      return false;
    }
  }
  // When OnlyIfMissing does not parse as a probe, no registry condition applies. HKLM and HKCU
  // name their roots, and any other root stands for the scope's own entries root.
  if (const std::optional<TRegistryProbe> probe = ParseRegistryProbe(entry.OnlyIfMissing)) {
    const TRegistryRoot root = probe->root == "HKLM"   ? TRegistryRoot::LocalMachine
                               : probe->root == "HKCU" ? TRegistryRoot::CurrentUser
                                                       : ScopeRegistry(Scope()).entries;
    // A probe with a value name needs that value, and one without needs only the key.
    const bool present = probe->value ? system_.ReadRegistryValue(root, probe->key, *probe->value).has_value()
                                      : system_.RegistryKeyExists(root, probe->key);
    if (present) {
      SetupLog("Run: " + entry.Filename + " skipped: " + entry.OnlyIfMissing + " is present");
      return false;
    }
  }
  return true;
}

TRunRequest TInstallation::RequestOf(const TRunEntry& entry) const {
  TRunRequest request;
  request.program = ExpandConstants(entry.Filename, folders_);
  // A bare URL is allowed only through the shell. Every other program must be a full path, so a
  // relative or wandering path throws before anything starts.
  if (!(entry.ShellExec && IsUrl(request.program)) && !FullExpandedPath(request.program))
    throw Exception("The product's configuration runs " + request.program + ", which is not a full path");
  request.parameters = ExpandConstants(entry.Parameters, folders_);
  request.workingDir = ExpandConstants(entry.WorkingDir, folders_);
  // An empty working folder is allowed and passed on unchanged.
  if (!request.workingDir.empty() && !FullExpandedPath(request.workingDir))
    throw Exception("The product's configuration runs a program in " + request.workingDir + ", which is not a full path");
  request.wait = !entry.NoWait;
  request.hidden = entry.RunHidden;
  request.shellExec = entry.ShellExec;
  request.asOriginalUser = entry.RunAsOriginalUser;
  return request;
}

// Starts the program and tells the administrator's log what it gave; the parameters stay out
// of the log (they may hold a key).
TRunResult TInstallation::StartProgram(const TRunEntry& entry) {
  const TRunRequest request = RequestOf(entry);
  // RequestOf has already run, so a bad path still throws here. A missing runner yields an
  // unstarted result instead: RunPrograms turns it into an exception, and RunPostInstall into a
  // failure line.
  if (!runner_) return TRunResult{false, "the setup cannot start programs here", 0};
  SetupLog("Run: " + request.program + (request.wait ? "" : " (not waited for)"));
  const uint64_t started = MonotonicMilliseconds();
  // The callback keeps the view responsive while the runner waits for the program.
  TRunResult result = runner_->Run(request, [this] { view_.ProcessMessages(); });
  // The exit code and elapsed time are logged only when the program was waited for, since only
  // then do they exist.
  if (!result.started) SetupLog("Run: " + request.program + " did not start: " + result.error);
  else if (request.wait)
    SetupLog("Run: " + request.program + " exited with code " + std::to_string(result.exitCode) + " after " +
             Milliseconds(MonotonicMilliseconds() - started));
  return result;
}

void TInstallation::RunPrograms() {
  for (const TRunEntry& entry : setup_.Sections.Run) {
    // Postinstall entries are left for PostInstallPrograms and RunPostInstall, after the
    // installation.
    if (entry.PostInstall || !RunDue(entry)) continue;
    // Cancel is checked before each program. Programs that already ran stay run.
    if (view_.CancelRequested()) return;
    view_.SetStatus(entry.StatusMsg.empty() ? kRunningStatus + ExtractFileName(entry.Filename) + "..." : entry.StatusMsg);
    view_.ProcessMessages();
    const TRunResult result = StartProgram(entry);
    const std::string program = ExpandConstants(entry.Filename, folders_);
    if (!result.started) throw Exception("Setup could not run " + program + ": " + result.error);
    if (!entry.NoWait) {
      // A program that is not waited for has no exit code to judge. RestartNeeded only sets the
      // flag and the loop goes on, while Failed throws and ends the installation.
      switch (JudgeExitCode(result.exitCode, entry.IgnoreExitCode)) {
        case TRunVerdict::Succeeded: break;
        case TRunVerdict::RestartNeeded: restartNeeded_ = true; break;
        case TRunVerdict::Failed:
          throw Exception("The program " + program + " ended with exit code " + std::to_string(result.exitCode) +
                          ": the installation failed");
      }
    }
  }
}

// One line per [UninstallRun] entry whose tasks were chosen, in their order:
// "UninstallRun: FLAGS|PROGRAM|WORKINGDIR|PARAMETERS".
void TInstallation::LogUninstallPrograms() {
  // RequestOf validates each entry now, so a bad [UninstallRun] path fails the installation rather
  // than the later uninstall. Flags are appended in a fixed order: no-wait, hidden,
  // ignore-exit-code.
  for (const TRunEntry& entry : setup_.Sections.UninstallRun) {
    if (!TaskChosen(entry.Tasks)) continue;
    const TRunRequest request = RequestOf(entry);
    std::string flags;
    if (entry.NoWait) flags += kUninstallRunNoWait;
    if (entry.RunHidden) flags += kUninstallRunHidden;
    if (entry.IgnoreExitCode) flags += kUninstallRunIgnoreExitCode;
    Log(kUninstallRunPrefix + flags + "|" + request.program + "|" + request.workingDir + "|" + request.parameters);
  }
}

// Indices into Sections.Run, which RunPostInstall takes back, perhaps after the user dropped some.
// They stay valid only while that list is unchanged.
std::vector<size_t> TInstallation::PostInstallPrograms() {
  std::vector<size_t> due;
  for (size_t i = 0; i < setup_.Sections.Run.size(); ++i)
    if (setup_.Sections.Run[i].PostInstall && RunDue(setup_.Sections.Run[i])) due.push_back(i);
  return due;
}

std::vector<std::string> TInstallation::RunPostInstall(const std::vector<size_t>& chosen) {
  std::vector<std::string> failures;
  for (size_t index : chosen) {
    // Out-of-range indices are skipped without a message.
    if (index >= setup_.Sections.Run.size()) continue;
    const TRunEntry& entry = setup_.Sections.Run[index];
    // Each chosen program is tried. A throw from one, such as a path that is not full, becomes its
    // failure line and does not stop the others.
    try {
      const TRunResult result = StartProgram(entry);
      const std::string program = ExpandConstants(entry.Filename, folders_);
      if (!result.started) {
        failures.push_back("Setup could not run " + program + ": " + result.error);
      } else if (!entry.NoWait) {
        const TRunVerdict verdict = JudgeExitCode(result.exitCode, entry.IgnoreExitCode);
        if (verdict == TRunVerdict::RestartNeeded) restartNeeded_ = true;
        if (verdict == TRunVerdict::Failed)
          failures.push_back("The program " + program + " ended with exit code " + std::to_string(result.exitCode));
      }
    } catch (const std::exception& error) {
      failures.push_back(error.what());
    }
  }
  // Empty when every chosen program started and none was judged Failed.
  return failures;
}

}  // namespace wendrix
