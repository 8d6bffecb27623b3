// Lines for whoever started a GUI program from a command line: to its redirected output, or
// else to the console of the process that started it; nothing when there is neither.
#pragma once
#include <string>

namespace wendrix::win {

enum class TConsoleStream { Output, Error };

// A console gets UTF-16 (it shows any character so); a file or pipe gets the UTF-8 bytes.
void ConsoleLine(TConsoleStream stream, const std::string& line);

}  // namespace wendrix::win
