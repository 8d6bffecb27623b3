/*
 * Turns each logged run into a request for the runner and runs the requests one after another,
 * collecting a line per program for the report. The first program that does not start, or whose
 * exit code is judged a failure, sets the failure text and returns at once. The lines gathered up
 * to that point stay in the outcome.
 */
#include "unwend/core/uninstall_programs.h"

#include "unwend/core/uninstall_texts.h"

namespace wendrix::unwend {

TUninstallRunOutcome RunUninstallPrograms(const std::vector<TLoggedRun>& runs, TProgramRunner& runner,
                                          const std::function<void()>& idle) {
  TUninstallRunOutcome outcome;
  for (const TLoggedRun& run : runs) {
    TRunRequest request;
    request.program = run.program;
    request.parameters = run.parameters;
    request.workingDir = run.workingDir;
    // A program run without waiting has no exit code to judge, so it gets only a started line
    // below.
    request.wait = !run.noWait;
    request.hidden = run.hidden;
    const TRunResult result = runner.Run(request, idle);
    // The failure text carries the runner's own error for the program that could not start.
    if (!result.started) {
      outcome.failure = Text("UninstallProgramNotRun", {run.program, result.error});
      return outcome;
    }
    if (run.noWait) {
      outcome.lines.push_back(Text("UninstallProgramStarted", {run.program}));
      continue;
    }
    outcome.lines.push_back(Text("UninstallProgramRan", {run.program, std::to_string(result.exitCode)}));
    // A restart verdict only sets the flag and the loop goes on; once set, the flag stays set even
    // when a later program fails.
    switch (JudgeExitCode(result.exitCode, run.ignoreExitCode)) {
      case TRunVerdict::Succeeded: break;
      case TRunVerdict::RestartNeeded: outcome.restartNeeded = true; break;
      case TRunVerdict::Failed:
        outcome.failure = Text("UninstallProgramFailed", {run.program, std::to_string(result.exitCode)});
        return outcome;
    }
  }
  return outcome;
}

}  // namespace wendrix::unwend
