/*
 * Converts between UTF-8 and UTF-16 in two passes: one call to measure the result, one to fill it.
 */
#include "app/utf16.h"

#include <windows.h>

namespace wendrix {

std::wstring Utf16(const std::string& text) {
  // An empty input returns early because the conversion functions fail on a zero length.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // With a null buffer and size 0 the call returns the number of UTF-16 units needed, which sizes
  // the string.
  std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0)), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
  return wide;
}

std::string Utf8(const wchar_t* text, size_t length) {
  if (length == 0) return {};
  const int size = static_cast<int>(length);
  std::string narrow(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, text, size, nullptr, 0, nullptr, nullptr)),
                     '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, size, narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
  return narrow;
}

}  // namespace wendrix
