// The removal's system interface on Windows: files, folders and the registry, with the
// system's own text for every failure.
#pragma once
#include <windows.h>

#include <optional>

#include <memory>
#include <string>

#include "unwend/core/removal.h"

namespace wendrix::unwend {

// The system's message for an error code, without its line end.
std::string SystemErrorText(DWORD error);

class TWin32NoFollowFiles;

// The shell folders and data folders of the user running the uninstaller and of the machine.
TShellFolders SystemShellFolders();

class TWindowsSystem : public TRemovalSystem {
 public:
  TWindowsSystem();
  ~TWindowsSystem() override;
  // Files and folders are deleted only within these places, never through a link.
  void SetPlaces(const TInstallPlaces& places);

  bool FileExists(const std::string& path) override;
  std::string RemoveFile(const std::string& path) override;
  bool RemoveFileAtRestart(const std::string& path) override;
  bool FolderExists(const std::string& path) override;
  bool RemoveEmptyFolder(const std::string& path) override;
  std::string RemoveFolder(const std::string& path) override;
  std::optional<std::string> ReadString(TRegRoot root, const std::string& key, const std::string& name) override;
  std::string WriteString(TRegRoot root, const std::string& key, const std::string& name,
                          const std::string& data) override;
  std::string DeleteKey(TRegRoot root, const std::string& key) override;
  bool DeleteEmptyKey(TRegRoot root, const std::string& key) override;
  bool KeyExists(TRegRoot root, const std::string& key) override;
  bool ValueExists(TRegRoot root, const std::string& key, const std::string& name) override;
  std::optional<TRegText> ReadText(TRegRoot root, const std::string& key, const std::string& name) override;
  std::string WriteText(TRegRoot root, const std::string& key, const std::string& name, const TRegText& text) override;
  std::string DeleteValue(TRegRoot root, const std::string& key, const std::string& name) override;
  std::string DeleteTree(TRegRoot root, const std::string& key) override;
  void AnnounceFileTypes() override;
  void AnnounceEnvironment() override;

 private:
  std::unique_ptr<TWin32NoFollowFiles> files_;
  std::unique_ptr<TConfinedFiles> confined_;
};

}  // namespace wendrix::unwend
