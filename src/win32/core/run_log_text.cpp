/*
 * Builds the default log file name and formats one log line, as pure string work.
 */
#include "win32/core/run_log_text.h"

namespace wendrix {

std::string RunLogFileName(std::string_view kind, std::string_view date, int number) {
  std::string digits = std::to_string(number);
  // Pads to three digits: 7 gives #007, while 1234 stays whole.
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
  return std::string(kind) + " " + std::string(date) + " #" + digits + ".txt";
}

std::string RunLogLine(std::string_view time, std::string_view text) {
  std::string line(time);
  line += "   ";
  // Bytes 0x80 and up pass unchanged, so UTF-8 text survives.
  for (const char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  line += "\r\n";
  return line;
}

}  // namespace wendrix
