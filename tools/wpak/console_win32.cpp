#ifdef _WIN32
#include <windows.h>

#include "console.h"

namespace wpak {

// The C runtime's _isatty holds for any character device, the null device included, so that
// "2>NUL" would still get the progress bar drawn, character by character; only a console has a
// console mode.
bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace wpak
#endif
