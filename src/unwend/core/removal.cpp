#include "unwend/core/removal.h"

#include <algorithm>

#include "app/core/install_scope.h"
#include "unwend/core/command_line.h"
#include "unwend/core/log_path.h"

namespace wendrix::unwend {

namespace {

bool ContainsPath(const std::vector<std::string>& paths, std::string_view path) {
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return SamePath(p, path); });
}

void AddPath(std::vector<std::string>& paths, std::string_view path) {
  if (!ContainsPath(paths, path)) paths.push_back(CanonicalPath(path));
}

bool IsDriveRoot(std::string_view path) { return CanonicalPath(path).size() <= 3; }

std::size_t Depth(const std::string& path) { return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')); }

// The program file an App Paths key path in the log names, if that is what it is.
std::string AppPathsName(std::string_view regKey) {
  const std::string base = AsciiLower(kAppPathsKey);
  const std::string key = AsciiLower(regKey);
  if (key.size() <= base.size() || key.compare(0, base.size(), base) != 0) return {};
  const std::string name(regKey.substr(base.size()));
  if (name.find_first_of("\\/") != std::string::npos || !IsLocalPath("C:\\" + name)) return {};
  return name;
}

// An icon location, "<program>,<index>", with or without quotes around the program.
bool IconOfProgram(std::string_view icon, std::string_view program) {
  const std::size_t comma = icon.rfind(',');
  if (comma == std::string_view::npos) return false;
  std::string_view path = icon.substr(0, comma);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  return !path.empty() && SamePath(path, program);
}

bool IsExeName(std::string_view name) {
  return name.size() > 4 && SameText(name.substr(name.size() - 4), ".exe");
}

}  // namespace

std::string KeyName(TRegRoot root, std::string_view key) {
  const char* hive = root == TRegRoot::LocalMachine  ? "HKEY_LOCAL_MACHINE\\"
                     : root == TRegRoot::CurrentUser ? "HKEY_CURRENT_USER\\"
                                                     : "HKEY_CLASSES_ROOT\\";
  return hive + std::string(key);
}

TRegRoot EntriesRoot(const TRemovalPlan& plan) {
  return plan.perUser ? TRegRoot::CurrentUser : TRegRoot::LocalMachine;
}

TRemovalPlan PlanRemoval(const TInstallLog& log, std::string_view logPath, std::string_view programsFolder) {
  TRemovalPlan plan;
  plan.appName = log.appName;
  plan.logPath = CanonicalPath(logPath);
  plan.destination = ParentFolder(logPath);
  plan.uninstallKey = kUninstallKey + log.appName;
  plan.perUser = log.perUser;
  for (const std::string& path : log.copied) AddPath(plan.files, path);
  for (const std::string& path : log.created) AddPath(plan.files, path);

  // The shortcuts' folders below the Programs menu folder, never that folder itself.
  std::vector<std::string> menuFolders;
  if (!programsFolder.empty()) {
    for (const std::string& path : log.created) {
      for (std::string folder = ParentFolder(path); IsInside(folder, programsFolder); folder = ParentFolder(folder))
        AddPath(menuFolders, folder);
    }
  }
  // Folders that the expansion made below the destination for the files it wrote.
  std::vector<std::string> destinationFolders;
  for (const std::string& path : log.copied) {
    for (std::string folder = ParentFolder(path); IsInside(folder, plan.destination); folder = ParentFolder(folder))
      AddPath(destinationFolders, folder);
  }
  const auto deepestFirst = [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); };
  std::stable_sort(menuFolders.begin(), menuFolders.end(), deepestFirst);
  std::stable_sort(destinationFolders.begin(), destinationFolders.end(), deepestFirst);
  plan.folders = menuFolders;
  plan.folders.insert(plan.folders.end(), destinationFolders.begin(), destinationFolders.end());
  if (!IsDriveRoot(plan.destination)) {
    AddPath(plan.folders, plan.destination + "\\" + kBackupFolderName);
    AddPath(plan.folders, plan.destination);
  }

  if (const std::string name = AppPathsName(log.regKey); !name.empty())
    AddPath(plan.programs, plan.destination + "\\" + name);
  for (const std::string& path : log.copied)
    if (IsExeName(LastName(path))) AddPath(plan.programs, path);
  return plan;
}

namespace {

class TRemoval {
 public:
  TRemoval(const TRemovalPlan& plan, TRemovalSystem& system, const TRemovalProgress& progress)
      : plan_(plan), system_(system), progress_(progress) {
    // Files, folders, the three registry groups and the log.
    total_ = static_cast<int>(plan.files.size() + plan.folders.size()) + 4;
  }

  TRemovalReport Run() {
    for (const std::string& file : plan_.files) RemoveFile(file);
    // The destination goes last, once the log is gone from it.
    const std::size_t beforeDestination = plan_.folders.empty() ? 0 : plan_.folders.size() - 1;
    const bool destinationLast = !plan_.folders.empty() && SamePath(plan_.folders.back(), plan_.destination);
    const std::size_t early = destinationLast ? beforeDestination : plan_.folders.size();
    for (std::size_t i = 0; i < early; ++i) RemoveFolder(plan_.folders[i]);
    RemoveRegistryEntries();
    Step(plan_.logPath);
    if (system_.FileExists(plan_.logPath)) RemoveFile(plan_.logPath, false);
    for (std::size_t i = early; i < plan_.folders.size(); ++i) RemoveFolder(plan_.folders[i]);
    Step({});
    return std::move(report_);
  }

