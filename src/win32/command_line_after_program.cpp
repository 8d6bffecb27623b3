// Apart from CommandLineArguments: each program links only the one it reads its line with.
#include "win32/command_line.h"
#include "win32/wide_text.h"

namespace wendrix::win {

std::string CommandLineAfterProgram() {
  const std::wstring_view line = GetCommandLineW();
  // The program's name ends as the system's own parser ends it: at the closing quote when it
  // starts with one, else at the first blank.
  std::size_t end = 0;
  if (!line.empty() && line[0] == L'"') {
    end = line.find(L'"', 1);
    end = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    end = line.find_first_of(L" \t");
    if (end == std::wstring_view::npos) end = line.size();
  }
  std::wstring_view rest = line.substr(end);
  while (!rest.empty() && (rest.front() == L' ' || rest.front() == L'\t')) rest.remove_prefix(1);
  return Utf8(rest);
}

}  // namespace wendrix::win
