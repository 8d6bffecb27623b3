/*
 * Writes a locator as text and reads it back. EncodeLocator puts the header line, then one line
 * per part with zero-padded numbers. DecodeLocator splits the text into lines and checks the
 * header. It takes each part line apart field by field, and checks each number, digest and slice
 * name, the count of parts and every running sum. It raises EPayloadPartFault with one fixed
 * message for any flaw.
 */
#include "app/core/payload_locator.h"

#include <charconv>
#include <limits>

namespace wendrix {
namespace {

constexpr std::string_view kFirstLine = "WPAK payload 1";
constexpr const char* kDamagedLocator =
    "The setup program is damaged: the list of its data files cannot be read. Please download the setup again.";

// 19 digits, zeros in front; a negative value (never written) keeps its sign in front.
std::string Fixed(int64_t v) {
  const bool negative = v < 0;
  // The negation is done in unsigned arithmetic, so even the smallest int64_t, whose signed
  // negation would overflow, gets its magnitude.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string text(19, '0');
  // Digits fill from the right and the loop stops at zero, so 1234 becomes fifteen zeros then
  // "1234"; the largest int64_t has exactly 19 digits, so every non-negative value fits.
  for (size_t i = text.size(); i > 0 && magnitude; --i, magnitude /= 10) text[i - 1] = static_cast<char>('0' + magnitude % 10);
  if (negative) text[0] = '-';
  return text;
}

// The next blank-separated field of line, advancing it.
std::string_view Field(std::string_view& line) {
  // With no blank left, the whole rest is the field and line becomes empty. Two blanks in a row
  // give an empty field, which Number and the kind check refuse.
  const size_t end = line.find(' ');
  const std::string_view field = line.substr(0, end);
  line = end == std::string_view::npos ? std::string_view() : line.substr(end + 1);
  return field;
}

int64_t Number(std::string_view field) {
  int64_t v = -1;
  // from_chars takes a leading '-' but never '+'. The end check refuses "12x" and the error check
  // refuses values beyond int64_t. A negative result is refused, so every offset and size is at
  // least zero.
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), v);
  if (field.empty() || error != std::errc() || end != field.data() + field.size() || v < 0)
    throw EPayloadPartFault(kDamagedLocator);
  return v;
}

bool IsHexDigest(std::string_view text) {
  // Exactly 64 digits, lower case only, as EncodeLocator's input is expected to be; "ABC…" is
  // refused.
  if (text.size() != 64) return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// A slice is found beside the program: a plain file name, nothing that leads elsewhere.
bool IsPlainFileName(std::string_view name) {
  // No separator and no drive colon, so a slice name cannot climb out of or leave the setup's
  // folder.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

int64_t TPayloadLocator::TotalSize() const {
  int64_t total = 0;
  // The sum cannot overflow for a decoded locator, because DecodeLocator checks the same running
  // total.
  for (const TPayloadPart& part : parts) total += part.size;
  return total;
}

std::string EncodeLocator(const TPayloadLocator& locator) {
  std::string text(kFirstLine);
  text += '\n';
  for (const TPayloadPart& part : locator.parts) {
    text += part.file.empty() ? "self " : "slice ";
    text += Fixed(part.offset) + ' ' + Fixed(part.size) + ' ' + part.sha256;
    if (!part.file.empty()) text += ' ' + part.file;
    text += '\n';
  }
  return text;
}

TPayloadLocator DecodeLocator(std::string_view text) {
  TPayloadLocator locator;
  size_t at = 0;
  bool first = true;
  int64_t total = 0;
  // A final '\n' leaves at equal to the size, so no empty last line is read. An empty line inside
  // the text reaches Field as "" and is refused as an unknown kind.
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    at = end + 1;
    if (first) {
      if (line != kFirstLine) throw EPayloadPartFault(kDamagedLocator);
      first = false;
      continue;
    }
    TPayloadPart part;
    const std::string_view kind = Field(line);
    if (kind != "self" && kind != "slice") throw EPayloadPartFault(kDamagedLocator);
    part.offset = Number(Field(line));
    part.size = Number(Field(line));
    const std::string_view digest = Field(line);
    if (!IsHexDigest(digest)) throw EPayloadPartFault(kDamagedLocator);
    part.sha256 = std::string(digest);
    if (kind == "slice") {
      // For a slice, the rest of the line after the digest is the name, so blanks inside a name
      // survive.
      if (!IsPlainFileName(line)) throw EPayloadPartFault(kDamagedLocator);
      part.file = std::string(line);
    } else if (!line.empty()) {
      throw EPayloadPartFault(kDamagedLocator);
    }
    constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
    // The first test keeps offset + size, the part's end in its file, within int64_t. The second
    // keeps the running total within it. The count test runs before the push, so at most
    // kMostPayloadParts parts are kept.
    if (part.offset > kLargest - part.size || total > kLargest - part.size ||
        locator.parts.size() >= kMostPayloadParts)
      throw EPayloadPartFault(kDamagedLocator);
    total += part.size;
    locator.parts.push_back(std::move(part));
  }
  // Empty text, or a header with no part lines, is no locator.
  if (first || locator.parts.empty()) throw EPayloadPartFault(kDamagedLocator);
  return locator;
}

}  // namespace wendrix
