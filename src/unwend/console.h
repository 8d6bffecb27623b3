// Output of the quiet mode: lines to the console of the process that started the uninstaller
// (or to where its output was redirected); nothing when there is neither.
#pragma once
#include <string>

#include "win32/console.h"

namespace wendrix::unwend {

inline void ConsoleLine(const std::string& line) { win::ConsoleLine(win::TConsoleStream::Output, line); }

}  // namespace wendrix::unwend
