// One user's removal cannot have the uninstaller's copy in the temporary folder deleted at the
// next restart (that needs administrator rights); the user's own RunOnce entry deletes it at
// the user's next logon instead.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace wendrix::unwend {

// The command that deletes `path` through the command processor `commandProcessor`. Nothing for
// a path the command processor would read otherwise ("%" is expanded even within quotes).
std::optional<std::string> TempCopyDeleteCommand(std::string_view commandProcessor, std::string_view path);

// The RunOnce value's name: the product's, and the copy's own name, which makes it unique.
std::string TempCopyRunOnceName(std::string_view appName, std::string_view path);

}  // namespace wendrix::unwend
