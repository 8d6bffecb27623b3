#include "unwend/log_file.h"

#include <windows.h>

#include "unwend/core/install_log.h"
#include "unwend/windows_system.h"
#include "win32/core/text_encoding.h"
#include "win32/wide_text.h"

namespace wendrix::unwend {

bool ReadLogFile(const std::string& path, std::string& text, std::string& error) {
  HANDLE file = CreateFileW(win::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = SystemErrorText(GetLastError());
    return false;
  }
  text.assign(kMaxLogSize + 1, '\0');
  std::size_t got = 0;
  bool ok = true;
  while (got < text.size()) {
    DWORD chunk = 0;
    if (!ReadFile(file, text.data() + got, static_cast<DWORD>(text.size() - got), &chunk, nullptr)) {
      error = SystemErrorText(GetLastError());
      ok = false;
      break;
    }
    if (chunk == 0) break;
    got += chunk;
  }
  CloseHandle(file);
  text.resize(got);
  // A log from an older setup was written in the ANSI code page; each such line is read in it.
  text = text::Utf8ByLine(text, [](std::string_view line) { return win::Utf8OrAnsi(line); });
  return ok;
}

}  // namespace wendrix::unwend
