// Fakes for the installation: a view that records what it was told and answers from a script,
// and a system over a real scratch directory (files through the real file system, the registry
// and the shortcuts in memory). Paths use backslashes as on Windows; the engine's POSIX file
// layer turns them into '/'.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/installation.h"
#include "compress/archive/archive_writer.h"
#include "app/core/sha256.h"
#include "compress/exceptions.h"
#include "compress/io/file_system.h"
#include "shell/core/link_folder.h"

namespace wendrix::testing {

// Records every view call in events, in call order, so a test can compare the whole sequence.
// Confirm answers come from a script, and retry answers come from a callback.
class TFakeInstallView : public TInstallView {
 public:
  // Show and hide each log an event and track dialogVisible, so a test can check that the dialog
  // ends up closed.
  void ShowCopyDialog() override { events.push_back("show"); dialogVisible = true; }
  void HideCopyDialog() override { events.push_back("hide"); dialogVisible = false; }
  void SetStatus(const std::string& text) override { events.push_back("status " + text); }
  // The name is kept so that later progress reports are tied to the file being copied.
  void SetFileName(const std::string& name) override {
    events.push_back("file " + name);
    fileName = name;
  }
  // Each percentage is paired with the last name given to SetFileName. onProgress lets a test act
  // in the middle of a copy, for instance by setting cancelled.
  void SetProgress(int32_t percent) override {
    progress.emplace_back(fileName, percent);
    if (onProgress) onProgress(fileName, percent);
  }
  // Only counts message pumps; nothing goes into events.
  void ProcessMessages() override { ++processed; }
  // Each question is logged, then answered with the front of answers. Once the script is used up,
  // every answer is Neither.
  TConfirmAnswer Confirm(const std::string& question) override {
    events.push_back("confirm " + question);
    if (answers.empty()) return TConfirmAnswer::Neither;
    const TConfirmAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  bool CancelRequested() const override { return cancelled; }
  // The message is kept in retryQuestions. Without onRetry the answer is false, so the file is not
  // retried.
  bool RetryFileInUse(const std::string& message) override {
    retryQuestions.push_back(message);
    return onRetry ? onRetry() : false;
  }

  std::vector<std::string> events;
  std::vector<std::pair<std::string, int32_t>> progress;  // file name, percentage
  // Called after each progress record with the current file and percentage.
  std::function<void(const std::string& file, int32_t percent)> onProgress;
  std::string fileName;
  // Consumed front first, one answer per Confirm.
  std::deque<TConfirmAnswer> answers;
  std::vector<std::string> retryQuestions;
  std::function<bool()> onRetry;  // not set: Cancel
  bool dialogVisible = false;
  // Returned by CancelRequested; a test may switch it on from onProgress.
  bool cancelled = false;
  int processed = 0;
};

// Shortcut files and their folders live in memory under names such as "(Desktop)\x.lnk".
// Every call can be made to fail (failAt: the n-th call raises), for the rollback's tests.
class TFakeInstallSystem : public TInstallSystem {
 public:
  using TKey = std::pair<TRegistryRoot, std::string>;
  static constexpr uint32_t kString = 1;  // REG_SZ

