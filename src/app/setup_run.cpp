/*
 * Starts and ends one run of the setup. StartSetupRun keeps the command line, reads the carried
 * configuration, and on failure keeps the error message instead of raising. It then resolves the
 * install scope, opens the /LOG file and writes its header, and takes a named lock for the product
 * and scope. runLog and instanceLock are shared between these steps and EndSetupRun, which logs
 * the exit code and closes the log, so it must come after StartSetupRun.
 */
#include "app/setup_run.h"

#include <windows.h>

#include <exception>
#include <memory>
#include <string>

#include "app/console.h"
#include "app/core/product_id.h"
#include "app/core/setup_instance.h"
#include "app/core/setup_log.h"
#include "app/core/setup_log_lines.h"
#include "app/scope_elevation.h"
#include "app/setup_resource.h"
#include "win32/command_line.h"
#include "win32/elevation.h"
#include "win32/run_log_file.h"
#include "win32/wide_text.h"

namespace wendrix {

TSetupCommandLine SetupRunCommandLine;
int WizardExitCode = kQuietExitBadCommandLine;

namespace {

constexpr char kInProgressText[] = "Another setup of %s is running. Choose Retry once it has finished, or Cancel to stop this one.";
constexpr char kInProgressQuietText[] = "Another setup of %s is running; it did not finish within %d seconds.";
// Polling every 250 ms means the quiet wait tries the lock about four times for each second of
// kQuietInstanceWaitSeconds.
constexpr DWORD kLockPollMs = 250;

// The writer installed by OpenLog writes through this pointer, so it may be reset only after that
// writer is removed.
std::unique_ptr<win::TRunLogFile> runLog;
HANDLE instanceLock = nullptr;  // held until the process ends

// Replaces the first "%s" with name, then the first "%d", if there is one, with number. For
// example, the quiet text with "App" and 30 ends "did not finish within 30 seconds."
std::string Fill(const char* text, const std::string& name, int number = 0) {
  std::string filled = text;
  filled.replace(filled.find("%s"), 2, name);
  if (const size_t at = filled.find("%d"); at != std::string::npos) filled.replace(at, 2, std::to_string(number));
  return filled;
}

TSetupLogMachine ThisMachine() {
  wchar_t program[MAX_PATH] = {};
  // A path that fills the buffer is truncated and returns MAX_PATH, so the log then names no
  // program rather than a cut one.
  const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
  return TSetupLogMachine{.windows = win::WindowsDescription(),
                          .administrator = win::RunsAsAdministrator(),
                          .program = win::Utf8(std::wstring_view(program, length < MAX_PATH ? length : 0))};
}

bool OpenLog(const TSetupCommandLine& commandLine, const TSetupControl& setup, TInstallScope scope) {
  std::string error;
  runLog = win::TRunLogFile::Open(*commandLine.log, "Setup Log", error);
  if (!runLog) {
    // The console always gets the error; the box appears unless the run is quiet, or in a quiet
    // run that shows progress and allows message boxes.
    ConsoleLine(error);
    if (!commandLine.quiet || (commandLine.showProgress && !commandLine.suppressMessageBoxes))
      MessageBoxW(nullptr, win::Wide(error).c_str(), L"Setup", MB_OK | MB_ICONERROR);
    return false;
  }
  // The writer is installed before the header lines so that they go to the file.
  SetSetupLogWriter([](std::string_view line) { runLog->Line(line); });
  for (const std::string& line :
       SetupLogHeader(setup.ProgramName, setup.ProgramVersion, win::CommandLineArguments(), scope, ThisMachine()))
    SetupLog(line);
  return true;
}

bool TryLock(const std::wstring& name) {
  // No initial ownership; the zero-timeout wait below then takes the mutex without blocking.
  const HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  // Made by a setup of another user: it is held, and this one cannot even wait on it.
  if (!mutex) return false;
  const DWORD taken = WaitForSingleObject(mutex, 0);
  // An abandoned lock: its setup ended without letting go.
  if (taken == WAIT_OBJECT_0 || taken == WAIT_ABANDONED) {
    instanceLock = mutex;
    return true;
  }
  // Another setup holds it: the handle is closed so that each poll does not keep one more open.
  CloseHandle(mutex);
  return false;
}

// Logs that the wait ended; nothing returned means the run goes on.
std::optional<int> Went() {
  SetupLog("The other setup has finished; this one goes on");
  return std::nullopt;
}

// Nothing when the lock is taken, else the exit code.
std::optional<int> TakeLock(const TSetupCommandLine& commandLine, const TSetupControl& setup, TInstallScope scope) {
  const std::wstring name = win::Wide(SetupInstanceLockName(ProductId(setup), scope));
  if (TryLock(name)) return std::nullopt;
  SetupLog("Another setup of " + setup.ProgramName + " is running");
  if (commandLine.quiet) {
    // GetTickCount64 does not wrap, so the deadline comparison holds over any uptime.
    const ULONGLONG deadline = GetTickCount64() + kQuietInstanceWaitSeconds * 1000ULL;
    while (GetTickCount64() < deadline) {
      Sleep(kLockPollMs);
      if (TryLock(name)) return Went();
    }
    ConsoleLine(Fill(kInProgressQuietText, setup.ProgramName, kQuietInstanceWaitSeconds));
    return kExitSetupInProgress;
  }
  const std::wstring question = win::Wide(Fill(kInProgressText, setup.ProgramName));
  // Each Retry tries once more; Cancel, or closing the box, which gives IDCANCEL, ends the loop.
  while (MessageBoxW(nullptr, question.c_str(), L"Setup", MB_RETRYCANCEL | MB_ICONWARNING) == IDRETRY)
    if (TryLock(name)) return Went();
  SetupLog("Stopped by the user while the other setup runs");
  return kExitSetupInProgress;
}

}  // namespace

std::optional<int> StartSetupRun(const TSetupCommandLine& commandLine) {
  SetupRunCommandLine = commandLine;
  TSetupControl setup;
  std::string damaged;
  // A damaged resource is caught here so that the log can still open and record it; setup then
  // stays default-constructed.
  try {
    setup = ReadSetupResource();
  } catch (const std::exception& error) {
    damaged = error.what();
  }
  // The command line's scope switch is applied before the scope is resolved, so the lock name and
  // log header use it.
  ApplyScope(setup, commandLine.scope);
  const TInstallScope scope = ResolveScope(setup.Scope, TScopeSwitch::None);
  // A log that cannot be opened ends the run before any lock is taken.
  if (commandLine.log && !OpenLog(commandLine, setup, scope)) return kQuietExitFailed;
  if (!damaged.empty()) {
    // The setup tells of it itself and ends; no product to lock.
    SetupLog("The configuration is damaged: " + damaged);
    return std::nullopt;
  }
  return TakeLock(commandLine, setup, scope);
}

int EndSetupRun(int code) {
  SetupLog(ExitCodeLine(code));
  // The writer is removed before runLog is destroyed, since the writer's lambda uses runLog.
  SetSetupLogWriter({});
  runLog.reset();
  return code;
}

}  // namespace wendrix
