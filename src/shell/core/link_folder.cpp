/*
 * Resolves a shortcut's folder text to a directory through an injected lookup. The lookup's "key
 * missing" and "value empty" answers become two distinct ERegistryException messages.
 */
#include "shell/core/link_folder.h"

#include "shell/core/path_text.h"

namespace wendrix {

std::string ShellFolderPath(const std::string& name, const TShellFolderLookup& lookup) {
  const std::optional<std::string> path = lookup(name);
  if (!path) throw ERegistryException(std::string("Folder key \"") + kShellFoldersKey + "\" not found");
  if (path->empty()) throw ERegistryException("\"" + name + "\" item not found in registry");
  return *path;
}

// Split at the first backslash only: a sub-path keeps any further ones.
std::string LinkFolderDirectory(const std::string& linkFolder, const TShellFolderLookup& lookup) {
  // Example: "Programs\Wendrix\Tools" looks up "Programs" and appends "\Wendrix\Tools\". A name
  // without any backslash only gets one trailing backslash.
  const size_t slash = linkFolder.find('\\');
  if (slash == std::string::npos) return ShellFolderPath(linkFolder, lookup) + "\\";
  return ShellFolderPath(linkFolder.substr(0, slash), lookup) + "\\" + linkFolder.substr(slash + 1) + "\\";
}

std::string LinkWorkDir(const std::string& fileName) { return ExtractFilePath(fileName); }

}  // namespace wendrix
