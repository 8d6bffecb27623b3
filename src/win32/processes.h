// The machine's running processes, for closing programs that hold files and starting them again:
// a walk over the processes (ToolHelp, QueryFullProcessImageNameW), their command lines, a
// polite close (WM_CLOSE to their top-level windows) with a bounded wait, and a start. Text is
// UTF-8; nothing here decides which processes to close.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wendrix::win {

struct TProcess {
  uint32_t id = 0;
  uint32_t parentId = 0;  // the process that started it (the number may have been reused since)
  std::string image;        // full path of its program file; empty when it cannot be read
  std::string commandLine;  // filled in by ProcessCommandLine only
};

// Every process this user may query, this one included.
std::vector<TProcess> RunningProcesses();

// The command line the process was started with; empty when the system does not tell.
std::string ProcessCommandLine(uint32_t id);

uint32_t CurrentProcessId();
// The process that started this one when it runs the same program file (this program run
// again with administrator rights, the first waiting for it); 0 otherwise.
uint32_t WaitingParentId(const std::vector<TProcess>& processes);

enum class TCloseOutcome { Closed, Ended, StillRunning };

// Asks each process to close (WM_CLOSE to its top-level windows), waits up to timeoutSeconds
// for all of them, then ends those still running when force is set. One outcome per process,
// in order.
std::vector<TCloseOutcome> CloseProcesses(const std::vector<uint32_t>& ids, bool force, int timeoutSeconds);

// Starts the program file (never searched for) with the command line, in the program's folder;
// 0 when it started, else the system's error number.
uint32_t StartProcess(const std::string& image, const std::string& commandLine);

}  // namespace wendrix::win
