// Program entry of the setup.
#include <windows.h>
#include <objbase.h>

#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/console.h"
#include "app/copy_form.h"
#include "app/core/setup_command_line.h"
#include "app/downgrade_check.h"
#include "app/main_form.h"
#include "app/program_closer.h"
#include "app/quiet_install.h"
#include "app/scope_elevation.h"
#include "app/setup_run.h"
#include "win32/application.h"
#include "win32/command_line.h"

namespace {

constexpr DWORD kSearchSystem32Only = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

// Before anything loads a library: only the system directory is searched, so a DLL planted
// next to the downloaded setup is never loaded. Looked up at run time because older systems
// lack the function; there the program starts all the same.
void RestrictDllSearchPath() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (!kernel) return;
  FARPROC proc = GetProcAddress(kernel, "SetDefaultDllDirectories");
  if (!proc) return;
  auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void (*)()>(proc));
  setDefaultDllDirectories(kSearchSystem32Only);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  RestrictDllSearchPath();
  wendrix::TSetupCommandLine commandLine;
  try {
    commandLine = wendrix::ParseSetupCommandLine(wendrix::win::CommandLineArguments());
  } catch (const wendrix::ESetupCommandLineError& error) {
    wendrix::ConsoleLine(error.what());
    wendrix::ConsoleLine(wendrix::kSetupUsage);
    return wendrix::kQuietExitBadCommandLine;
  }
  if (const auto raised = wendrix::RunRaisedWhenNeeded(commandLine)) return *raised;
  wendrix::CommandLineScope = commandLine.scope;
  if (const auto refused = wendrix::StartSetupRun(commandLine)) return wendrix::EndSetupRun(*refused);
  wendrix::CommandLineClosing = commandLine.closeApplications;
  wendrix::CommandLineRestartsPrograms = commandLine.restartApplications;
  wendrix::CommandLineAllowsDowngrade = commandLine.allowDowngrade;
  // The shell link writer needs COM on this thread.
  const HRESULT com = CoInitialize(nullptr);
  if (commandLine.quiet) {
    const int result = wendrix::RunQuietInstall(commandLine);
    if (SUCCEEDED(com)) CoUninitialize();
    return wendrix::EndSetupRun(result);
  }
  wendrix::win::TApplication& application = wendrix::win::Application();
  try {
    application.Initialize();
    application.SetTitle("Setup");
    application.CreateForm<wendrix::TfrmMain>();
    application.CreateForm<wendrix::TfrmCopy>().btnCancel->SetEnabled(!commandLine.noCancel);
    application.Run();
  } catch (const std::exception& error) {
    wendrix::WizardExitCode = wendrix::kQuietExitFailed;
    application.HandleException(error);
  }
  application.DestroyForms();
  if (SUCCEEDED(com)) CoUninitialize();
  return wendrix::EndSetupRun(wendrix::WizardExitCode);
}
