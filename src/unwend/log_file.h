// Reading the install log's bytes (at most one byte more than a log may hold, so that the
// reader can refuse a larger file without reading it all).
#pragma once
#include <string>

namespace wendrix::unwend {

// True with the bytes in `text`; false with the system's reason in `error`.
bool ReadLogFile(const std::string& path, std::string& text, std::string& error);

}  // namespace wendrix::unwend
