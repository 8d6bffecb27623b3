// Where a shortcut goes: a shell folder named by its value in the current user's Shell Folders
// key, optionally followed by a backslash and a sub-path ("Programs\Wendrix"). Portable, so
// that the rule is tested without a registry; TLink supplies the lookup.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "compress/exceptions.h"

namespace wendrix {

// The registry's error: a key or value that the shell folder lookup needs is missing.
class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr const char* kShellFoldersKey = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// The value `name` of the Shell Folders key: nullopt when the key cannot be opened, the
// value's text otherwise (empty when the value is missing).
using TShellFolderLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The shell folder's path for `name`. Raises ERegistryException
// "Folder key "<key path>" not found" without the key, and ""<name>" item not found in
// registry" when the value is missing or empty.
std::string ShellFolderPath(const std::string& name, const TShellFolderLookup& lookup);

// The directory of the shortcut with one trailing backslash: the folder named before the first
// backslash of linkFolder (or by all of it), then the rest unchanged.
std::string LinkFolderDirectory(const std::string& linkFolder, const TShellFolderLookup& lookup);

// The working directory of a shortcut to fileName: up to and including its last backslash or
// colon; empty when it has neither.
std::string LinkWorkDir(const std::string& fileName);

}  // namespace wendrix
