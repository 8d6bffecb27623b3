// What the directory browser puts into its path field and where it opens.
#pragma once
#include <string>

#include "shell/core/directories.h"

namespace wendrix {

// The path field for the directory list's directory: the directory, one backslash ensured at
// its end and appendFolder, so that picking a parent proposes a new subfolder for the product
// ("D:\" -> "D:\Wendrix", "D:\Apps" -> "D:\Apps\Wendrix"). An empty appendFolder leaves the
// directory unchanged.
std::string BrowsePathText(const std::string& listDirectory, const std::string& appendFolder);

// The directory the list opens on: initialDir when it names an existing directory, otherwise
// the directory of programPath (the running setup program), with its trailing backslash.
std::string BrowseStartDirectory(const std::string& initialDir, const std::string& programPath,
                                 const TDirectoryAccess& directories);

}  // namespace wendrix
