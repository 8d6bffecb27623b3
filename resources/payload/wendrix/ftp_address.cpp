/*
 * Trims blanks and tabs and line breaks from the argument text, then strips one pair of double
 * quotes around it, so `  "a b"  ` gives `a b`.
 */
#include "ftp_address.h"

namespace wendrix_product {

std::string FtpAddressFromArguments(std::string_view arguments) {
  constexpr std::string_view kBlanks = " \t\r\n";
  const size_t first = arguments.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  std::string_view text = arguments.substr(first, arguments.find_last_not_of(kBlanks) - first + 1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  } else if (text == "\"") {
    text = {};
  }
  return std::string(text);
}

}  // namespace wendrix_product
