/*
 * Expands %-escapes in message text through one template shared by both argument containers, and
 * offers two checks on a text's escapes.
 */
#include "messages/message_format.h"

namespace wendrix {

namespace {

template <typename Arguments>
std::string Format(std::string_view text, const Arguments& arguments) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A '%' as the last character is copied as it is.
    if (c != '%' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    const char next = text[i + 1];
    if (next == '%') {
      out += '%';
    } else if (next == 'n') {
      out += "\r\n";
    } else if (next >= '1' && next <= '9' && static_cast<size_t>(next - '0') <= arguments.size()) {
      out += *(arguments.begin() + (next - '1'));
    } else {
      out += c;
      out += next;
    }
    ++i;
  }
  return out;
}

}  // namespace

std::string FormatMessageText(std::string_view text, std::initializer_list<std::string_view> arguments) {
  return Format(text, arguments);
}

std::string FormatMessageText(std::string_view text, const std::vector<std::string>& arguments) {
  return Format(text, arguments);
}

std::set<int> MessageArguments(std::string_view text) {
  std::set<int> numbers;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '%') continue;
    // The character after each '%' is skipped, so "%%1" uses no argument.
    if (text[i + 1] >= '1' && text[i + 1] <= '9') numbers.insert(text[i + 1] - '0');
    ++i;
  }
  return numbers;
}

std::string MessageEscapeFault(std::string_view text) {
  // Returns the first fault found, scanning from the start.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') continue;
    if (i + 1 == text.size()) return "a lone % at the end (write %% for a percent sign)";
    const char next = text[i + 1];
    if (next != '%' && next != 'n' && !(next >= '1' && next <= '9'))
      return std::string("%") + next + " is no argument (%1 to %9, %n, %%)";
    ++i;
  }
  return "";
}

}  // namespace wendrix
