// Reading single values from the registry.
#pragma once
#include <windows.h>

#include <optional>
#include <string>

namespace wendrix::win {

// The string value `name` of the existing key `path` under `root` (a leading backslash in
// `path` is allowed). Nothing is created. Empty when the key cannot be opened or the value
// is missing or not a string (REG_SZ or REG_EXPAND_SZ, returned unexpanded).
std::optional<std::string> ReadRegistryString(HKEY root, const std::string& path, const std::string& name);

}  // namespace wendrix::win
