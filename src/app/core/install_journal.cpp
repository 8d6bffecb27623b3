/*
 * Records each change the installation makes to files, folders and the registry before making it,
 * so that a failed installation can be taken back. Most public operations first read what is
 * there, append an entry through Record, then ask machine_ to act, popping the entry when the act
 * fails. Begin clears the record; Commit ends a successful run by moving set-aside files to the
 * backup folder or deleting them; Rollback undoes the entries latest first and returns what
 * stayed. Changes are also written to the setup log.
 */
#include "app/core/install_journal.h"

#include <utility>

#include "app/core/setup_log.h"
#include "app/core/setup_log_lines.h"

namespace wendrix {

namespace {

// Beside the original, so that setting aside is a rename on the same drive.
constexpr const char* kAsideSuffix = ".~old";

// The folder part of a path, without its last separator; empty when there is none.
std::string ParentOf(const std::string& path) {
  // ParentOf of C:\a\b is C:\a; a path with no separator gives empty, which ends the upward walks
  // in CreateFolders and RecordKeys.
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// A registry value as the administrator's log names it.
std::string ValuePlace(TRegistryRoot root, const std::string& key, const std::string& name) {
  return std::string(RegistryRootName(root)) + "\\" + key + " [" + (name.empty() ? "(default)" : name) + "]";
}

std::string WithoutTrailingSeparators(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

}  // namespace

EFileInUse::EFileInUse(const std::string& path)
    : Exception("The file " + path + " is in use by another program and cannot be replaced."), path_(path) {}

void TInstallJournal::Begin() { entries_.clear(); }

TInstallJournal::TEntry& TInstallJournal::Record(TKind kind, const std::string& path, const std::string& other,
                                                 const std::string& data, TRegistryRoot root) {
  // The returned reference lasts only until the next push_back, so callers use it at once.
  entries_.push_back(TEntry{kind, root, false, 0, path, other, data});
  return entries_.back();
}

void TInstallJournal::RecordValue(TRegistryRoot root, const std::string& key, const std::string& name) {
  // had and type keep whether a value existed, so Undo restores the old one or deletes one the
  // installation added.
  const std::optional<TRegistryValue> previous = machine_.ReadRegistryValue(root, key, name);
  TEntry& entry = Record(TKind::Value, key, name, previous ? previous->Data : std::string(), root);
  entry.had = previous.has_value();
  entry.type = previous ? previous->Type : 0;
}

void TInstallJournal::CreateFolders(const std::string& path) {
  std::vector<std::string> missing;
  // Walks up to the first existing folder, then creates downward, each level journaled: for
  // C:\a\b\c with only C:\a present, makes C:\a\b, then C:\a\b\c.
  for (std::string level = WithoutTrailingSeparators(path); !level.empty() && !machine_.FolderExists(level);
       level = ParentOf(level))
    missing.push_back(level);
  for (auto level = missing.rbegin(); level != missing.rend(); ++level)
    if (!CreateFolder(*level)) throw EInOutError("Unable to create directory " + *level);
}

void TInstallJournal::PrepareFile(const std::string& path, const std::string& backupName) {
  // The old file is set aside before the File entry is recorded, so rollback deletes the new file
  // first, then moves the old one back.
  if (machine_.FileExists(path)) SetAside(path, backupName);
  Record(TKind::File, path);
  SetupLog("File written: " + path);
}

void TInstallJournal::SetAside(const std::string& path, const std::string& backupName) {
  // A file in use is refused before anything is recorded.
  if (machine_.FileInUse(path)) throw EFileInUse(path);
  std::string aside = path + kAsideSuffix;
  // The first free name wins: x.~old, then x.~old1, x.~old2.
  for (int n = 1; machine_.FileExists(aside); ++n) aside = path + kAsideSuffix + std::to_string(n);
  // Recorded before the move and popped when it fails, so the journal holds only moves that
  // happened.
  Record(TKind::Aside, path, aside, backupName);
  if (!machine_.MoveFileReplacing(path, aside)) {
    entries_.pop_back();
    throw EFileInUse(path);
  }
  SetupLog("Set aside: " + path + " as " + aside);
}

bool TInstallJournal::MoveFileReplacing(const std::string& from, const std::string& to) {
  // An existing target is set aside first, so rollback can bring it back after moving the file
  // away.
  if (machine_.FileExists(to)) SetAside(to, {});
  Record(TKind::Moved, from, to);
  if (!machine_.MoveFileReplacing(from, to)) {
    entries_.pop_back();
    return false;
  }
  SetupLog("Moved: " + from + " to " + to);
  return true;
}

void TInstallJournal::DeleteExistingFile(const std::string& path) {
  if (machine_.FileExists(path)) SetAside(path, {});
}

bool TInstallJournal::CreateFolder(const std::string& path) {
  Record(TKind::Folder, path);
  if (!machine_.CreateFolder(path)) {
    entries_.pop_back();
    return false;
  }
  SetupLog("Folder made: " + path);
  return true;
}

// Removing a folder is not undone: only empty ones go, and the installation removes none.
bool TInstallJournal::RemoveEmptyFolder(const std::string& path) { return machine_.RemoveEmptyFolder(path); }

void TInstallJournal::RecordKeys(TRegistryRoot root, const std::string& key) {
  std::vector<std::string> missing;
  // Only records the missing keys, outermost first; the write that follows creates them.
  for (std::string level = key; !level.empty() && !machine_.RegistryKeyExists(root, level); level = ParentOf(level))
    missing.push_back(level);
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    Record(TKind::Key, *level, {}, {}, root);
    SetupLog(std::string("Registry key made: ") + RegistryRootName(root) + "\\" + *level);
  }
}

void TInstallJournal::WriteRegistryString(TRegistryRoot root, const std::string& key, const std::string& name,
                                          const std::string& value, bool createKey) {
  // Without createKey no keys are recorded, so rollback takes back the value alone.
  if (createKey) RecordKeys(root, key);
  RecordValue(root, key, name);
  machine_.WriteRegistryString(root, key, name, value, createKey);
  SetupLog("Registry value: " + ValuePlace(root, key, name) + " = " + LoggedValueData(kRegSz, value));
}

void TInstallJournal::WriteRegistryDword(TRegistryRoot root, const std::string& key, const std::string& name,
                                         uint32_t value) {
  RecordKeys(root, key);
  RecordValue(root, key, name);
  machine_.WriteRegistryDword(root, key, name, value);
  SetupLog("Registry value: " + ValuePlace(root, key, name) + " = " + std::to_string(value));
}

bool TInstallJournal::RestoreRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name,
                                           const TRegistryValue& value) {
  // The value in place is recorded before it is overwritten, so rollback takes back the restore
  // too.
  RecordValue(root, key, name);
  SetupLog("Registry value: " + ValuePlace(root, key, name) + " = " + LoggedValueData(value.Type, value.Data));
  return machine_.RestoreRegistryValue(root, key, name, value);
}

bool TInstallJournal::DeleteRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name) {
  RecordValue(root, key, name);
  SetupLog("Registry value deleted: " + ValuePlace(root, key, name));
  return machine_.DeleteRegistryValue(root, key, name);
}

