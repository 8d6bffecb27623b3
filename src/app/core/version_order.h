// The order of two product versions, for the question before a downgrade.
#pragma once
#include <string_view>

namespace wendrix {

// Negative when a is older than b, 0 when they are the same version, positive when newer.
// Versions are compared part by part between the dots: two parts of digits as numbers (1.10
// is newer than 1.9, 01 is 1, any length), any other pair as text, byte by byte; a missing part
// counts as 0, so 2.1 and 2.1.0 are the same. Blanks at either end are ignored.
int CompareVersions(std::string_view a, std::string_view b);

}  // namespace wendrix