  // The stored hash is the archive's own, as the builder writes it.
  explicit TFakeInstallSystem(std::string archivePath) : archivePath_(std::move(archivePath)) {
    // The archive is read whole in binary and hashed, so StoredPayloadHash matches the real
    // payload by default. A test can overwrite payloadHash to make them differ, or clear it.
    std::ifstream in(HostPath(archivePath_), std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    TSha256 hash;
    hash.Update(bytes.data(), bytes.size());
    payloadHash = hash.HexDigest();
  }

  // Counted like every other call. When openPayload is set it replaces opening the file at
  // archivePath_.
  std::unique_ptr<TStream> OpenArchive(TArchiver& archiver) override {
    Call("OpenArchive");
    if (openPayload) return openPayload();
    return archiver.OpenArchiveFile(archivePath_);
  }

  // As on Windows: the file name's case does not matter.
  bool FileExists(const std::string& path) override {
    // Shortcut-area paths are looked up exactly in linkFiles. Real paths are matched by listing
    // the parent folder and comparing each regular file's name with SameText. A missing parent
    // ends the listing with error set, giving false instead of throwing.
    Call("FileExists " + path);
    if (Virtual(path)) return linkFiles.count(path) != 0;
    const std::filesystem::path host(HostPath(path));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(host.parent_path(), error))
      if (entry.is_regular_file() && SameText(entry.path().filename().string(), host.filename().string())) return true;
    return false;
  }
  // Every move is recorded before it is tried, including failed ones. In the shortcut area the
  // text moves from one key to the other, and a missing source gives false. Real files go through
  // rename, with any error giving false.
  bool MoveFileReplacing(const std::string& from, const std::string& to) override {
    Call("MoveFileReplacing " + from);
    moves.emplace_back(from, to);
    if (Virtual(from)) {
      auto link = linkFiles.find(from);
      if (link == linkFiles.end()) return false;
      linkFiles[to] = link->second;
      linkFiles.erase(from);
      return true;
    }
    std::error_code error;
    std::filesystem::rename(HostPath(from), HostPath(to), error);
    return !error;
  }
  // Recorded in deleted before removal; in the shortcut area only the linkFiles entry goes.
  void DeleteExistingFile(const std::string& path) override {
    Call("DeleteExistingFile " + path);
    deleted.push_back(path);
    if (Virtual(path)) {
      linkFiles.erase(path);
      return;
    }
    RemoveFile(path);
  }
  // A file is in use only when its exact path, compared case-sensitively, is listed in inUse.
  bool FileInUse(const std::string& path) override {
    Call("FileInUse " + path);
    return inUse.count(path) != 0;
  }
  // Logged under the target. With refuseRestartReplace set the call fails and nothing is recorded
  // in atRestart.
  bool ReplaceFileAtRestart(const std::string& from, const std::string& to) override {
    Call("ReplaceFileAtRestart " + to);
    if (refuseRestartReplace) return false;
    atRestart.emplace_back(from, to);
    return true;
  }
  // A shortcut-area folder exists only when it is in linkFolders, which starts with the three
  // shell folders.
  bool FolderExists(const std::string& path) override {
    Call("FolderExists " + path);
    if (Virtual(path)) return linkFolders.count(path) != 0;
    return std::filesystem::is_directory(HostPath(path));
  }
  // Both branches give false for a folder that already exists: insert reports no insertion, and
  // create_directory reports nothing created.
  bool CreateFolder(const std::string& path) override {
    Call("CreateFolder " + path);
    if (Virtual(path)) return linkFolders.insert(path).second;
    std::error_code error;
    return std::filesystem::create_directory(HostPath(path), error);
  }
  // A shortcut-area folder is kept while any link lies below it. For example, "(Programs)\Wendrix"
  // stays while "(Programs)\Wendrix\x.lnk" exists. For real folders the result is whether the
  // folder is gone afterwards, so one that never existed counts as removed.
  bool RemoveEmptyFolder(const std::string& path) override {
    Call("RemoveEmptyFolder " + path);
    if (Virtual(path)) {
      for (const auto& [link, shortcut] : linkFiles)
        if (link.rfind(path + "\\", 0) == 0) return false;
      linkFolders.erase(path);
      return true;
    }
    std::error_code error;
    std::filesystem::remove(HostPath(path), error);
    return !std::filesystem::exists(HostPath(path));
  }
  // An unset freeSpace gives nullopt.
  std::optional<uint64_t> FreeSpace(const std::string& folder) override {
    Call("FreeSpace " + folder);
    return freeSpace;
  }
  std::optional<std::string> StoredPayloadHash() override {
    Call("StoredPayloadHash");
    return payloadHash;
  }
  // The seconds field starts at 17 and grows by one per read, so consecutive time texts differ and
  // show which read produced them.
  std::string DateTimeText() override {
    Call("DateTimeText");
    return "6/19/1999 10:22:" + std::to_string(17 + clockReads++) + " PM";
  }
  // Does not go through Call, so it neither counts toward failAt nor can be made to fail.
  std::string DateStamp() override { return "19990619"; }

