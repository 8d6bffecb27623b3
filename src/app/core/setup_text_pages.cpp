/*
 * Checks a license or information file's bytes and turns them into the text the setup carries: RTF
 * passes unchanged, other text loses a UTF-8 byte-order mark and gets CR LF line ends.
 */
#include "app/core/setup_text_pages.h"

#include "win32/core/text_encoding.h"

namespace wendrix {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

bool IsRtfText(std::string_view bytes) { return bytes.starts_with("{\\rtf"); }

std::string SetupTextFault(std::string_view bytes) {
  if (bytes.empty()) return "the file is empty";
  if (bytes.size() > kLargestSetupText) return "the file is larger than 1 MB";
  if (bytes.find('\0') != std::string_view::npos) return "the file holds a zero byte (it is no text)";
  if (!IsRtfText(bytes) && !text::IsValidUtf8(bytes))
    return "the file is not UTF-8 text (save it as UTF-8, or as RTF)";
  return {};
}

std::string CarriedSetupText(std::string_view bytes) {
  if (IsRtfText(bytes)) return std::string(bytes);
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 32);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r') {
      // A CR, a LF or a CR LF pair each become one CR LF: "a\rb\nc\r\nd" gives "a\r\nb\r\nc\r\nd".
      text += "\r\n";
      if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      text += "\r\n";
    } else {
      text += c;
    }
  }
  return text;
}

}  // namespace wendrix
