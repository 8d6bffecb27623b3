/*
 * Finds running programs whose file lies below the destination, closes them through
 * win32/processes.h and logs each step. ProgramsUsing feeds CloseRunningCopies, whose returned
 * list StartProgramsAgain takes after the install, so command lines are read before the processes
 * close.
 */
#include "app/program_closer.h"

#include <windows.h>

#include "app/core/setup_log.h"
#include "win32/processes.h"

namespace wendrix {
namespace {

std::string Named(const TRunningProgram& program) {
  return program.imagePath + " (process " + std::to_string(program.processId) + ")";
}

}  // namespace

TCloseApplications CommandLineClosing = TCloseApplications::Close;
bool CommandLineRestartsPrograms = true;

std::vector<TRunningProgram> ProgramsUsing(const std::string& destination) {
  const std::vector<win::TProcess> processes = win::RunningProcesses();
  std::vector<TRunningProgram> running;
  // The command line is left empty here and read below only for the programs that matched.
  for (const win::TProcess& process : processes) running.push_back({process.id, process.image, {}});
  std::vector<TRunningProgram> found =
      ProgramsToClose(running, destination, {}, {win::CurrentProcessId(), win::WaitingParentId(processes)});
  for (TRunningProgram& program : found) program.commandLine = win::ProcessCommandLine(program.processId);
  return found;
}

std::vector<TRunningProgram> CloseRunningCopies(const std::string& destination, const TClosePlan& plan,
                                                int timeoutSeconds) {
  const std::vector<TRunningProgram> found = ProgramsUsing(destination);
  // When the plan does not close, each program is only logged and none are returned to restart.
  if (!plan.close) {
    for (const TRunningProgram& program : found) SetupLog("Left running (not to be closed): " + Named(program));
    return {};
  }
  std::vector<uint32_t> ids;
  for (const TRunningProgram& program : found) {
    SetupLog("Asking to close: " + Named(program));
    ids.push_back(program.processId);
  }
  // Outcomes come back in the order of ids, which follows found, so outcomes[i] belongs to
  // found[i].
  const std::vector<win::TCloseOutcome> outcomes = win::CloseProcesses(ids, plan.force, timeoutSeconds);
  std::vector<TRunningProgram> closed;
  const std::string wait = std::to_string(timeoutSeconds) + " s";
  for (size_t i = 0; i < found.size(); ++i) {
    switch (outcomes[i]) {
      case win::TCloseOutcome::Closed: SetupLog("Closed: " + Named(found[i])); break;
      case win::TCloseOutcome::Ended: SetupLog("Ended (it did not close in " + wait + "): " + Named(found[i])); break;
      // continue skips the restart list: a program still running is never started again.
      case win::TCloseOutcome::StillRunning: SetupLog("Still running after " + wait + ": " + Named(found[i])); continue;
    }
    // Both a clean close and a forced end count as closed for restarting.
    if (plan.restart) closed.push_back(found[i]);
  }
  return closed;
}

void StartProgramsAgain(const std::vector<TRunningProgram>& programs) {
  for (const TRunningProgram& program : programs) {
    // Its command line stays out of the log: it may hold what is nobody else's business.
    if (const uint32_t error = win::StartProcess(program.imagePath, program.commandLine))
      SetupLog("Could not start again: " + program.imagePath + " (error " + std::to_string(error) + ")");
    else
      SetupLog("Started again: " + program.imagePath);
  }
}

bool RestartComputer() {
  HANDLE token = nullptr;
  // A failure to open the token or look up the privilege does not stop the attempt; ExitWindowsEx
  // then reports the refusal as false.
  if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &privileges.Privileges[0].Luid))
      AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
    CloseHandle(token);
  }
  SetupLog("Restarting the computer");
  return ExitWindowsEx(EWX_REBOOT, SHTDN_REASON_MAJOR_APPLICATION | SHTDN_REASON_MINOR_INSTALLATION |
                                       SHTDN_REASON_FLAG_PLANNED) != 0;
}

}  // namespace wendrix