  // True only for an exact (root, key) entry; parents exist only if MakeKeys or CompleteKeys added
  // them.
  bool RegistryKeyExists(TRegistryRoot root, const std::string& key) override {
    Call("RegistryKeyExists " + key);
    return registry.count({root, key}) != 0;
  }
  std::optional<std::string> ReadRegistryString(TRegistryRoot root, const std::string& key,
                                                const std::string& name) override {
    Call("ReadRegistryString " + key);
    auto k = registry.find({root, key});
    if (k == registry.end()) return std::nullopt;
    auto v = k->second.find(name);
    if (v == k->second.end()) return std::nullopt;
    return v->second;
  }
  // Throws access denied when the key is listed exactly in refusedKeys, or when createKey is false
  // and the key is absent. A stored type is dropped, so the value reads back as kString. The
  // existence check also goes through Call and counts toward failAt.
  void WriteRegistryString(TRegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& value, bool createKey) override {
    Call("WriteRegistryString " + key + " " + name);
    if (refusedKeys.count(key) || (!createKey && !RegistryKeyExists(root, key)))
      throw Exception("Failed to set data for '" + name + "': Access is denied.");
    registry[{root, key}][name] = value;
    types[{root, key}].erase(name);
    writes.push_back(key + " [" + name + "] = " + value);
  }
  // The type comes from types and falls back to kString.
  std::optional<TRegistryValue> ReadRegistryValue(TRegistryRoot root, const std::string& key,
                                                  const std::string& name) override {
    Call("ReadRegistryValue " + key);
    auto k = registry.find({root, key});
    if (k == registry.end()) return std::nullopt;
    auto v = k->second.find(name);
    if (v == k->second.end()) return std::nullopt;
    return TRegistryValue{TypeOf(root, key, name), v->second};
  }
  // Restores only into an existing key, returning false otherwise; both the data and the type are
  // put back.
  bool RestoreRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name,
                            const TRegistryValue& value) override {
    Call("RestoreRegistryValue " + key);
    auto k = registry.find({root, key});
    if (k == registry.end()) return false;
    k->second[name] = value.Data;
    SetType(root, key, name, value.Type);
    return true;
  }
  // Always succeeds, even when the key or the value is absent.
  bool DeleteRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name) override {
    Call("DeleteRegistryValue " + key);
    auto k = registry.find({root, key});
    if (k != registry.end()) k->second.erase(name);
    types[{root, key}].erase(name);
    return true;
  }
  // A missing key counts as deleted. A key that still holds values, or that has any subkey entry,
  // stays and gives false.
  bool DeleteEmptyRegistryKey(TRegistryRoot root, const std::string& key) override {
    Call("DeleteEmptyRegistryKey " + key);
    auto k = registry.find({root, key});
    if (k == registry.end()) return true;
    if (!k->second.empty()) return false;
    for (const auto& [other, values] : registry)
      if (other.first == root && other.second.rfind(key + "\\", 0) == 0) return false;
    registry.erase(k);
    return true;
  }
  // Stored as the text "dword:" plus the decimal number, with the key created. For example, 5
  // appears in State as "dword:5" with type 1.
  void WriteRegistryDword(TRegistryRoot root, const std::string& key, const std::string& name,
                          uint32_t value) override {
    WriteRegistryString(root, key, name, "dword:" + std::to_string(value), true);
  }
  // The stored form: strings as they are, other types as their bytes.
  std::optional<TTypedValue> ReadTypedValue(TRegistryRoot root, const std::string& key,
                                            const std::string& name) override {
    // Same lookup as ReadRegistryValue; the data is kept as one string whatever its type.
    Call("ReadTypedValue " + key + " " + name);
    auto k = registry.find({root, key});
    if (k == registry.end()) return std::nullopt;
    auto v = k->second.find(name);
    if (v == k->second.end()) return std::nullopt;
    return TTypedValue{TypeOf(root, key, name), v->second};
  }
  void WriteTypedValue(TRegistryRoot root, const std::string& key, const std::string& name,
                       const TTypedValue& value) override {
    // Unlike WriteRegistryString, this denies any key equal to or below a refused key. It then
    // creates the missing parents and stores the data together with its type.
    Call("WriteTypedValue " + key + " " + name);
    for (const std::string& refused : refusedKeys)
      if (key == refused || key.rfind(refused + "\\", 0) == 0)
        throw Exception("Failed to set data for '" + name + "': Access is denied.");
    MakeKeys(root, key);
    registry[{root, key}][name] = value.Data;
    SetType(root, key, name, value.Type);
    writes.push_back(key + " [" + name + "] = " + value.Data);
  }
  // Only an exact refused key gives false; otherwise the key and its parents are made.
  bool CreateRegistryKey(TRegistryRoot root, const std::string& key) override {
    Call("CreateRegistryKey " + key);
    if (refusedKeys.count(key)) return false;
    MakeKeys(root, key);
    return true;
  }
  // The key and every missing key above it, as the registry makes them.
  void MakeKeys(TRegistryRoot root, const std::string& key) {
    // Walks upward by cutting at the last backslash: "A\B\C" makes "A\B\C", then "A\B", then "A".
    // operator[] adds each missing key empty and leaves existing ones untouched.
    for (std::string level = key; !level.empty();
         level = level.substr(0, level.find_last_of('\\') == std::string::npos ? 0 : level.find_last_of('\\')))
      registry[{root, level}];
  }
  // Gives every key its parents (a test's registry is written key by key).
  void CompleteKeys() {
    // The keys are collected first, so the loop does not walk over the parents it is adding.
    std::vector<TKey> keys;
    for (const auto& [key, values] : registry) keys.push_back(key);
    for (const TKey& key : keys) MakeKeys(key.first, key.second);
  }
  // Lists direct children only: names starting with key plus a backslash, with no further
  // backslash. Under "S", "S\A" gives "A" and "S\A\B" is skipped. A child appears only if it has
  // its own entry, and names come in map order.
  std::vector<std::string> RegistrySubkeys(TRegistryRoot root, const std::string& key) override {
    Call("RegistrySubkeys " + key);
    std::vector<std::string> names;
    for (const auto& [other, values] : registry)
      if (other.first == root && other.second.rfind(key + "\\", 0) == 0 &&
          other.second.find('\\', key.size() + 1) == std::string::npos)
        names.push_back(other.second.substr(key.size() + 1));
    return names;
  }
  // Names come in sorted map order; a missing key gives an empty list.
  std::vector<std::string> RegistryValueNames(TRegistryRoot root, const std::string& key) override {
    Call("RegistryValueNames " + key);
    std::vector<std::string> names;
    if (auto k = registry.find({root, key}); k != registry.end())
      for (const auto& [name, value] : k->second) names.push_back(name);
    return names;
  }
  // An exact refused key throws. Otherwise the key and everything below it in that root are
  // erased, and a missing key changes nothing. erase returns the next iterator, which keeps the
  // loop valid.
  void DeleteRegistryTree(TRegistryRoot root, const std::string& key) override {
    Call("DeleteRegistryTree " + key);
    if (refusedKeys.count(key)) throw Exception("Failed to delete key '" + key + "': Access is denied.");
    for (auto k = registry.begin(); k != registry.end();)
      k = k->first.first == root && (k->first.second == key || k->first.second.rfind(key + "\\", 0) == 0) ? registry.erase(k)
                                                                                                       : std::next(k);
  }
  // Answers with folders whatever the scope.
  TConstantFolders MachineFolders(TInstallScope scope) override {
    Call("MachineFolders");
    return folders;
  }
  void NotifyAssociationsChanged() override {
    Call("NotifyAssociationsChanged");
    ++associationNotices;
  }
  void BroadcastEnvironmentChange() override {
    Call("BroadcastEnvironmentChange");
    ++environmentNotices;
  }
  // Named like the shell folder it went to, e.g. "(Programs)\Wendrix\whatsnew.lnk"; one with
  // a full path outside those folders is a real file holding the same text.
  std::string CreateShortcut(const TShortcut& shortcut) override {
    Call("CreateShortcut " + shortcut.Description);
    const std::string path = LinkPath(shortcut);
    shortcuts.push_back(shortcut);
    const std::string text = shortcut.Description + " -> " + shortcut.FileName + " " + shortcut.Arguments +
                             (shortcut.Path.empty() ? "" : " in " + shortcut.WorkingDir + " icon " + shortcut.IconFile +
                                                               "," + std::to_string(shortcut.IconIndex));
    if (!Virtual(path)) {
      std::ofstream(HostPath(path), std::ios::binary) << text;
      return path;
    }
    linkFiles[path] = text;
    return path;
  }
  // Gives the same name CreateShortcut would use, without creating anything.
  std::string ShortcutPath(const TShortcut& shortcut) override {
    Call("ShortcutPath " + shortcut.Description);
    return LinkPath(shortcut);
  }

