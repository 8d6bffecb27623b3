#include "shell/core/directories.h"

#include "shell/core/path_text.h"
#include "compress/exceptions.h"

namespace wendrix {

namespace {

constexpr char kDriveDelimiter = ':';

std::string WithoutTrailingBackslashes(std::string dir) {
  while (!dir.empty() && dir.back() == '\\') dir.pop_back();
  return dir;
}

// Each level's parent is strictly shorter than the level, so the walk ends; it stops early at
// a level that exists, at a bare drive ("C:") and at the top of a rooted path ("\").
bool ForceLevels(const std::string& path, TDirectoryAccess& dirs) {
  const std::string dir = WithoutTrailingBackslashes(path);
  if (dir.empty() || dir.back() == kDriveDelimiter || dirs.DirectoryExists(dir)) return true;
  const std::string parent = ExtractFilePath(dir);
  if (!parent.empty() && !ForceLevels(parent, dirs)) return false;
  return dirs.CreateDir(dir);
}

}  // namespace

bool ForceDirectories(const std::string& path, TDirectoryAccess& dirs) {
  if (path.empty()) throw EInOutError(kMsgCannotCreateDir);
  return ForceLevels(path, dirs);
}

}  // namespace wendrix
