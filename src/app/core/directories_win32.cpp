/*
 * Gives the directory access a Win32 form: existence read from the file attributes, creation
 * through CreateDirectoryA, with one static instance serving every caller.
 */
#include <windows.h>

#include "app/core/directories.h"

namespace wendrix {

namespace {

class TWin32Directories final : public TDirectoryAccess {
 public:
  bool DirectoryExists(const std::string& path) const override {
    // A missing path and a plain file both answer false.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  bool CreateDir(const std::string& path) override { return CreateDirectoryA(path.c_str(), nullptr) != 0; }
};

}  // namespace

TDirectoryAccess& MachineDirectories() {
  static TWin32Directories machine;
  return machine;
}

}  // namespace wendrix
