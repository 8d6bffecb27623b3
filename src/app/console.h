// Messages of the quiet install: lines on the console of whoever started the setup (or into
// its redirected output); nothing when there is neither.
#pragma once
#include <string>

namespace wendrix {

void ConsoleLine(const std::string& line);

}  // namespace wendrix
