/*
 * Reads the three ValueData forms that need more than constants: numbers with a range limit,
 * blank-separated hex bytes, and multisz text split at {break}.
 */
#include "app/core/config/registry_data.h"

#include "app/core/config/section_entry.h"

namespace wendrix {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseRegistryNumber(std::string_view text, uint64_t max, uint64_t& value) {
  unsigned base = 10;
  if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  if (text.empty()) return false;
  uint64_t result = 0;
  for (char c : text) {
    const int digit = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
    if (digit < 0) return false;
    // Rejects before the multiplication can pass max: for "$100" with max 0xFF the value runs 1,
    // then 16, and at the last digit 16 > (255 - 0) / 16 = 15 fails; `value` is left untouched on
    // any failure.
    if (result > (max - static_cast<uint64_t>(digit)) / base) return false;
    result = result * base + static_cast<uint64_t>(digit);
  }
  value = result;
  return true;
}

bool ParseRegistryBinary(std::string_view text, std::vector<uint8_t>& bytes) {
  bytes.clear();
  size_t pos = 0;
  while (true) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    // Blanks at the end are allowed, and text of blanks alone gives no bytes.
    if (pos == text.size()) return true;
    // A single digit left at the end is no byte; on any failure `bytes` keeps the bytes read so
    // far.
    if (pos + 1 >= text.size()) return false;
    const int high = HexDigit(text[pos]), low = HexDigit(text[pos + 1]);
    if (high < 0 || low < 0) return false;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    pos += 2;
    // A byte must be followed by a blank or the end, so "0a2" fails instead of being read as 0a
    // and 2.
    if (pos < text.size() && text[pos] != ' ' && text[pos] != '\t') return false;
  }
}

std::vector<std::string> SplitMultiSz(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  // When fewer than kMultiSzBreak.size() characters remain, no break can start there, and the tail
  // goes into the last part below.
  for (size_t i = 0; i + kMultiSzBreak.size() <= text.size();) {
    if (text[i] == '{' && i + 1 < text.size() && text[i + 1] == '{') {
      i += 2;  // an escaped brace, never the start of {break}
      continue;
    }
    if (SameSectionName(text.substr(i, kMultiSzBreak.size()), kMultiSzBreak)) {
      parts.emplace_back(text.substr(start, i - start));
      i += kMultiSzBreak.size();
      start = i;
      continue;
    }
    ++i;
  }
  // Text without a break gives one part holding it all, empty text one empty part, and a trailing
  // {break} an empty last part.
  parts.emplace_back(text.substr(start));
  return parts;
}

}  // namespace wendrix
