#include "unwend/console.h"

#include <windows.h>

#include "win32/wide_text.h"

namespace wendrix::unwend {

namespace {

// A GUI program has standard handles only when its output was redirected; otherwise it
// borrows its parent's console, if there is one.
HANDLE OutputHandle() {
  static HANDLE output = [] {
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle && handle != INVALID_HANDLE_VALUE) return handle;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return INVALID_HANDLE_VALUE;
    return CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
  }();
  return output;
}

}  // namespace

void ConsoleLine(const std::string& line) {
  HANDLE output = OutputHandle();
  if (output == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\r\n";
  DWORD written = 0;
  // A console shows any character given in UTF-16; a redirected output gets the UTF-8 bytes.
  DWORD mode = 0;
  if (GetConsoleMode(output, &mode)) {
    const std::wstring wide = win::Wide(text);
    WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace wendrix::unwend
