// The files that create puts into an archive, with the names they are stored under.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wpak {

struct InputFile {
  std::string path;        // as the host opens it
  std::string storedName;  // relative to the given path's parent, backslashes between names
  size_t operand = 0;      // which of the given paths it came from
};

// Expands the paths given on the command line: a file stands for itself, a directory for
// every file below it (directories followed in sorted byte order of their names; links to
// directories are not followed, links to files are). Names are relative to each given path's
// parent, so "docs" gives "docs\a.txt"; a path that ends in "." or ".." stores its contents
// without a prefix. Files whose path is the same as skipPath (the archive being written) are
// left out. Things that are no regular file, and names that an archive cannot hold (a
// backslash inside a name on POSIX hosts), are left out with a warning on standard error.
// Raises std::runtime_error for a path that does not exist or a directory that cannot be read.
std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& paths, const std::string& skipPath);

// Puts the files in the order the method packs them: LZM codes alike files next to each other
// (by extension, then name) among the files of each given path; the given paths keep their
// order. The other methods keep the order as collected.
void OrderForMethod(uint8_t method, std::vector<InputFile>& files);

}  // namespace wpak
