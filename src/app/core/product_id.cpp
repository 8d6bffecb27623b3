/*
 * Builds the product id from the setup's AppId, or from its Publisher and ProgramName, and says
 * why an id cannot serve. Publisher blanks are trimmed and each run folded to one. ProductIdFault
 * checks the characters, the blank ends and the length counted in UTF-16 units.
 */
#include "app/core/product_id.h"

#include <cstddef>

namespace wendrix {
namespace {

constexpr size_t kLongestId = 255;  // a registry key name's limit, in UTF-16 characters

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// UTF-16 characters of UTF-8 text: a four-byte sequence takes two.
size_t Utf16Length(std::string_view text) {
  size_t length = 0;
  for (unsigned char c : text) {
    if ((c & 0xC0) == 0x80) continue;
    length += c >= 0xF0 ? 2 : 1;
  }
  return length;
}

std::string NormalisedPublisher(std::string_view publisher) {
  std::string out;
  // blank is set only once something has been written, dropping leading blanks. A pending blank is
  // written only before the next character, dropping trailing ones: " \tZorbit  Works " gives
  // "Zorbit Works".
  bool blank = false;
  for (char c : publisher) {
    if (IsBlank(c)) {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c == '\\' ? '/' : c;
  }
  return out;
}

}  // namespace

std::string ProductId(const TSetupControl& setup) {
  // A given AppId is returned unchanged, without the publisher's normalising; ProductIdFault is
  // what judges it.
  if (!setup.AppId.empty()) return setup.AppId;
  if (setup.ProgramName.empty()) return {};
  const std::string publisher = NormalisedPublisher(setup.Publisher);
  return publisher.empty() ? setup.ProgramName : publisher + "/" + setup.ProgramName;
}

std::string ProductIdFault(std::string_view id) {
  if (id.empty()) return "it is empty";
  // The first offending character decides the message, so a control character after a backslash is
  // still reported as the backslash.
  for (char c : id) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "it holds a control character";
    if (c == '\\') return "it holds a backslash (it names one registry key)";
  }
  if (IsBlank(id.front()) || IsBlank(id.back())) return "it starts or ends with a blank";
  if (Utf16Length(id) > kLongestId) return "it is longer than 255 characters";
  return {};
}

}  // namespace wendrix
