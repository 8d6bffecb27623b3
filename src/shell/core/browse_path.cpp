/*
 * Builds the browser's path text and start directory from string rules plus one existence query
 * through TDirectoryAccess.
 */
#include "shell/core/browse_path.h"

#include "shell/core/path_text.h"

namespace wendrix {

std::string BrowsePathText(const std::string& listDirectory, const std::string& appendFolder) {
  if (appendFolder.empty()) return listDirectory;
  return IncludeTrailingBackslash(listDirectory) + appendFolder;
}

std::string BrowseStartDirectory(const std::string& initialDir, const std::string& programPath,
                                 const TDirectoryAccess& directories) {
  // Any initialDir that the access reports as missing falls back to the program's own folder.
  if (directories.DirectoryExists(initialDir)) return initialDir;
  return ExtractFilePath(programPath);
}

}  // namespace wendrix
