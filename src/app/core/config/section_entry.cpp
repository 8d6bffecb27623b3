/*
 * Splits one section line into its "Name: value" parameters and writes a value back in the form
 * that split reads. ParseSectionEntry walks the line once from left to right: it takes a name up
 * to ":", then either a quoted value with doubled quotes or an unquoted value up to the next ";",
 * and stops at the first fault with a message. Names are compared with SameSectionName, which
 * folds only ASCII letters.
 */
#include "app/core/config/section_entry.h"

namespace wendrix {
namespace {

constexpr std::string_view kBlanks = " \t";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Tab is a control character here too, so a tab inside a value is refused even though blanks
// around a value are trimmed.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool HasControl(std::string_view s) {
  for (char c : s)
    if (IsControl(c)) return true;
  return false;
}

std::string_view Trim(std::string_view s) {
  const size_t first = s.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

// Parameter names use only ASCII letters, digits and "_".
bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

// Only A to Z are folded; every other byte, including bytes above 0x7F, must match exactly.
bool SameSectionName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::string ParseSectionEntry(std::string_view line, std::vector<TEntryParameter>& out) {
  out.clear();
  size_t pos = 0;
  while (true) {
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    // A line of blanks is no entry, while a ";" at the end of a line that has parameters is
    // accepted.
    if (pos == line.size()) {
      if (out.empty()) return "an empty entry";
      return {};  // a ";" at the end of the line
    }
    const size_t colon = line.find(':', pos);
    const size_t semicolon = line.find(';', pos);
    // The next part is no parameter when it has no ":" at all or its ";" comes first, as in "A: x;
    // junk; B: y", where "junk" is reported.
    if (colon == std::string_view::npos || (semicolon != std::string_view::npos && semicolon < colon)) {
      // With no ";" the npos count takes the rest of the line.
      const std::string_view part = Trim(line.substr(pos, semicolon == std::string_view::npos ? semicolon : semicolon - pos));
      if (part.empty()) return "an empty parameter (two \";\" in a row)";
      return std::string("'").append(part).append("' is no \"Name: value\" parameter");
    }
    const std::string_view name = Trim(line.substr(pos, colon - pos));
    if (name.empty()) return "a parameter without a name before its \":\"";
    for (char c : name)
      if (!IsNameCharacter(c)) return std::string("'").append(name).append("' is no parameter name");
    pos = colon + 1;
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    std::string value;
    // Blanks after ":" are skipped first, so `A:  "x"` still counts as quoted.
    if (pos < line.size() && line[pos] == '"') {
      // A quoted value ends at a quote that is not doubled.
      ++pos;
      bool closed = false;
      while (pos < line.size()) {
        if (line[pos] == '"') {
          if (pos + 1 < line.size() && line[pos + 1] == '"') {
            value += '"';
            pos += 2;
            continue;
          }
          ++pos;
          closed = true;
          break;
        }
        value += line[pos++];
      }
      if (!closed) return std::string(name) + ": a quoted value without its closing quote";
      while (pos < line.size() && IsBlank(line[pos])) ++pos;
      if (pos < line.size() && line[pos] != ';')
        return std::string(name) + ": more after the closing quote (a quote inside a value is written twice)";
    } else {
      const size_t end = line.find(';', pos);
      // An unquoted value is trimmed and may be empty: "A: ; B: x" gives A an empty value.
      value = std::string(Trim(line.substr(pos, end == std::string_view::npos ? end : end - pos)));
      if (value.find('"') != std::string::npos)
        return std::string(name) + ": a quote inside a value that does not start with one (quote the whole value and write the quote twice)";
      pos = end == std::string_view::npos ? line.size() : end;
    }
    // Checked on the unquoted value, so a doubled quote has become one quote by now.
    if (HasControl(value)) return std::string(name) + ": a control character in the value";
    for (const TEntryParameter& p : out)
      if (SameSectionName(p.name, name)) return "the parameter " + std::string(name) + " is given twice";
    out.push_back({std::string(name), std::move(value)});
    // Steps over the ";" and loops for the next parameter; the end of the line ends the entry.
    if (pos < line.size()) ++pos;  // the ";"
    else return {};
  }
}

std::string EntryValue(const std::string& value) {
  // Values without blanks, ";" or quotes stand as they are; for example `say "hi"` becomes `"say
  // ""hi"""` and the empty value becomes `""`, which ParseSectionEntry reads back as an empty
  // quoted value.
  if (!value.empty() && value.find_first_of(" \t;\"") == std::string::npos) return value;
  std::string out = "\"";
  for (char c : value) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace wendrix
