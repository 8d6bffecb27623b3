#include "win32/console.h"

#include <windows.h>

#include "win32/wide_text.h"

namespace wendrix::win {

namespace {

// A GUI program has a standard handle only when its output was redirected; otherwise it
// borrows its parent's console, if there is one.
HANDLE OutputHandle(TConsoleStream stream) {
  static HANDLE output = INVALID_HANDLE_VALUE;
  static bool opened = false;
  if (opened) return output;
  opened = true;
  HANDLE handle = GetStdHandle(stream == TConsoleStream::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  if (handle && handle != INVALID_HANDLE_VALUE) return output = handle;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return output;
  return output = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
}

}  // namespace

void ConsoleLine(TConsoleStream stream, const std::string& line) {
  HANDLE output = OutputHandle(stream);
  if (output == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD written = 0;
  DWORD mode = 0;
  if (GetConsoleMode(output, &mode)) {
    const std::wstring wide = Wide(text);
    WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  } else {
    WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }
}

}  // namespace wendrix::win
