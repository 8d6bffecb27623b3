// An upgrade installs over a version of the product whose log the new one replaces. The files
// the older version put below the destination, and the data files it named, stay the product's:
// their lines go on into the new log, so that the uninstaller removes what either version
// installed. The uninstaller judges every line again when it reads the log.
#pragma once
#include <string>
#include <vector>

namespace wendrix {

// The lines of the log at path ("" for none or one that cannot be read), without line ends.
std::vector<std::string> ReadLogLines(const std::string& path);

// The "Copy: " and "CreateFile: " lines of an older log of the same product (its AppName line
// names programName) that name a file below destDir (which ends with a backslash): nothing
// from another product's log, nothing outside the destination, no "." or ".." or empty name on
// the way, no control character, nothing that is not UTF-8.
std::vector<std::string> CarriedLogLines(const std::vector<std::string>& oldLines, const std::string& programName,
                                         const std::string& destDir);

}  // namespace wendrix
