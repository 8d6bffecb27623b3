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
// A program's end is signalled before everything it held is let go on some systems (Wine closes
// the ended program's files and folder a moment later): waits up to two seconds until path could
// be deleted, so that a rollback or removal right after it does not find it still in use.
void AwaitReleased(const std::wstring& path) {
  if (path.empty()) return;
  for (int attempt = 0; attempt < 40; ++attempt) {
    const HANDLE handle = CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      CloseHandle(handle);
      return;
    }
    if (GetLastError() != ERROR_SHARING_VIOLATION && GetLastError() != ERROR_ACCESS_DENIED) return;
    Sleep(50);
  }
}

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
  // Without a desktop shell to take the user from (a session with no shell, or a system that has
  // none of its own), the program starts as the setup's user, as it would without the flag.
  DWORD error = 0;
  HANDLE token = request.asOriginalUser && RaisedFromLimitedUser() ? ShellUserToken(error) : nullptr;
  if (token) {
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
  const TRunResult result = WaitFor(process.hProcess, request.wait, idle);
  if (request.wait) {
    AwaitReleased(program);
    AwaitReleased(folder);
  }
  return result;
}

}  // namespace wendrix::win
