// The product's own sections around the installation: the tasks chosen, the constants'
// folders, [Files] entries that place an archive file elsewhere, [Icons], and the folders made
// outside the places the log already covers.
#include <string_view>

#include "app/core/install_journal.h"
#include "app/core/install_log_lines.h"
#include "app/core/product_id.h"
#include "app/core/installation.h"
#include "app/core/setup_tasks.h"
#include "compress/exceptions.h"
#include "shell/core/link_folder.h"
#include "shell/core/path_text.h"

namespace wendrix {

namespace {

std::string ParentOf(std::string path) {
  const size_t slash = path.find_last_of("\\/");
  path.resize(slash == std::string::npos ? 0 : slash);
  return path;
}

std::string WithoutTrailingBackslashes(std::string path) {
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

// At or below the folder (given without a trailing backslash).
bool AtOrBelow(std::string_view path, std::string_view folder) {
  if (folder.empty() || path.size() < folder.size() || !SameText(path.substr(0, folder.size()), folder)) return false;
  return path.size() == folder.size() || path[folder.size()] == '\\';
}

// A full path (a drive's, a share's, or on a POSIX host a rooted one) without "." or ".."
// steps: an expanded path of the configuration must not wander.
bool FullPath(std::string_view path) {
  const bool rooted = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  if (!rooted && !path.starts_with('\\') && !path.starts_with('/')) return false;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view step = path.substr(start, end - start);
    if (step == "." || step == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string CheckedPath(const std::string& path, const std::string& what) {
  if (!FullPath(path)) throw Exception("The product's configuration places " + what + " at " + path + ", which is not a full path");
  return path;
}

}  // namespace

std::vector<bool> TInstallation::DefaultTasks(const std::string& dirName) const {
  return DefaultTaskChoice(setup_.Sections.Tasks, ReadLogLines(WithoutTrailingBackslashes(dirName) + "\\" + kInstallLogName),
                           setup_.ProgramName);
}

// After the log's Scope line: the folders the constants stand for, and the tasks' line.
void TInstallation::PrepareSections() {
  associationsChanged_ = environmentChanged_ = false;
  tasks_ = taskChoice_ ? *taskChoice_ : DefaultTaskChoice(setup_.Sections.Tasks, earlierLogLines_, ProductId(setup_));
  tasks_.resize(setup_.Sections.Tasks.size());
  if (setup_.Sections.Empty()) return;
  folders_ = system_.MachineFolders(Scope());
  folders_.scope = Scope();
  folders_.app = WithoutTrailingBackslashes(destDir_);
  TShortcut group;
  group.LinkFolder = setup_.ProgramsFolder;
  group.Description.assign(1, '-');
  try {
    folders_.group = ParentOf(system_.ShortcutPath(group));
  } catch (const ERegistryException&) {
    folders_.group.clear();
  }
  programsFolder_ = WithoutTrailingBackslashes(ShortcutFolders().programs);
  if (!setup_.Sections.Tasks.empty()) Log(TasksLine(setup_.Sections.Tasks, tasks_));
}

bool TInstallation::TaskChosen(const TTaskCondition& condition) const {
  return TaskConditionMet(condition, setup_.Sections.Tasks, tasks_);
}

const TFileEntry* TInstallation::FileEntryOf(const std::string& storedName) const {
  for (const TFileEntry& entry : setup_.Sections.Files)
    if (SameText(entry.Source, storedName)) return &entry;
  return nullptr;
}

// Where a stored name goes below the destination: the name itself, or the path below {app} of
// its entry's folder; nullopt when the entry places it elsewhere.
std::optional<std::string> TInstallation::BelowDestination(const std::string& storedName) const {
  const TFileEntry* entry = FileEntryOf(storedName);
  if (!entry) return storedName;
  constexpr std::string_view kApp = "{app}";
  const std::string_view dir = entry->DestDir;
  if (dir.size() < kApp.size() || !SameText(dir.substr(0, kApp.size()), kApp)) return std::nullopt;
  std::string_view rest = dir.substr(kApp.size());
  if (!rest.empty() && rest.front() != '\\') return std::nullopt;
  while (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
  while (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  const std::string name = ExtractFileName(storedName);
  return rest.empty() ? name : std::string(rest) + "\\" + name;
}

std::string TInstallation::SectionFileTarget(const TFileEntry& entry, const std::string& storedName) const {
  const std::string dir = WithoutTrailingBackslashes(ExpandConstants(entry.DestDir, folders_));
  return CheckedPath(dir + "\\" + ExtractFileName(storedName), storedName);
}

// Makes the folder's missing levels through the journal; those outside the covered places
// (the destination, the Programs menu) are logged for the uninstaller, outermost first.
void TInstallation::MakeFolders(const std::string& folder, const std::vector<std::string>& coveredPlaces) {
  std::vector<std::string> missing;
  for (std::string level = WithoutTrailingBackslashes(folder); !level.empty() && !system_.FolderExists(level);
       level = ParentOf(level))
    missing.push_back(level);
  journal_->CreateFolders(folder);
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    bool covered = false;
    for (const std::string& place : coveredPlaces) covered = covered || AtOrBelow(*level, place);
    if (!covered) Log(kFolderPrefix + *level);
  }
}

void TInstallation::CreateSectionIcons() {
  for (const TIconEntry& icon : setup_.Sections.Icons) {
    if (!TaskChosen(icon.Tasks)) continue;
    if (view_.CancelRequested()) return;
    TShortcut shortcut;
    shortcut.Path = CheckedPath(ExpandConstants(icon.Name, folders_) + ".lnk", "a shortcut");
    shortcut.FileName = ExpandConstants(icon.Filename, folders_);
    shortcut.Arguments = ExpandConstants(icon.Parameters, folders_);
    shortcut.WorkingDir = ExpandConstants(icon.WorkingDir, folders_);
    shortcut.IconFile = ExpandConstants(icon.IconFilename, folders_);
    shortcut.IconIndex = icon.IconIndex;
    shortcut.Description = icon.Comment;
    MakeFolders(ParentOf(shortcut.Path), {WithoutTrailingBackslashes(destDir_), programsFolder_});
    Log(CreateFileLine(system_.CreateShortcut(shortcut)));
  }
}

// Once, after the installation or its rollback changed file types or the environment.
void TInstallation::NotifyChanges() {
  if (associationsChanged_) system_.NotifyAssociationsChanged();
  if (environmentChanged_) system_.BroadcastEnvironmentChange();
  associationsChanged_ = environmentChanged_ = false;
}

// The earlier log's carried line with this prefix whose subject (its first `fields` fields,
// or all of it) is subject; empty when there is none.
std::string TInstallation::EarlierLine(const std::string& prefix, const std::string& subject, int fields) const {
  for (const std::string& line : carriedLines_) {
    if (!line.starts_with(prefix)) continue;
    const std::string_view rest = std::string_view(line).substr(prefix.size());
    size_t end = 0;
    for (int field = 0; field < fields && end != std::string_view::npos; ++field)
      end = rest.find('|', field == 0 ? 0 : end + 1);
    if (SameText(rest.substr(0, end), subject)) return line;
  }
  return {};
}

}  // namespace wendrix
