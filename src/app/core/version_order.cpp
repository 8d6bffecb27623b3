#include "app/core/version_order.h"

#include <algorithm>

namespace wendrix {
namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The next part up to a dot (or the end), taken off the front of rest; "0" once rest is used up.
std::string_view NextPart(std::string_view& rest, bool& more) {
  if (!more) return "0";
  const size_t dot = rest.find('.');
  std::string_view part = rest.substr(0, dot);
  if (part.empty()) part = "0";  // "2..1" and "2." as if the 0 were written
  if (dot == std::string_view::npos) {
    more = false;
    rest = {};
  } else {
    rest.remove_prefix(dot + 1);
  }
  return part;
}

int Sign(int value) { return (value > 0) - (value < 0); }

// Numbers of any length, without overflow: leading zeros off, then the longer is larger.
int CompareNumbers(std::string_view a, std::string_view b) {
  a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
  b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return Sign(a.compare(b));
}

}  // namespace

int CompareVersions(std::string_view a, std::string_view b) {
  a = Trimmed(a);
  b = Trimmed(b);
  bool moreA = true, moreB = true;
  while (moreA || moreB) {
    const std::string_view partA = NextPart(a, moreA);
    const std::string_view partB = NextPart(b, moreB);
    const int order = AllDigits(partA) && AllDigits(partB) ? CompareNumbers(partA, partB) : Sign(partA.compare(partB));
    if (order != 0) return order;
  }
  return 0;
}

}  // namespace wendrix
