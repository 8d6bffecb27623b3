// UTF-8 text (the program's) to the system's UTF-16 and back, for the wide functions.
#pragma once
#include <string>

namespace wendrix {

std::wstring Utf16(const std::string& text);
std::string Utf8(const wchar_t* text, size_t length);
inline std::string Utf8(const std::wstring& text) { return Utf8(text.data(), text.size()); }

}  // namespace wendrix
