/*
 * Finds the running programs whose image lies inside the plan's destination, skipping this
 * process, the one waiting for it and any with no known image. It asks them together to close
 * within kCloseTimeoutSeconds and turns each outcome into a report line.
 */
#include "unwend/program_closing.h"

#include "unwend/core/log_path.h"
#include "unwend/core/uninstall_texts.h"
#include "win32/processes.h"

namespace wendrix::unwend {

std::vector<std::string> CloseProductPrograms(const TRemovalPlan& plan) {
  const std::vector<win::TProcess> processes = win::RunningProcesses();
  // Not this uninstaller, nor the one waiting for it to run with administrator rights.
  const uint32_t self = win::CurrentProcessId(), waiting = win::WaitingParentId(processes);
  std::vector<uint32_t> ids;
  std::vector<std::string> images;
  for (const win::TProcess& process : processes) {
    if (process.id == self || process.id == waiting || process.image.empty()) continue;
    if (!IsInside(CanonicalPath(process.image), plan.destination)) continue;
    ids.push_back(process.id);
    images.push_back(process.image);
  }
  std::vector<std::string> lines;
  if (ids.empty()) return lines;
  // The outcomes are read by the index of ids, so images[i] names the program of outcomes[i].
  const std::vector<win::TCloseOutcome> outcomes = win::CloseProcesses(ids, false, kCloseTimeoutSeconds);
  for (size_t i = 0; i < ids.size(); ++i)
    lines.push_back(Text(outcomes[i] == win::TCloseOutcome::StillRunning ? "UninstallProgramStillRunning" : "UninstallProgramClosed",
                         {images[i]}));
  return lines;
}

}  // namespace wendrix::unwend
