// The install log's [UninstallRun] programs, run in their order before the uninstaller removes
// anything. Only a confined log reaches here: each program lies below the destination or in
// the system folder (log_places.h).
#pragma once
#include <string>
#include <vector>

#include "app/core/run_programs.h"
#include "unwend/core/install_log.h"

namespace wendrix::unwend {

struct TUninstallRunOutcome {
  std::string failure;  // why the removal must not go on; empty when it may
  bool restartNeeded = false;
  std::vector<std::string> lines;  // what ran and what it gave, for the report
};

// Stops at the first program that does not start, or ends with a code that fails (see
// JudgeExitCode) without ignoreexitcode; the programs after it do not run.
TUninstallRunOutcome RunUninstallPrograms(const std::vector<TLoggedRun>& runs, TProgramRunner& runner,
                                          const std::function<void()>& idle = {});

}  // namespace wendrix::unwend
