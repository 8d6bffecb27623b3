// Fakes for the installation: a view that records what it was told and answers from a script,
// and a system over a real scratch directory (files through the real file system, the registry
// and the shortcuts in memory). Paths use backslashes as on Windows; the engine's POSIX file
// layer turns them into '/'.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/core/installation.h"
#include "compress/exceptions.h"
#include "compress/file_system.h"
#include "shell/core/link_folder.h"

namespace wendrix::testing {

class TFakeInstallView : public TInstallView {
 public:
  void ShowCopyDialog() override { events.push_back("show"); dialogVisible = true; }
  void HideCopyDialog() override { events.push_back("hide"); dialogVisible = false; }
  void SetStatus(const std::string& text) override { events.push_back("status " + text); }
  void SetFileName(const std::string& name) override {
    events.push_back("file " + name);
    fileName = name;
  }
  void SetProgress(int32_t percent) override {
    progress.emplace_back(fileName, percent);
    if (onProgress) onProgress(fileName, percent);
  }
  void ProcessMessages() override { ++processed; }
  TConfirmAnswer Confirm(const std::string& question) override {
    events.push_back("confirm " + question);
    if (answers.empty()) return TConfirmAnswer::Neither;
    const TConfirmAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  bool CancelRequested() const override { return cancelled; }

  std::vector<std::string> events;
  std::vector<std::pair<std::string, int32_t>> progress;  // file name, percentage
  std::function<void(const std::string& file, int32_t percent)> onProgress;
  std::string fileName;
  std::deque<TConfirmAnswer> answers;
  bool dialogVisible = false;
  bool cancelled = false;
  int processed = 0;
};

class TFakeInstallSystem : public TInstallSystem {
 public:
  using TKey = std::pair<TRegistryRoot, std::string>;

  explicit TFakeInstallSystem(std::string archivePath) : archivePath_(std::move(archivePath)) {}

  std::unique_ptr<TStream> OpenArchive(TArchiver& archiver) override { return archiver.OpenArchiveFile(archivePath_); }

  // As on Windows: the file name's case does not matter.
  bool FileExists(const std::string& path) override {
    const std::filesystem::path host(HostPath(path));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(host.parent_path(), error))
      if (entry.is_regular_file() && SameText(entry.path().filename().string(), host.filename().string())) return true;
    return false;
  }
  void MoveFileReplacing(const std::string& from, const std::string& to) override {
    moves.emplace_back(from, to);
    std::error_code error;
    std::filesystem::rename(HostPath(from), HostPath(to), error);
  }
  void DeleteExistingFile(const std::string& path) override {
    deleted.push_back(path);
    RemoveFile(path);
  }
  std::string DateTimeText() override { return "6/19/1999 10:22:" + std::to_string(17 + clockReads++) + " PM"; }
  std::string DateStamp() override { return "19990619"; }

  bool RegistryKeyExists(TRegistryRoot root, const std::string& key) override { return registry.count({root, key}) != 0; }
  std::optional<std::string> ReadRegistryString(TRegistryRoot root, const std::string& key,
                                                const std::string& name) override {
    auto k = registry.find({root, key});
    if (k == registry.end()) return std::nullopt;
    auto v = k->second.find(name);
    if (v == k->second.end()) return std::nullopt;
    return v->second;
  }
  void WriteRegistryString(TRegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& value, bool createKey) override {
    if (refusedKeys.count(key) || (!createKey && !RegistryKeyExists(root, key)))
      throw Exception("Failed to set data for '" + name + "': Access is denied.");
    registry[{root, key}][name] = value;
    writes.push_back(key + " [" + name + "] = " + value);
  }
  void WriteRegistryDword(TRegistryRoot root, const std::string& key, const std::string& name,
                          uint32_t value) override {
    WriteRegistryString(root, key, name, "dword:" + std::to_string(value), true);
  }
  // Named like the shell folder it went to, e.g. "(Programs)\Wendrix\whatsnew.lnk".
  std::string CreateShortcut(const TShortcut& shortcut) override {
    const std::string folder = LinkFolderDirectory(shortcut.LinkFolder, [this](const std::string& name) {
      return shellFolders.count(name) ? std::optional<std::string>("(" + shellFolders.at(name) + ")")
                                      : std::optional<std::string>("");
    });
    shortcuts.push_back(shortcut);
    return folder + shortcut.Description + ".lnk";
  }

  std::map<TKey, std::map<std::string, std::string>> registry;
  std::set<std::string> refusedKeys;
  std::vector<std::string> writes;
  std::map<std::string, std::string> shellFolders{{"SendTo", "SendTo"}, {"Desktop", "Desktop"}, {"Programs", "Programs"}};
  std::vector<TShortcut> shortcuts;
  std::vector<std::pair<std::string, std::string>> moves;
  std::vector<std::string> deleted;
  int clockReads = 0;

 private:
  std::string archivePath_;
};

}  // namespace wendrix::testing
