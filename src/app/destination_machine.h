// The destination rule's facts from this machine: the Windows folder, the system's own
// folders, the current folder, a folder's contents, a file's start and the uninstall entry.
#pragma once
#include "app/core/destination_rule.h"
#include "app/core/install_scope.h"

namespace wendrix {

class TWindowsDestinationMachine final : public TDestinationMachine {
 public:
  // The uninstall entry is looked for in the scope's hive.
  explicit TWindowsDestinationMachine(TInstallScope scope = TInstallScope::Machine) : scope_(scope) {}
  std::string WindowsDirectory() const override;
  std::vector<TSystemFolder> SystemFolders() const override;
  std::string CurrentDirectory() const override;
  TFolderContents Contents(const std::string& folder) const override;
  std::optional<std::string> ReadFileStart(const std::string& path, size_t maxBytes) const override;
  std::optional<std::string> UninstallString(const std::string& productId) const override;

 private:
  TInstallScope scope_;
};

}  // namespace wendrix
