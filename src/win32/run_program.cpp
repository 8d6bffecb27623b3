#include "win32/run_program.h"

#include <windows.h>
#include <shellapi.h>

#include "win32/wide_text.h"

namespace wendrix::win {

namespace {

std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length ? Utf8(std::wstring_view(text, length)) : "system error " + std::to_string(error);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) message.pop_back();
  return message;
}

TRunResult Failed(DWORD error) { return TRunResult{false, ErrorText(error), 0}; }

// Waits for the process, letting `idle` handle the window's messages meanwhile, and takes its
// exit code; closes the handle.
TRunResult WaitFor(HANDLE process, bool wait, const std::function<void()>& idle) {
  TRunResult result{true, {}, 0};
  if (wait) {
    for (;;) {
      const DWORD woken = idle ? MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT)
                               : WaitForSingleObject(process, INFINITE);
      if (woken == WAIT_OBJECT_0) break;
      if (woken == WAIT_FAILED) {
        result = Failed(GetLastError());
        break;
      }
      idle();
    }
    DWORD code = 0;
    if (result.started && !GetExitCodeProcess(process, &code)) result = Failed(GetLastError());
    result.exitCode = code;
  }
  CloseHandle(process);
  return result;
}

// Raised from a limited user by the elevation prompt: the token's elevation type is "full".
bool RaisedFromLimitedUser() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  TOKEN_ELEVATION_TYPE type = TokenElevationTypeDefault;
  DWORD size = 0;
  const bool full = GetTokenInformation(token, TokenElevationType, &type, sizeof type, &size) && type == TokenElevationTypeFull;
  CloseHandle(token);
  return full;
}

// The desktop shell's token as a primary token: the user who started the setup, unraised.
HANDLE ShellUserToken(DWORD& error) {
  DWORD shellProcessId = 0;
  const HWND shell = GetShellWindow();
  if (!shell || !GetWindowThreadProcessId(shell, &shellProcessId)) {
    error = ERROR_NOT_FOUND;
    return nullptr;
  }
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, shellProcessId);
  HANDLE token = nullptr, primary = nullptr;
  if (process && OpenProcessToken(process, TOKEN_DUPLICATE, &token))
    DuplicateTokenEx(token, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY | TOKEN_ADJUST_DEFAULT | TOKEN_ADJUST_SESSIONID,
                     nullptr, SecurityImpersonation, TokenPrimary, &primary);
  error = GetLastError();
  if (token) CloseHandle(token);
  if (process) CloseHandle(process);
  return primary;
}

std::wstring ProgramFolder(const std::string& program) {
  const size_t slash = program.find_last_of('\\');
  return Wide(slash == std::string::npos ? std::string() : program.substr(0, slash == 2 ? 3 : slash));
}

}  // namespace

TRunResult TWindowsProgramRunner::Run(const TRunRequest& request, const std::function<void()>& idle) {
  const int show = request.hidden ? SW_HIDE : SW_SHOWNORMAL;
  const std::wstring program = Wide(request.program);
  const std::wstring parameters = Wide(request.parameters);
  const std::wstring folder = request.workingDir.empty() ? ProgramFolder(request.program) : Wide(request.workingDir);
  if (request.shellExec) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
    info.lpFile = program.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = show;
    if (!ShellExecuteExW(&info)) return Failed(GetLastError());
    // A document handed to a program that was running already has no process of its own.
    if (!info.hProcess) return TRunResult{true, {}, 0};
    return WaitFor(info.hProcess, request.wait, idle);
  }
  // The program repeats its quoted path as the command line's first word, as programs expect.
  std::wstring commandLine = L"\"" + program + L"\"" + (parameters.empty() ? L"" : L" " + parameters);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(show);
  PROCESS_INFORMATION process{};
  const wchar_t* directory = folder.empty() ? nullptr : folder.c_str();
  if (request.asOriginalUser && RaisedFromLimitedUser()) {
    DWORD error = 0;
    HANDLE token = ShellUserToken(error);
    if (!token) return TRunResult{false, "the user who started Setup could not be found: " + ErrorText(error), 0};
    const BOOL started = CreateProcessWithTokenW(token, 0, program.c_str(), commandLine.data(), 0, nullptr, directory,
                                                 &startup, &process);
    error = GetLastError();
    CloseHandle(token);
    if (!started) return Failed(error);
  } else if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, directory, &startup,
                             &process)) {
    return Failed(GetLastError());
  }
  CloseHandle(process.hThread);
  return WaitFor(process.hProcess, request.wait, idle);
}

}  // namespace wendrix::win
