// The installation's undo record. It stands between the installation and the machine: every
// change made through it (a folder made, a file written or deleted, a registry value, a
// shortcut) is written down before it is made, together with what stood there, so that a
// failed or cancelled installation can put the machine back as it found it. A file that is
// replaced or deleted is not destroyed but moved aside beside itself until Commit.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/core/installation.h"

namespace wendrix {

// A file that has to be replaced cannot be: another program holds it open.
class EFileInUse : public Exception {
 public:
  EFileInUse(const std::string& path);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class TInstallJournal final : public TInstallSystem {
 public:
  explicit TInstallJournal(TInstallSystem& machine) : machine_(machine) {}
  TInstallJournal(const TInstallJournal&) = delete;
  TInstallJournal& operator=(const TInstallJournal&) = delete;

  // Starts recording; what an earlier run recorded is forgotten.
  void Begin();
  // Makes every missing folder of path, each one recorded.
  void CreateFolders(const std::string& path);
  // Before a file is written at path (by the engine, the log): an existing file is moved aside
  // (raises EFileInUse when it is held open or cannot be moved) and the path is recorded as
  // written. backupName, when not empty, is the file's name below the backup folder.
  void PrepareFile(const std::string& path, const std::string& backupName = {});
  // The installation is complete: what was set aside goes, into backupDir (ending with a
  // backslash) under its backup name when that is given. Nothing here can fail the
  // installation any more; what cannot be moved or deleted stays.
  void Commit(const std::string& backupDir);
  // Undoes everything recorded, latest first. Returns the things that could not be put back
  // (empty: the machine is as it was).
  std::vector<std::string> Rollback();

  // Reads pass through; changes are recorded, then made.
  std::unique_ptr<TStream> OpenArchive(TArchiver& archiver) override { return machine_.OpenArchive(archiver); }
  bool FileExists(const std::string& path) override { return machine_.FileExists(path); }
  bool MoveFileReplacing(const std::string& from, const std::string& to) override;
  void DeleteExistingFile(const std::string& path) override;
  bool FileInUse(const std::string& path) override { return machine_.FileInUse(path); }
  // Not undone: the installation sets these last, when nothing else can fail it.
  bool ReplaceFileAtRestart(const std::string& from, const std::string& to) override {
    return machine_.ReplaceFileAtRestart(from, to);
  }
  bool FolderExists(const std::string& path) override { return machine_.FolderExists(path); }
  bool CreateFolder(const std::string& path) override;
  bool RemoveEmptyFolder(const std::string& path) override;
  std::optional<uint64_t> FreeSpace(const std::string& folder) override { return machine_.FreeSpace(folder); }
  std::optional<std::string> StoredPayloadHash() override { return machine_.StoredPayloadHash(); }
  std::string DateTimeText() override { return machine_.DateTimeText(); }
  std::string DateStamp() override { return machine_.DateStamp(); }
  bool RegistryKeyExists(TRegistryRoot root, const std::string& key) override {
    return machine_.RegistryKeyExists(root, key);
  }
  std::optional<std::string> ReadRegistryString(TRegistryRoot root, const std::string& key,
                                                const std::string& name) override {
    return machine_.ReadRegistryString(root, key, name);
  }
  void WriteRegistryString(TRegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& value, bool createKey) override;
  void WriteRegistryDword(TRegistryRoot root, const std::string& key, const std::string& name,
                          uint32_t value) override;
  std::optional<TRegistryValue> ReadRegistryValue(TRegistryRoot root, const std::string& key,
                                                  const std::string& name) override {
    return machine_.ReadRegistryValue(root, key, name);
  }
  bool RestoreRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name,
                            const TRegistryValue& value) override;
  bool DeleteRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name) override;
  bool DeleteEmptyRegistryKey(TRegistryRoot root, const std::string& key) override;
  std::optional<TTypedValue> ReadTypedValue(TRegistryRoot root, const std::string& key,
                                            const std::string& name) override {
    return machine_.ReadTypedValue(root, key, name);
  }
  void WriteTypedValue(TRegistryRoot root, const std::string& key, const std::string& name,
                       const TTypedValue& value) override;
  bool CreateRegistryKey(TRegistryRoot root, const std::string& key) override;
  std::vector<std::string> RegistrySubkeys(TRegistryRoot root, const std::string& key) override {
    return machine_.RegistrySubkeys(root, key);
  }
  std::vector<std::string> RegistryValueNames(TRegistryRoot root, const std::string& key) override {
    return machine_.RegistryValueNames(root, key);
  }
  // The whole tree is recorded first (every key, every value as stored), so that it can be
  // made again.
  void DeleteRegistryTree(TRegistryRoot root, const std::string& key) override;
  TConstantFolders MachineFolders(TInstallScope scope) override { return machine_.MachineFolders(scope); }
  void NotifyAssociationsChanged() override { machine_.NotifyAssociationsChanged(); }
  void BroadcastEnvironmentChange() override { machine_.BroadcastEnvironmentChange(); }
  std::string CreateShortcut(const TShortcut& shortcut) override;
  std::string ShortcutPath(const TShortcut& shortcut) override { return machine_.ShortcutPath(shortcut); }

 private:
  enum class TKind { Folder, File, Aside, Moved, Key, Value, DeletedKey };
  struct TEntry {
    TKind kind;
    TRegistryRoot root;
    bool had;       // a value: it was there before
    uint32_t type;  // a value's former type
    std::string path;   // folder, file, the original of an aside file, a move's source; a key (made or deleted)
    std::string other;  // the aside file, a move's target; a value's name
    std::string data;   // an aside file's name below the backup folder; a value's former bytes
  };

  // One place that adds entries, so that the list's code exists once.
  TEntry& Record(TKind kind, const std::string& path, const std::string& other = {}, const std::string& data = {},
                 TRegistryRoot root = TRegistryRoot::LocalMachine);
  void RecordValue(TRegistryRoot root, const std::string& key, const std::string& name);
  void SetAside(const std::string& path, const std::string& backupName);
  void RecordKeys(TRegistryRoot root, const std::string& key);
  void RecordTree(TRegistryRoot root, const std::string& key, int depth);
  bool Undo(const TEntry& entry);

  TInstallSystem& machine_;
  std::vector<TEntry> entries_;
};

}  // namespace wendrix