// An empty key carries nothing but its name; deleting one is not undone.
bool TInstallJournal::DeleteEmptyRegistryKey(TRegistryRoot root, const std::string& key) {
  return machine_.DeleteEmptyRegistryKey(root, key);
}

void TInstallJournal::WriteTypedValue(TRegistryRoot root, const std::string& key, const std::string& name,
                                      const TTypedValue& value) {
  RecordKeys(root, key);
  RecordValue(root, key, name);
  machine_.WriteTypedValue(root, key, name, value);
  SetupLog("Registry value: " + ValuePlace(root, key, name) + " = " + LoggedValueData(value.Type, value.Data));
}

bool TInstallJournal::CreateRegistryKey(TRegistryRoot root, const std::string& key) {
  RecordKeys(root, key);
  return machine_.CreateRegistryKey(root, key);
}

// Children first, then the key's values, then the key: undone latest first, the key is made
// again before its values and its subkeys.
void TInstallJournal::RecordTree(TRegistryRoot root, const std::string& key, int depth) {
  // Deeper than the registry allows (512 levels): a loop through a link; recorded no further.
  if (depth > 512) throw Exception("Failed to delete key '" + key + "': it is nested too deeply");
  // For key K with subkey S holding value v, the entries are S[v], DeletedKey S, K's values,
  // DeletedKey K; rollback makes K, restores K's values, makes S, then restores v.
  for (const std::string& subkey : machine_.RegistrySubkeys(root, key)) RecordTree(root, key + "\\" + subkey, depth + 1);
  for (const std::string& name : machine_.RegistryValueNames(root, key)) RecordValue(root, key, name);
  Record(TKind::DeletedKey, key, {}, {}, root);
}

