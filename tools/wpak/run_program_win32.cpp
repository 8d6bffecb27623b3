/*
 * Runs a program on Windows from its argument words. Each word is converted to UTF-16 and quoted
 * so that the child's C runtime splits the command line back into the same words. Output and
 * errors go to an inheritable log file, and the call waits for the program's exit code.
 */
#ifdef _WIN32
#include <windows.h>

#include <stdexcept>

#include "sign_command.h"
#include "win32/wide_text.h"

namespace wpak {
namespace {

// One argument as the C runtime's command-line parser reads it back: quoted when it holds a
// blank or quote, backslashes doubled before a quote and at the end.
std::wstring QuotedArgument(const std::wstring& arg) {
  // A word with no blank or quote goes as it is; an empty word still needs its quotes and comes
  // out as "".
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes matter only before a quote: one backslash followed by a quote becomes three
    // backslashes and the quote, while elsewhere the count stays the same.
    out.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  // Trailing backslashes are doubled so that the closing quote added next is not escaped.
  out.append(2 * backslashes, L'\\');
  return out + L"\"";
}

}  // namespace

int RunProgram(const std::vector<std::string>& words, const std::string& outputLog) {
  std::wstring commandLine;
  for (const std::string& w : words) commandLine += (commandLine.empty() ? L"" : L" ") + QuotedArgument(wendrix::win::Wide(w));
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE log = CreateFileW(wendrix::win::Wide(outputLog).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (log == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + outputLog);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = log;
  startup.hStdError = log;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  // The parent's copy of the log handle is closed whether or not the child started.
  CloseHandle(log);
  if (!started)
    throw std::runtime_error("cannot run the sign command " + words[0] + " (error " + std::to_string(GetLastError()) + ")");
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

}  // namespace wpak
#endif
