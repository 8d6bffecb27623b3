#include "win32/elevation.h"

#include <windows.h>
#include <shellapi.h>

#include "win32/command_line.h"
#include "win32/wide_text.h"

namespace wendrix::win {

namespace {

bool TokenIsElevated() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION elevation = {};
  DWORD size = 0;
  const BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
  CloseHandle(token);
  return ok && elevation.TokenIsElevated;
}

bool InAdministratorsGroup() {
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                0, &administrators))
    return false;
  BOOL member = FALSE;
  if (!CheckTokenMembership(nullptr, administrators, &member)) member = FALSE;
  FreeSid(administrators);
  return member != FALSE;
}

// Set for the copy started raised. A copy that has it and still lacks the rights was started by
// a "runas" that gave none (a system that grants no elevation this way): it must not start
// another copy, which would do the same again without end.
constexpr wchar_t kRaiseTried[] = L"SETUP_RAISE_TRIED";
constexpr DWORD kElevationRequired = 740;  // ERROR_ELEVATION_REQUIRED, which not every SDK names

}  // namespace

bool RunsAsAdministrator() { return InAdministratorsGroup() || TokenIsElevated(); }

TElevatedRun RunElevatedAgain() {
  TElevatedRun run;
  wchar_t module[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    run.error = GetLastError();
    return run;
  }
  if (GetEnvironmentVariableW(kRaiseTried, nullptr, 0) != 0) {
    run.error = kElevationRequired;
    return run;
  }
  const std::wstring parameters = Wide(CommandLineAfterProgram());
  SHELLEXECUTEINFOW info = {};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"runas";
  info.lpFile = module;
  info.lpParameters = parameters.c_str();
  // The raised copy starts in the system folder otherwise: a relative path on the command line
  // (a /LOG file) would name a file there.
  wchar_t directory[MAX_PATH] = {};
  const DWORD directoryLength = GetCurrentDirectoryW(MAX_PATH, directory);
  if (directoryLength > 0 && directoryLength < MAX_PATH) info.lpDirectory = directory;
  info.nShow = SW_SHOWNORMAL;
  SetEnvironmentVariableW(kRaiseTried, L"1");
  const BOOL started = ShellExecuteExW(&info);
  const DWORD error = started ? 0 : GetLastError();
  SetEnvironmentVariableW(kRaiseTried, nullptr);
  if (!started) {
    run.declined = error == ERROR_CANCELLED;
    if (!run.declined) run.error = error;
    return run;
  }
  run.started = true;
  if (info.hProcess) {
    WaitForSingleObject(info.hProcess, INFINITE);
    DWORD code = 1;
    if (GetExitCodeProcess(info.hProcess, &code)) run.exitCode = static_cast<int>(code);
    CloseHandle(info.hProcess);
  }
  return run;
}

}  // namespace wendrix::win
