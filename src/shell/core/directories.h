// Directory queries and creation, behind an interface so that the wizard's and the browser's
// rules run against the machine on Windows and against a fake in tests.
#pragma once
#include <string>

namespace wendrix {

class TDirectoryAccess {
 public:
  virtual ~TDirectoryAccess() = default;
  // True when path names an existing directory (a trailing backslash is allowed).
  virtual bool DirectoryExists(const std::string& path) const = 0;
  // Creates one directory whose parent exists; false when the system refuses.
  virtual bool CreateDir(const std::string& path) = 0;
};

// The machine's own directories; defined in the Windows build only.
TDirectoryAccess& MachineDirectories();

// The platform's error text for a directory that cannot be created at all.
inline constexpr const char* kMsgCannotCreateDir = "Unable to create directory";

// Creates path and every missing parent, outermost first. Throws EInOutError with
// kMsgCannotCreateDir for an empty path; otherwise returns whether every missing level was
// created (stopping at the first refusal). An existing level, a drive ("C:\") or the top of a
// rooted path ends the walk upwards; a relative path is created below the current directory.
bool ForceDirectories(const std::string& path, TDirectoryAccess& dirs);

}  // namespace wendrix
