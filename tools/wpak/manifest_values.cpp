/*
 * Checks one value against what the manifest schema allows for its field. First comes a length
 * range counted in UTF-8 code points, then a pattern for identifiers, versions or addresses.
 * ManifestValueFault looks the field up in kFields. It returns an empty string when the value
 * passes, or a sentence saying what is wrong. An empty value is skipped by the pattern check once
 * it meets a minimum of 0, and a field name that is not in the table raises std::invalid_argument.
 */
#include "manifest_values.h"

#include <stdexcept>

namespace wpak {
namespace {

enum class TPattern {
  Any,         // no pattern beyond the length
  Identifier,  // 2 to 8 parts of 1 to 32 characters, joined by dots
  Version,     // no \ / : * ? " < > | or control character
  Url,         // http:// or https:// and something after it
};

struct TField {
  const char* name;
  size_t minLength;
  size_t maxLength;
  TPattern pattern;
};

// From the schema's definitions of the default locale, version and installer manifests.
constexpr TField kFields[] = {
    {"PackageIdentifier", 1, 128, TPattern::Identifier},
    {"PackageVersion", 1, 128, TPattern::Version},
    {"Publisher", 2, 256, TPattern::Any},
    {"PackageName", 2, 256, TPattern::Any},
    {"License", 3, 512, TPattern::Any},
    {"ShortDescription", 3, 256, TPattern::Any},
    {"PublisherUrl", 0, 2048, TPattern::Url},
    {"InstallerUrl", 0, 2048, TPattern::Url},
    {"ProductCode", 1, 255, TPattern::Any},
};

constexpr std::string_view kNotInIdentifiers = "\\/:*?\"<>|";

// Characters as the schema counts them: code points (the text is UTF-8).
size_t Characters(const std::string& text) {
  size_t count = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string IdentifierFault(const std::string& id) {
  size_t parts = 0, start = 0;
  while (true) {
    const size_t dot = id.find('.', start);
    // For "a..b" the second part is empty, and the check stops there. A trailing dot, as in "a.",
    // also gives an empty last part.
    const std::string part = id.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    ++parts;
    if (part.empty()) return "it has an empty part between dots";
    if (Characters(part) > 32) return "its part " + part + " is longer than 32 characters";
    for (char c : part)
      if (IsControl(c) || IsBlank(static_cast<unsigned char>(c)) || kNotInIdentifiers.find(c) != std::string_view::npos)
        return "it holds a blank, a control character or one of \\ / : * ? \" < > |";
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  // The part count is checked only after every part has passed. "Publisher" alone gives "it has 1
  // part", and a nine-part id gives "9 parts".
  if (parts < 2 || parts > 8) return "it has " + std::to_string(parts) + " part" + (parts == 1 ? "" : "s") +
                                          " where the schema wants 2 to 8 joined by dots (Publisher.Product)";
  return {};
}

std::string PatternFault(TPattern pattern, const std::string& value) {
  switch (pattern) {
    case TPattern::Any:
      return {};
    case TPattern::Identifier:
      return IdentifierFault(value);
    case TPattern::Version:
      for (char c : value)
        if (IsControl(c) || kNotInIdentifiers.find(c) != std::string_view::npos)
          return "it holds a control character or one of \\ / : * ? \" < > |";
      return {};
    case TPattern::Url: {
      const size_t colon = value.find("://");
      std::string scheme = value.substr(0, colon == std::string::npos ? 0 : colon);
      for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      if ((scheme != "http" && scheme != "https") || value.size() == colon + 3)
        return "it is not an http:// or https:// address";
      for (char c : value)
        if (IsControl(c) || c == ' ') return "it holds a blank or a control character";
      return {};
    }
  }
  return {};
}

}  // namespace

std::string ManifestValueFault(std::string_view field, const std::string& value) {
  for (const TField& f : kFields) {
    if (field != f.name) continue;
    const size_t length = Characters(value);
    // Example: a Publisher of "X" is 1 character against 2 to 256, so the message is "1 character
    // where the schema wants 2 to 256".
    if (length < f.minLength || length > f.maxLength)
      return std::to_string(length) + " character" + (length == 1 ? "" : "s") + " where the schema wants " +
             std::to_string(f.minLength) + " to " + std::to_string(f.maxLength);
    // Only fields with a minimum of 0, the two Url fields, get here with an empty value, so an
    // empty address passes.
    return value.empty() ? std::string() : PatternFault(f.pattern, value);
  }
  throw std::invalid_argument("no manifest field " + std::string(field));
}

}  // namespace wpak
