#include <windows.h>

#include "shell/core/directories.h"
#include "win32/wide_text.h"

namespace wendrix {

namespace {

class TWin32Directories final : public TDirectoryAccess {
 public:
  bool DirectoryExists(const std::string& path) const override {
    // A drive without a medium must not bring up the system's "insert a disk" box: the
    // callers ask the user themselves.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
    const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
    SetErrorMode(previousMode);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  bool CreateDir(const std::string& path) override { return CreateDirectoryW(win::Wide(path).c_str(), nullptr) != 0; }
};

}  // namespace

TDirectoryAccess& MachineDirectories() {
  static TWin32Directories machine;
  return machine;
}

}  // namespace wendrix
