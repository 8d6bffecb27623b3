/*
 * Looks a text up by id in the chosen language, then in the fallback table, and formats it. In a
 * right-to-left language, arguments and standalone values are wrapped in isolate marks.
 */
#include "messages/message_catalog.h"

#include <vector>

#include "messages/message_format.h"

namespace wendrix {
namespace {

constexpr char kFirstStrongIsolate[] = "\xE2\x81\xA8";  // U+2068
constexpr char kPopIsolate[] = "\xE2\x81\xA9";          // U+2069

}  // namespace

std::string TMessageCatalog::Text(std::string_view id, std::initializer_list<std::string_view> arguments) const {
  auto found = language_.Texts.find(id);
  if (found == language_.Texts.end()) {
    found = fallback_.Texts.find(id);
    if (found == fallback_.Texts.end()) return std::string(id);
  }
  if (!language_.RightToLeft) return FormatMessageText(found->second, arguments);
  std::vector<std::string> isolated;
  // Each argument goes through Value to be wrapped; the wrapped strings need owned storage, hence
  // the vector overload.
  for (std::string_view argument : arguments) isolated.push_back(Value(argument));
  return FormatMessageText(found->second, isolated);
}

std::string TMessageCatalog::Value(std::string_view value) const {
  if (!language_.RightToLeft) return std::string(value);
  return kFirstStrongIsolate + std::string(value) + kPopIsolate;
}

}  // namespace wendrix
