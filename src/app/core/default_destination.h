// Where the product goes unless the user picks another directory.
#pragma once
#include <optional>
#include <string>

namespace wendrix {

inline constexpr const char* kDefaultProgramFilesDir = "C:\\Program Files";

// The Program Files directory as stored (no backslash added), or the default when nothing
// could be read.
std::string ProgramFilesDirOr(const std::optional<std::string>& stored);

// The Program Files directory followed by `targetPath` without its first character, which
// stands for that directory whatever it is ("%\Wendrix" -> "<dir>\Wendrix"). An empty
// `targetPath` gives the directory itself.
std::string DefaultDestination(const std::string& programFilesDir, const std::string& targetPath);

// The folder of an installed version of the product (its uninstall entry's InstallLocation)
// when there is one, for an upgrade goes where the product is; else the default destination.
std::string InstalledOrDefault(const std::optional<std::string>& installed, std::string defaultDestination);

}  // namespace wendrix
