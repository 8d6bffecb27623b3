// Output of the quiet mode: lines to the console of the process that started the uninstaller
// (or to where its output was redirected); nothing when there is neither.
#pragma once
#include <string>

namespace wendrix::unwend {

void ConsoleLine(const std::string& line);

}  // namespace wendrix::unwend
