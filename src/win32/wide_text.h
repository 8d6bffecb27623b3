// The Windows border: our text is UTF-8, the wide functions take UTF-16. Text that is not valid
// UTF-8 (a name or line written by an older version) is read in the ANSI code page.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

namespace wendrix::win {

std::wstring Wide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Utf8(std::wstring_view wide);
// Text that may be in the ANSI code page, as UTF-8.
std::string Utf8OrAnsi(std::string_view text);

}  // namespace wendrix::win
