/*
 * Splits the wide command line with the system's parser into UTF-8 arguments, without the
 * program's name.
 */
#include "win32/command_line.h"

#include "win32/wide_text.h"

#include <shellapi.h>

namespace wendrix::win {

std::vector<std::string> CommandLineArguments() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> result;
  // A failed split gives no arguments.
  if (!arguments) return result;
  for (int i = 1; i < count; ++i) result.push_back(Utf8(arguments[i]));
  LocalFree(arguments);
  return result;
}

}  // namespace wendrix::win
