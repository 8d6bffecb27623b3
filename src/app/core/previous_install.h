// An upgrade installs over a version of the product whose log the new one replaces. The files
// the older version put below the destination, the data files it named and the shortcuts it
// made stay the product's: their lines go on into the new log, so that the uninstaller removes
// what either version installed (a shortcut or a Programs-menu folder that only the older
// version made included). The uninstaller judges every line again when it reads the log.
#pragma once
#include <string>
#include <vector>

namespace wendrix {

// The lines of the log at path ("" for none or one that cannot be read), without line ends.
std::vector<std::string> ReadLogLines(const std::string& path);

// Where the installation's shortcuts lie, each with one trailing backslash; empty when unknown.
struct TShortcutFolders {
  std::string desktop;
  std::string sendTo;
  std::string programs;  // shortcuts may lie in it or in its subfolders
};

// The "Copy: " and "CreateFile: " lines of an older log of the same product (its AppName line
// names programName) that name a file below destDir (which ends with a backslash), and its
// "CreateFile: " lines of shortcuts (.lnk) in the Desktop or SendTo folder or below the Programs
// folder: nothing from another product's log, nothing elsewhere, no name on the way that
// Windows cannot hold (".", "..", empty, a control character or reserved character, a trailing
// dot or blank, a device name), nothing that is not UTF-8. The uninstaller refuses a whole log
// for one such line, so none is carried.
// Of the product's own sections, its "Folder: " lines (folders made elsewhere, full paths of
// plain names) with the "Copy: " and "CreateFile: " lines of files in those folders, and its
// registry, file type and environment lines: whatever either version made is the uninstaller's
// to take away. (The new installation writes its own "Tasks: " line, and takes an earlier
// FileType or EnvValue line's former value as the one to restore.)
std::vector<std::string> CarriedLogLines(const std::vector<std::string>& oldLines, const std::string& productId,
                                         const std::string& destDir, const TShortcutFolders& links = {});

}  // namespace wendrix