 private:
  void Step(const std::string& item) {
    if (progress_) progress_(item, done_, total_);
    if (done_ < total_) ++done_;
  }

  void RemoveFile(const std::string& path, bool counted = true) {
    if (counted) Step(path);
    if (!system_.FileExists(path)) return;
    std::string error = system_.RemoveFile(path);
    if (error.empty()) report_.removed.push_back(path);
    else report_.leftovers.push_back({path, std::move(error)});
  }

  void RemoveFolder(const std::string& path) {
    Step(path);
    if (!system_.FolderExists(path)) return;
    std::string reason = system_.RemoveFolder(path);
    if (reason.empty()) report_.removed.push_back(path);
    else report_.kept.push_back({path, std::move(reason)});
  }

  void DeleteKey(TRegRoot root, const std::string& key) {
    std::string error = system_.DeleteKey(root, key);
    if (error.empty()) report_.removed.push_back(KeyName(root, key));
    else report_.leftovers.push_back({KeyName(root, key), std::move(error)});
  }

  // Only entries found pointing at this installation are changed; the uninstall entry is read
  // first, since it holds the ftp command to put back.
  void RemoveRegistryEntries() {
    const TRegRoot entries = EntriesRoot(plan_);
    // One user's handler lies in that user's classes; the machine's in the merged classes.
    const TRegRoot classes = plan_.perUser ? TRegRoot::CurrentUser : TRegRoot::ClassesRoot;
    const std::string ftpKey = (plan_.perUser ? std::string(kUserClassesKey) : std::string()) + kFtpCommandKey;
    Step(KeyName(entries, plan_.uninstallKey));
    const auto command = system_.ReadString(entries, plan_.uninstallKey, kUninstallStringValue);
    const bool ownEntry = command && CommandNamesLog(*command, plan_.logPath);
    const auto previousFtp = ownEntry ? system_.ReadString(entries, plan_.uninstallKey,
                                                           kPreviousFtpCommandValue)
                                      : std::nullopt;
    const bool ftpKeysMade = plan_.perUser && ownEntry && !previousFtp &&
                             system_.ReadString(entries, plan_.uninstallKey, kFtpKeysMadeValue);

    Step(KeyName(classes, ftpKey));
    if (const auto ftp = system_.ReadString(classes, ftpKey, "")) {
      const bool ours = std::any_of(plan_.programs.begin(), plan_.programs.end(),
                                    [&](const std::string& p) { return CommandRunsProgram(*ftp, p); });
      const std::string name = KeyName(classes, ftpKey);
      if (ours && previousFtp) {
        std::string error = system_.WriteString(classes, ftpKey, "", *previousFtp);
        if (error.empty()) report_.removed.push_back(name + " (set back to " + *previousFtp + ")");
        else report_.leftovers.push_back({name, std::move(error)});
      } else if (ours && ftpKeysMade) {
        RemoveUserFtpKeys(ftpKey);
      } else if (ours) {
        report_.kept.push_back({name, "its former value is not known"});
      }
    }

    Step(KeyName(entries, kAppPathsKey));
    for (const std::string& program : plan_.programs) {
      const std::string key = kAppPathsKey + LastName(program);
      const auto target = system_.ReadString(entries, key, "");
      if (!target) continue;
      if (CommandRunsProgram(*target, program)) DeleteKey(entries, key);
      else report_.kept.push_back({KeyName(entries, key), "it names another program"});
    }

    if (ownEntry) DeleteKey(entries, plan_.uninstallKey);
    else if (command) report_.kept.push_back({KeyName(entries, plan_.uninstallKey),
                                             "it names another install log"});
  }

  // The user had no handler of their own: the keys the installation made go, and the
  // machine's handler shows through again. The icon goes only while it is still ours, and
  // the keys above only once nothing else is left in them.
  void RemoveUserFtpKeys(const std::string& commandKey) {
    DeleteKey(TRegRoot::CurrentUser, commandKey);
    const std::string ftp = std::string(kUserClassesKey) + "ftp";
    const std::string iconKey = std::string(kUserClassesKey) + kFtpIconKey;
    if (const auto icon = system_.ReadString(TRegRoot::CurrentUser, iconKey, "")) {
      if (std::any_of(plan_.programs.begin(), plan_.programs.end(),
                      [&](const std::string& p) { return IconOfProgram(*icon, p); }))
        DeleteKey(TRegRoot::CurrentUser, iconKey);
    }
    for (const std::string& key : {ftp + "\\shell\\open", ftp + "\\shell", ftp})
      system_.DeleteEmptyKey(TRegRoot::CurrentUser, key);
  }

  const TRemovalPlan& plan_;
  TRemovalSystem& system_;
  const TRemovalProgress& progress_;
  TRemovalReport report_;
  int done_ = 0;
  int total_ = 0;
};

}  // namespace

TRemovalReport RunRemoval(const TRemovalPlan& plan, TRemovalSystem& system, const TRemovalProgress& progress) {
  return TRemoval(plan, system, progress).Run();
}

}  // namespace wendrix::unwend
