// Messages of the quiet install: lines on the console of whoever started the setup (or into
// its redirected error output); nothing when there is neither.
#pragma once
#include <string>

#include "win32/console.h"

namespace wendrix {

inline void ConsoleLine(const std::string& line) { win::ConsoleLine(win::TConsoleStream::Error, line); }

}  // namespace wendrix
