// The ";"-separated lists of environment variables such as Path: taking out the one entry that
// an installation appended, and nothing else.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace wendrix::unwend {

// Entries are the same without regard to ASCII case and to trailing backslashes
// ("C:\Zorbit\bin\" is "c:\zorbit\BIN").
bool SameListEntry(std::string_view a, std::string_view b);

// `list` without its last entry that is `entry` (appended last, so the last one is the
// installation's when the user had it too): every other entry, empty ones included, stays as
// it was and in its order, and the text is never cut. Nothing when no entry is `entry`.
std::optional<std::string> WithoutListEntry(std::string_view list, std::string_view entry);

}  // namespace wendrix::unwend
