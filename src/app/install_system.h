// The installation's system on Windows: the archive resource, files, the registry, shortcuts
// through the shell's link object, and the user's date and time format.
#pragma once
#include "app/core/installation.h"

namespace wendrix {

// The Windows implementation of TInstallSystem; it declares no fields, so each call goes to the
// system with no state kept between calls.
class TWindowsInstallSystem final : public TInstallSystem {
 public:
  std::unique_ptr<TStream> OpenArchive(TArchiver& archiver) override;
  bool FileExists(const std::string& path) override;
  bool MoveFileReplacing(const std::string& from, const std::string& to) override;
  void DeleteExistingFile(const std::string& path) override;
  // True only when opening for exclusive use fails with a sharing or lock error; a missing file
  // gives false.
  bool FileInUse(const std::string& path) override;
  bool ReplaceFileAtRestart(const std::string& from, const std::string& to) override;
  bool FolderExists(const std::string& path) override;
  bool CreateFolder(const std::string& path) override;
  // True when the path is gone afterwards, whether or not it existed before.
  bool RemoveEmptyFolder(const std::string& path) override;
  // Free bytes for this user on the volume of folder or of its nearest existing ancestor; nothing
  // when no ancestor exists or the query fails.
  std::optional<uint64_t> FreeSpace(const std::string& folder) override;
  std::optional<std::string> StoredPayloadHash() override;
  std::string DateTimeText() override;
  // Eight digits, year, month and day, the same in every locale.
  std::string DateStamp() override;
  bool RegistryKeyExists(TRegistryRoot root, const std::string& key) override;
  std::optional<std::string> ReadRegistryString(TRegistryRoot root, const std::string& key,
                                                const std::string& name) override;
  void WriteRegistryString(TRegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& value, bool createKey) override;
  std::optional<TRegistryValue> ReadRegistryValue(TRegistryRoot root, const std::string& key,
                                                  const std::string& name) override;
  // Writes back a value exactly as ReadRegistryValue returned it, into an existing key only.
  bool RestoreRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name,
                            const TRegistryValue& value) override;
  // A missing key or value counts as success.
  bool DeleteRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name) override;
  // Deletes the key only when it holds no subkeys and no values; a missing key counts as success.
  bool DeleteEmptyRegistryKey(TRegistryRoot root, const std::string& key) override;
  void WriteRegistryDword(TRegistryRoot root, const std::string& key, const std::string& name,
                          uint32_t value) override;
  // The product's own sections (install_system_registry.cpp).
  std::optional<TTypedValue> ReadTypedValue(TRegistryRoot root, const std::string& key,
                                            const std::string& name) override;
  void WriteTypedValue(TRegistryRoot root, const std::string& key, const std::string& name,
                       const TTypedValue& value) override;
  bool CreateRegistryKey(TRegistryRoot root, const std::string& key) override;
  std::vector<std::string> RegistrySubkeys(TRegistryRoot root, const std::string& key) override;
  std::vector<std::string> RegistryValueNames(TRegistryRoot root, const std::string& key) override;
  // Removes the key with everything under it; a missing key is not an error, other failures throw.
  void DeleteRegistryTree(TRegistryRoot root, const std::string& key) override;
  TConstantFolders MachineFolders(TInstallScope scope) override;
  void NotifyAssociationsChanged() override;
  void BroadcastEnvironmentChange() override;
  // With TShortcut::Path set, every field is written to that path and a failure throws.
  std::string CreateShortcut(const TShortcut& shortcut) override;
  // The path CreateShortcut would write, without creating anything.
  std::string ShortcutPath(const TShortcut& shortcut) override;
};

// A shortcut with a full path (TShortcut::Path) and every field given; raises on failure.
std::string CreateSectionShortcut(const TShortcut& shortcut);

}  // namespace wendrix
