#include "unwend/core/uninstall_programs.h"

namespace wendrix::unwend {

namespace {

constexpr char kNotStarted[] = "The uninstaller could not run ";
constexpr char kFailedCode[] = "The program ";
constexpr char kFailedCodeTail[] = "; nothing was removed.";

}  // namespace

TUninstallRunOutcome RunUninstallPrograms(const std::vector<TLoggedRun>& runs, TProgramRunner& runner,
                                          const std::function<void()>& idle) {
  TUninstallRunOutcome outcome;
  for (const TLoggedRun& run : runs) {
    TRunRequest request;
    request.program = run.program;
    request.parameters = run.parameters;
    request.workingDir = run.workingDir;
    request.wait = !run.noWait;
    request.hidden = run.hidden;
    const TRunResult result = runner.Run(request, idle);
    if (!result.started) {
      outcome.failure = kNotStarted + run.program + ": " + result.error + kFailedCodeTail;
      return outcome;
    }
    if (run.noWait) {
      outcome.lines.push_back("Started " + run.program);
      continue;
    }
    outcome.lines.push_back("Ran " + run.program + ": exit code " + std::to_string(result.exitCode));
    switch (JudgeExitCode(result.exitCode, run.ignoreExitCode)) {
      case TRunVerdict::Succeeded: break;
      case TRunVerdict::RestartNeeded: outcome.restartNeeded = true; break;
      case TRunVerdict::Failed:
        outcome.failure = kFailedCode + run.program + " ended with exit code " + std::to_string(result.exitCode) + kFailedCodeTail;
        return outcome;
    }
  }
  return outcome;
}

}  // namespace wendrix::unwend
