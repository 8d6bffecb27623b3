// limited.exe PROGRAM [ARGUMENTS...]: runs PROGRAM as a user without administrator rights would,
// on the limited token linked to this process's one with the administrators group for denying
// only, waits for it and ends with its exit code (3 when it could not be started). Wine runs
// every program with full rights otherwise.
#include <windows.h>

#include <cstdio>

int wmain() {
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &own)) return std::printf("no token\n"), 3;
  TOKEN_LINKED_TOKEN linked = {};
  DWORD size = 0;
  if (!GetTokenInformation(own, TokenLinkedToken, &linked, sizeof linked, &size))
    return std::printf("no linked token: %lu\n", GetLastError()), 3;
  SID_IDENTIFIER_AUTHORITY authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0,
                                &administrators))
    return 3;
  SID_AND_ATTRIBUTES denyOnly = {administrators, 0};
  HANDLE limited = nullptr;
  if (!CreateRestrictedToken(linked.LinkedToken, 0, 1, &denyOnly, 0, nullptr, 0, nullptr, &limited))
    return std::printf("no restricted token: %lu\n", GetLastError()), 3;
  // The command line after this program's own name.
  wchar_t* rest = GetCommandLineW();
  for (bool quoted = false; *rest && (quoted || *rest != L' '); ++rest)
    if (*rest == L'"') quoted = !quoted;
  while (*rest == L' ') ++rest;
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessAsUserW(limited, nullptr, rest, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
    return std::printf("cannot start: %lu\n", GetLastError()), 3;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 3;
  GetExitCodeProcess(process.hProcess, &code);
  return static_cast<int>(code);
}
