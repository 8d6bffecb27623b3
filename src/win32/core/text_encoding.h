// UTF-8 is the text of every program here; Windows takes UTF-16. Names and lines written by
// older versions used the ANSI code page, so text that is not valid UTF-8 is read in it.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wendrix::text {

// The offset of the first byte that does not begin a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points above U+10FFFF are not well formed), or npos.
std::size_t FirstInvalidUtf8(std::string_view text);
inline bool IsValidUtf8(std::string_view text) { return FirstInvalidUtf8(text) == std::string_view::npos; }

// nullopt for text that is not valid UTF-8.
std::optional<std::u16string> Utf8ToUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD, so any UTF-16 from the system converts.
std::string Utf16ToUtf8(std::u16string_view text);

// Windows-1252, the ANSI code page of Western Windows: where no system can be asked for its
// code page (wpak on a POSIX host) it stands for it. Its five unassigned bytes map to C1 controls.
std::u16string Windows1252ToUtf16(std::string_view text);

// Text as UTF-8: valid UTF-8 as it is, anything else read in Windows-1252.
std::string Utf8OrWindows1252(std::string_view text);

// Text whose lines may each be UTF-8 or not (a file appended to by versions of both kinds):
// valid lines as they are, each other line through `convert`. Line ends are kept.
std::string Utf8ByLine(std::string_view text, const std::function<std::string(std::string_view)>& convert);

// Strips a UTF-8 byte-order mark.
std::string_view WithoutUtf8Bom(std::string_view text);

}  // namespace wendrix::text