  // Everything the installation can change: the files and folders below root, the registry,
  // the shortcut files and folders.
  std::string State(const std::string& root) const {
    std::string state;
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      const std::string name = entry.path().lexically_relative(root).string();
      if (entry.is_directory()) {
        entries.push_back(name + "/");
      } else {
        std::ifstream in(entry.path(), std::ios::binary);
        entries.push_back(name + ": " + std::string(std::istreambuf_iterator<char>(in), {}));
      }
    }
    std::sort(entries.begin(), entries.end());
    for (const std::string& entry : entries) state += entry + "\n";
    for (const auto& [key, values] : registry)
      for (const auto& [name, value] : values)
        state += std::to_string(static_cast<int>(key.first)) + " " + key.second + " [" + name + "] = " + value +
                 " (type " + std::to_string(TypeOf(key.first, key.second, name)) + ")\n";
    for (const auto& [key, values] : registry)
      if (values.empty()) state += "empty key " + key.second + "\n";
    for (const auto& [path, link] : linkFiles) state += path + " = " + link + "\n";
    for (const std::string& folder : linkFolders) state += folder + "\\\n";
    return state;
  }

  // Maps root and key to value name and data. A key present with an empty map is a key without
  // values.
  std::map<TKey, std::map<std::string, std::string>> registry;
  std::map<TKey, std::map<std::string, uint32_t>> types;  // a value not named here: REG_SZ
  TConstantFolders folders;  // MachineFolders' answer
  int associationNotices = 0;
  int environmentNotices = 0;
  // Matched exactly by most methods; WriteTypedValue also refuses every key below one of these.
  std::set<std::string> refusedKeys;
  std::vector<std::string> writes;
  // Maps the folder names asked for to the name shown in parentheses; a name not listed resolves
  // to an empty folder.
  std::map<std::string, std::string> shellFolders{{"SendTo", "SendTo"}, {"Desktop", "Desktop"}, {"Programs", "Programs"}};
  std::vector<TShortcut> shortcuts;
  // Link path to the link's text.
  std::map<std::string, std::string> linkFiles;
  std::set<std::string> linkFolders{"(SendTo)", "(Desktop)", "(Programs)"};
  // Put before the shell folders' names: "\\shell\\" makes them full paths, as the product's
  // sections need them.
  std::string shellRoot;
  std::set<std::string> inUse;
  std::vector<std::pair<std::string, std::string>> atRestart;  // recorded moves: new file, target
  bool refuseRestartReplace = false;  // as for one user without administrator rights
  std::optional<uint64_t> freeSpace;
  std::optional<std::string> payloadHash;
  // Set: the payload comes from here instead of the archive file (a payload in parts).
  std::function<std::unique_ptr<TStream>()> openPayload;
  std::vector<std::pair<std::string, std::string>> moves;
  std::vector<std::string> deleted;
  int clockReads = 0;
  int failAt = 0;  // the call that raises (1 = the first); 0: none
  // Counts every call made through Call since construction.
  int calls = 0;
  // The label of the call that raised.
  std::string failedCall;

 private:
  // True for paths that begin with shellRoot followed by "("; with an empty shellRoot, any path
  // starting with "(".
  bool Virtual(const std::string& path) const { return path.starts_with(shellRoot + "("); }
  uint32_t TypeOf(TRegistryRoot root, const std::string& key, const std::string& name) const {
    auto k = types.find({root, key});
    if (k == types.end()) return kString;
    auto v = k->second.find(name);
    return v == k->second.end() ? kString : v->second;
  }
  // kString is never stored, so types holds only other types, which matches TypeOf's fallback.
  void SetType(TRegistryRoot root, const std::string& key, const std::string& name, uint32_t type) {
    if (type == kString) types[{root, key}].erase(name);
    else types[{root, key}][name] = type;
  }
  // calls is raised before the comparison, so failAt 1 fails the first call, and 0 never matches.
  // Later calls keep counting past failAt and do not fail again.
  void Call(const std::string& what) {
    if (++calls != failAt) return;
    failedCall = what;
    throw EInOutError("Injected failure: " + what);
  }
  // An explicit Path wins. Otherwise LinkFolderDirectory gets a resolver that turns known shell
  // folder names into shellRoot plus "(name)" and unknown names into "". The description and
  // ".lnk" are then appended.
  std::string LinkPath(const TShortcut& shortcut) const {
    if (!shortcut.Path.empty()) return shortcut.Path;
    const std::string folder = LinkFolderDirectory(shortcut.LinkFolder, [this](const std::string& name) {
      return shellFolders.count(name) ? std::optional<std::string>(shellRoot + "(" + shellFolders.at(name) + ")")
                                      : std::optional<std::string>("");
    });
    return folder + shortcut.Description + ".lnk";
  }

  std::string archivePath_;
};

// One file of a product made up for a test, and the LZH archive of such files written at path.
struct TProductFile {
  // The name stored in the archive and the file's bytes.
  std::string name, content;
};

// Files are added in the given order, each with the same two constant arguments. writer is
// declared after out, so it is destroyed before the stream; the path is returned for use in
// initializers.
inline std::string WriteProductArchive(const std::string& path, const std::vector<TProductFile>& files) {
  TArchiver writerComp;
  TFileStream out(path, TFileMode::fmCreate);
  TArchiveWriter writer(writerComp, out, kMethodLzh);
  for (const TProductFile& f : files) {
    TReadOnlyMemoryStream in(f.content.data(), static_cast<int64_t>(f.content.size()));
    writer.AddFile(f.name, in, static_cast<int32_t>(f.content.size()), 0x2A63BD60, 0x20);
  }
  writer.Finish();
  return path;
}

}  // namespace wendrix::testing