void TInstallJournal::DeleteRegistryTree(TRegistryRoot root, const std::string& key) {
  // An absent key is neither recorded nor logged.
  if (!machine_.RegistryKeyExists(root, key)) return;
  RecordTree(root, key, 0);
  machine_.DeleteRegistryTree(root, key);
  SetupLog(std::string("Registry key deleted: ") + RegistryRootName(root) + "\\" + key);
}

std::string TInstallJournal::CreateShortcut(const TShortcut& shortcut) {
  const std::string path = machine_.ShortcutPath(shortcut);
  // The shortcut's folders and any file already at its path are journaled before the shortcut is
  // written.
  CreateFolders(ParentOf(path));
  PrepareFile(path);
  SetupLog("Shortcut: " + path + " to " + shortcut.FileName + (shortcut.Arguments.empty() ? "" : " " + shortcut.Arguments));
  return machine_.CreateShortcut(shortcut);
}

void TInstallJournal::Commit(const std::string& backupDir) {
  // entries_ is emptied first, so the Folder entries that CreateFolders records below do not
  // disturb the loop; the clear at the end drops them.
  std::vector<TEntry> entries = std::exchange(entries_, {});
  for (const TEntry& entry : entries) {
    if (entry.kind != TKind::Aside) continue;
    // A failure on one entry is swallowed and the loop goes on with the others.
    try {
      // With a backup folder and a backup name, the set-aside file goes to backupDir joined to the
      // name with no separator added; otherwise it is deleted.
      if (!backupDir.empty() && !entry.data.empty()) {
        const std::string target = backupDir + entry.data;
        CreateFolders(ParentOf(target));
        // A backup that cannot be moved stays where it was set aside: it is the user's.
        if (machine_.MoveFileReplacing(entry.other, target)) SetupLog("Backed up: " + entry.path + " to " + target);
        continue;
      }
      machine_.DeleteExistingFile(entry.other);
      SetupLog("Replaced file dropped: " + entry.other);
    } catch (const std::exception&) {
    }
  }
  entries_.clear();
}

std::vector<std::string> TInstallJournal::Rollback() {
  std::vector<std::string> left;
  std::vector<TEntry> entries = std::exchange(entries_, {});
  // Latest first, so each change is undone against the state it left behind.
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
    bool undone = false;
    try {
      // An exception counts as not undone: the entry is reported and the walk goes on.
      undone = Undo(*entry);
    } catch (const std::exception&) {
    }
    if (undone) continue;
    // The path says what it is: a file or folder, or a registry key (and the value's name).
    left.push_back(entry->kind == TKind::Value ? entry->path + " [" + entry->other + "]" : entry->path);
    SetupLog("Rollback: could not put back " + left.back());
  }
  // With 10 changes and 2 left, the line reads "8 of 10".
  SetupLog("Rollback: " + std::to_string(entries.size() - left.size()) + " of " + std::to_string(entries.size()) + " changes taken back");
  return left;
}

bool TInstallJournal::Undo(const TEntry& entry) {
  switch (entry.kind) {
    case TKind::Folder: return machine_.RemoveEmptyFolder(entry.path);
    case TKind::File:
      // Succeeds when the file is gone afterwards, whether or not it was there.
      if (machine_.FileExists(entry.path)) machine_.DeleteExistingFile(entry.path);
      return !machine_.FileExists(entry.path);
    case TKind::Aside:
    // Both move the other path back over the recorded one.
    case TKind::Moved: return machine_.MoveFileReplacing(entry.other, entry.path);
    // A key that could not be made at all is no key to take back.
    case TKind::Key:
      return !machine_.RegistryKeyExists(entry.root, entry.path) || machine_.DeleteEmptyRegistryKey(entry.root, entry.path);
    // A deleted key is made again empty; its values return through their own Value entries, undone
    // after it.
    case TKind::DeletedKey: return machine_.CreateRegistryKey(entry.root, entry.path);
    case TKind::Value:
      // A value that was never written (its key could not even be made) is no value to take back.
      return entry.had ? machine_.RestoreRegistryValue(entry.root, entry.path, entry.other, {entry.type, entry.data})
                       : !machine_.ReadRegistryValue(entry.root, entry.path, entry.other) ||
                             machine_.DeleteRegistryValue(entry.root, entry.path, entry.other);
  }
  // Reached only for a kind the switch does not name.
  return false;
}

}  // namespace wendrix
