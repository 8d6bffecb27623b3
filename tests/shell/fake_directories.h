// An in-memory directory tree for the wizard's and the browser's tests. Paths are compared as
// written, without their trailing backslashes (a drive root "C:\" is "C:"). A directory can be
// made only inside an existing one, so creating levels in the wrong order fails as on a disk.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "shell/core/directories.h"
#include "shell/core/path_text.h"

namespace wendrix::testing {

class TFakeDirectories : public TDirectoryAccess {
 public:
  explicit TFakeDirectories(std::initializer_list<std::string> existing = {}) {
    for (const std::string& dir : existing) existing_.insert(Key(dir));
  }

  bool DirectoryExists(const std::string& path) const override {
    queried.push_back(path);
    return existing_.count(Key(path)) != 0;
  }

  bool CreateDir(const std::string& path) override {
    const std::string key = Key(path);
    const std::string parent = Key(ExtractFilePath(key));
    const bool parentThere = parent.empty() || existing_.count(parent) != 0;
    if (refused.count(key) != 0 || !parentThere || existing_.count(key) != 0) {
      refusedCalls.push_back(path);
      return false;
    }
    existing_.insert(key);
    created.push_back(path);
    return true;
  }

  void Add(const std::string& dir) { existing_.insert(Key(dir)); }

  std::set<std::string> refused;               // paths whose creation the "system" refuses
  std::vector<std::string> created;            // successful CreateDir calls, in order
  std::vector<std::string> refusedCalls;       // failed CreateDir calls, in order
  mutable std::vector<std::string> queried;    // DirectoryExists calls, in order

 private:
  static std::string Key(std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return path;
  }
  std::set<std::string> existing_;
};

}  // namespace wendrix::testing
