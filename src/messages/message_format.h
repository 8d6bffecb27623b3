// A message's text with its arguments put in: "%1" to "%9" by number, so that a language can
// put them in its own order; "%n" a line break; "%%" a percent sign.
#pragma once
#include <initializer_list>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace wendrix {

// An argument beyond those given is left as it stands ("%3"), so a missing value shows.
std::string FormatMessageText(std::string_view text, std::initializer_list<std::string_view> arguments);
std::string FormatMessageText(std::string_view text, const std::vector<std::string>& arguments);

// The argument numbers a text uses ({1, 2} for "%2 of %1").
std::set<int> MessageArguments(std::string_view text);

// The reason a text's "%" escapes are malformed ("%0", "%x", "%" at its end), or "" when none.
std::string MessageEscapeFault(std::string_view text);

}  // namespace wendrix
