// The administrator's log of one run of the setup or the uninstaller (/LOG): the file's default
// name and the form of its lines. Portable, so that both programs' writers share it and it is
// tested natively.
#pragma once
#include <string>
#include <string_view>

namespace wendrix {

// The default names run from #001 to #999 on one day; with all of them taken no log is made.
inline constexpr int kRunLogMaxNumber = 999;

// "<kind> YYYY-MM-DD #NNN.txt", kind being "Setup Log" or "Uninstall Log"; date is YYYY-MM-DD.
std::string RunLogFileName(std::string_view kind, std::string_view date, int number);

// One line of the file: the time, three blanks, the text, CR LF. A line break or other control
// character inside the text becomes a blank, so that every step stays one line.
std::string RunLogLine(std::string_view time, std::string_view text);

}  // namespace wendrix
