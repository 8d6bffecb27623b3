// A file system and registry in memory for the removal's tests: every change is recorded in
// order, values keep their type, keys their subkeys.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "unwend/core/log_path.h"
#include "unwend/core/removal.h"

namespace wendrix::unwend::fakes {

// Each removal call works on plain sets and maps; a change appends a line to calls before it is
// carried out, so refused or failing attempts are recorded too.
class TFakeSystem : public TRemovalSystem {
 public:
  // Keyed by AsciiLower of CanonicalPath, the form FileExists and RemoveFile look up.
  std::set<std::string> files;    // lower-case canonical paths
  std::set<std::string> folders;
  // RemoveFile returns the mapped reason for such a path and leaves the file in place.
  std::map<std::string, std::string> locked;  // path -> the reason DeleteFile gives
  // One entry per key, by root and lower-case key name; a subkey is a separate entry whose name
  // starts with its parent's plus a backslash, and a key with no values is an entry with an empty
  // map.
  std::map<std::pair<TRegRoot, std::string>, std::map<std::string, std::string>> keys;
  // The values of type REG_EXPAND_SZ (the others are REG_SZ): root, key (lower case), name.
  std::set<std::tuple<TRegRoot, std::string, std::string>> expand;
  // Lines begin with "delete", "delete at restart", "rmdir", "write", "delvalue", "deltree" or
  // "delkey"; reads are never recorded.
  std::vector<std::string> calls;  // every change, in order
  int fileTypeAnnouncements = 0;
  int environmentAnnouncements = 0;

  // Parent folders are added up to, but not including, a path of drive-root length such as c:\.
  void AddFile(const std::string& path) {
    files.insert(AsciiLower(CanonicalPath(path)));
    for (std::string folder = ParentFolder(path); folder.size() > 3; folder = ParentFolder(folder))
      folders.insert(AsciiLower(folder));
  }
  // Null when the exact key has no entry; the pointer stays valid until that entry is erased.
  std::map<std::string, std::string>* Key(TRegRoot root, const std::string& key) {
    auto found = keys.find({root, AsciiLower(key)});
    return found == keys.end() ? nullptr : &found->second;
  }
  // Creates the key when missing, unlike WriteString, which fails on a missing key; used to set
  // the starting state.
  void SetValue(TRegRoot root, const std::string& key, const std::string& name, const std::string& data) {
    keys[{root, AsciiLower(key)}][name] = data;
  }

  bool FileExists(const std::string& path) override { return files.count(AsciiLower(CanonicalPath(path))) != 0; }
  // Deleting a file that is not there succeeds.
  std::string RemoveFile(const std::string& path) override {
    calls.push_back("delete " + path);
    const std::string lower = AsciiLower(CanonicalPath(path));
    if (auto lock = locked.find(lower); lock != locked.end()) return lock->second;
    files.erase(lower);
    return {};
  }
  // Queues nothing: the file stays in files, and only the request is recorded.
  bool RemoveFileAtRestart(const std::string& path) override {
    if (!restartTakesRequests) return false;
    calls.push_back("delete at restart " + path);
    return true;
  }
  // False by default, so restart requests are refused and go unrecorded.
  bool restartTakesRequests = false;  // as for an administrator
  bool FolderExists(const std::string& path) override { return folders.count(AsciiLower(CanonicalPath(path))) != 0; }
  // Fails while any file or folder lies inside; otherwise succeeds even for a folder that was not
  // there.
  bool RemoveEmptyFolder(const std::string& path) override {
    calls.push_back("rmdir " + path);
    for (const auto* set : {&files, &folders})
      for (const std::string& entry : *set)
        if (IsInside(entry, path)) return false;
    folders.erase(AsciiLower(CanonicalPath(path)));
    return true;
  }
  std::optional<std::string> ReadString(TRegRoot root, const std::string& key, const std::string& name) override {
    auto* values = Key(root, key);
    if (!values) return std::nullopt;
    auto found = values->find(name);
    if (found == values->end()) return std::nullopt;
    return found->second;
  }
  // The record holds the data but not the value's name; the value's type flag in expand is left as
  // it was.
  std::string WriteString(TRegRoot root, const std::string& key, const std::string& name,
                          const std::string& data) override {
    calls.push_back("write " + KeyName(root, key) + " " + data);
    auto* values = Key(root, key);
    if (!values) return "no such key";
    (*values)[name] = data;
    return {};
  }
  // A key counts as present if it or any subkey has an entry; matching on the name plus a
  // backslash keeps "a\b" from matching "a\bc".
  bool KeyExists(TRegRoot root, const std::string& key) override {
    const std::string lower = AsciiLower(key);
    for (const auto& entry : keys)
      if (entry.first.first == root && (entry.first.second == lower || entry.first.second.rfind(lower + "\\", 0) == 0))
        return true;
    return false;
  }
  bool ValueExists(TRegRoot root, const std::string& key, const std::string& name) override {
    return ReadString(root, key, name).has_value();
  }
  std::optional<TRegText> ReadText(TRegRoot root, const std::string& key, const std::string& name) override {
    const auto data = ReadString(root, key, name);
    if (!data) return std::nullopt;
    return TRegText{*data, expand.count({root, AsciiLower(key), name}) != 0};
  }
  // On a failed write the type flag is not touched; on success it is set or cleared to match the
  // text.
  std::string WriteText(TRegRoot root, const std::string& key, const std::string& name,
                        const TRegText& text) override {
    std::string error = WriteString(root, key, name, text.data);
    if (!error.empty()) return error;
    if (text.expand) expand.insert({root, AsciiLower(key), name});
    else expand.erase({root, AsciiLower(key), name});
    return {};
  }
  std::string DeleteValue(TRegRoot root, const std::string& key, const std::string& name) override {
    calls.push_back("delvalue " + KeyName(root, key) + " " + name);
    auto* values = Key(root, key);
    // A missing key and a missing value both give "no such value".
    if (!values || values->erase(name) == 0) return "no such value";
    return {};
  }
  // Removes the key and every subkey entry under the same root; "no such key" only when none of
  // them existed.
  std::string DeleteTree(TRegRoot root, const std::string& key) override {
    calls.push_back("deltree " + KeyName(root, key));
    const std::string lower = AsciiLower(key);
    bool found = false;
    for (auto entry = keys.begin(); entry != keys.end();) {
      const bool below = entry->first.first == root &&
                         (entry->first.second == lower || entry->first.second.rfind(lower + "\\", 0) == 0);
      found = found || below;
      entry = below ? keys.erase(entry) : std::next(entry);
    }
    return found ? std::string() : std::string("no such key");
  }
  void AnnounceFileTypes() override { ++fileTypeAnnouncements; }
  void AnnounceEnvironment() override { ++environmentAnnouncements; }
  // Removes only the exact key's entry; any subkeys stay.
  std::string DeleteKey(TRegRoot root, const std::string& key) override {
    calls.push_back("delkey " + KeyName(root, key));
    return keys.erase({root, AsciiLower(key)}) ? std::string() : std::string("no such key");
  }
  // Refuses a key with values or with any subkey; a key that does not exist counts as removed, and
  // only a real erase is recorded.
  bool DeleteEmptyKey(TRegRoot root, const std::string& key) override {
    const std::string lower = AsciiLower(key);
    for (const auto& [place, values] : keys) {
      if (place.first != root) continue;
      if (place.second == lower && !values.empty()) return false;
      if (place.second.rfind(lower + "\\", 0) == 0) return false;
    }
    if (keys.erase({root, lower})) calls.push_back("delkey " + KeyName(root, key));
    return true;
  }
};

}  // namespace wendrix::unwend::fakes
