/*
 * Converts between UTF-8 and UTF-16 in two calls: the first asks for the length, the second fills
 * a string of that size.
 */
#include "win32/wide_text.h"

#include "win32/core/text_encoding.h"

namespace wendrix::win {

std::wstring Wide(std::string_view utf8) {
  const UINT codePage = text::IsValidUtf8(utf8) ? CP_UTF8 : CP_ACP;
  const int size = static_cast<int>(utf8.size());
  // Empty input or a failed call gives length 0, which leaves the string empty and skips the
  // second call.
  std::wstring out(static_cast<std::size_t>(MultiByteToWideChar(codePage, 0, utf8.data(), size, nullptr, 0)), L'\0');
  if (!out.empty()) MultiByteToWideChar(codePage, 0, utf8.data(), size, out.data(), static_cast<int>(out.size()));
  return out;
}

std::string Utf8(std::wstring_view wide) {
  const int size = static_cast<int>(wide.size());
  std::string out(
      static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
  if (!out.empty())
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, out.data(), static_cast<int>(out.size()), nullptr, nullptr);
  return out;
}

std::string Utf8OrAnsi(std::string_view text) {
  if (text::IsValidUtf8(text)) return std::string(text);
  // Invalid UTF-8 is decoded in the ANSI code page by Wide, then encoded back as UTF-8.
  return Utf8(Wide(text));
}

}  // namespace wendrix::win
