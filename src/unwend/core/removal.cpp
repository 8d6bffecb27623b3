/*
 * Turns a checked install log into an ordered removal plan and carries it out through a
 * TRemovalSystem, recording each outcome in a report. PlanRemoval gathers the files, the folders
 * deepest first with the destination last, the programs that identify this installation, and the
 * logged registry, file type and environment entries. TRemoval then runs the plan in a fixed
 * order. It removes files, then the earlier folders, [Registry] entries, file types, the
 * environment, the ftp handler, App Paths and the uninstall entry, then the log and last the
 * destination. Progress is reported per item against a total counted up front.
 */
#include "unwend/core/removal.h"

#include <algorithm>

#include "app/core/install_scope.h"
#include "unwend/core/command_line.h"
#include "unwend/core/log_path.h"
#include "unwend/core/log_places.h"
#include "unwend/core/path_list.h"

namespace wendrix::unwend {

namespace {

bool ContainsPath(const std::vector<std::string>& paths, std::string_view path) {
  return std::any_of(paths.begin(), paths.end(), [&](const std::string& p) { return SamePath(p, path); });
}

void AddPath(std::vector<std::string>& paths, std::string_view path) {
  // Stores the canonical form at the first occurrence, so two spellings that SamePath treats as
  // one are removed once.
  if (!ContainsPath(paths, path)) paths.push_back(CanonicalPath(path));
}

// A canonical path of three characters or fewer, such as "C:\", counts as a drive root; an empty
// path does too.
bool IsDriveRoot(std::string_view path) { return CanonicalPath(path).size() <= 3; }

// Depth is the backslash count: C:\App\sub has 2 and so sorts before C:\App with 1.
std::size_t Depth(const std::string& path) { return static_cast<std::size_t>(std::count(path.begin(), path.end(), '\\')); }

// The program file an App Paths key path in the log names, if that is what it is.
std::string AppPathsName(std::string_view regKey) {
  const std::string base = AsciiLower(kAppPathsKey);
  const std::string key = AsciiLower(regKey);
  // The prefix is compared lower-cased, but the name is returned from the original text in its own
  // case.
  if (key.size() <= base.size() || key.compare(0, base.size(), base) != 0) return {};
  const std::string name(regKey.substr(base.size()));
  // The name must be a single file name: no slash or backslash, and it must form a local path when
  // put under a drive root.
  if (name.find_first_of("\\/") != std::string::npos || !IsLocalPath("C:\\" + name)) return {};
  return name;
}

// An icon location, "<program>,<index>", with or without quotes around the program.
bool IconOfProgram(std::string_view icon, std::string_view program) {
  const std::size_t comma = icon.rfind(',');
  if (comma == std::string_view::npos) return false;
  std::string_view path = icon.substr(0, comma);
  // Quotes are stripped only when both ends have them: "C:\App\a.exe",0 gives C:\App\a.exe, which
  // is compared with `program`.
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

TRemovalPlan PlanRemoval(const TInstallLog& log, std::string_view logPath, std::string_view programsFolder,
                         std::string_view commonProgramsFolder) {
  TRemovalPlan plan;
  plan.appName = log.appName;
  plan.logPath = CanonicalPath(logPath);
  // The destination is the log's folder, so the log lies in it and must go before the destination
  // can.
  plan.destination = ParentFolder(logPath);
  plan.uninstallKey = kUninstallKey + log.productId;
  plan.perUser = log.perUser;
  // Copied files come before created ones, and each path appears once.
  for (const std::string& path : log.copied) AddPath(plan.files, path);
  for (const std::string& path : log.created) AddPath(plan.files, path);

  // The shortcuts' folders below the Programs menu folder, never that folder itself.
  std::vector<std::string> menuFolders;
  for (std::string_view programs : {programsFolder, commonProgramsFolder}) {
    if (programs.empty()) continue;
    for (const std::string& path : log.created) {
      // For a shortcut at Programs\App\Tools\x.lnk this adds Programs\App\Tools and Programs\App.
      for (std::string folder = ParentFolder(path); IsInside(folder, programs); folder = ParentFolder(folder))
        AddPath(menuFolders, folder);
    }
  }
  // Folders that the expansion made below the destination for the files it wrote, and the
  // folders the installation made elsewhere.
  std::vector<std::string> madeFolders;
  for (const std::string& path : log.copied) {
    // Every folder between a copied file and the destination is taken, since copying may have made
    // it.
    for (std::string folder = ParentFolder(path); IsInside(folder, plan.destination); folder = ParentFolder(folder))
      AddPath(madeFolders, folder);
  }
  for (const std::string& folder : log.folders)
    if (!ContainsPath(menuFolders, folder)) AddPath(madeFolders, folder);
  const auto deepestFirst = [](const std::string& a, const std::string& b) { return Depth(a) > Depth(b); };
  // Deepest first lets each folder lose its subfolders before its own turn. The sort is stable, so
  // equal depths keep log order; menu folders then precede the others.
  std::stable_sort(menuFolders.begin(), menuFolders.end(), deepestFirst);
  std::stable_sort(madeFolders.begin(), madeFolders.end(), deepestFirst);
  plan.folders = menuFolders;
  plan.folders.insert(plan.folders.end(), madeFolders.begin(), madeFolders.end());
  // Skipped for a drive root, so a root is never removed. The backup folder goes before the
  // destination, which becomes the last folder unless it was already listed.
  if (!IsDriveRoot(plan.destination)) {
    AddPath(plan.folders, plan.destination + "\\" + kBackupFolderName);
    AddPath(plan.folders, plan.destination);
  }

  // The App Paths key's program and every copied .exe are the programs whose handlers and App
  // Paths entries count as this installation's.
  if (const std::string name = AppPathsName(log.regKey); !name.empty())
    AddPath(plan.programs, plan.destination + "\\" + name);
  for (const std::string& path : log.copied)
    if (IsExeName(LastName(path))) AddPath(plan.programs, path);

  plan.regValues = log.regValues;
  plan.regTrees = log.regTrees;
  plan.regEmptyKeys = log.regEmptyKeys;
  // Child keys sort before parents, so Software\MyApp\Sub (depth 2) goes before Software\MyApp
  // (depth 1). Each parent can then be empty when its turn comes.
  std::stable_sort(plan.regEmptyKeys.begin(), plan.regEmptyKeys.end(), [](const TLoggedKey& a, const TLoggedKey& b) {
    return Depth(a.key) > Depth(b.key);
  });
  plan.fileTypes = log.fileTypes;
  plan.envAppends = log.envAppends;
  plan.envValues = log.envValues;
  return plan;
}

namespace {

class TRemoval {
 public:
  // The extra 4 are the steps for the uninstall entry, the ftp handler, App Paths and the log. The
  // closing Step({}) in Run then reports done equal to the total.
  TRemoval(const TRemovalPlan& plan, TRemovalSystem& system, const TRemovalProgress& progress)
      : plan_(plan), system_(system), progress_(progress) {
    // Files, folders, the configuration's entries, the three registry groups and the log.
    total_ = static_cast<int>(plan.files.size() + plan.folders.size() + plan.regValues.size() +
                              plan.regTrees.size() + plan.regEmptyKeys.size() + plan.fileTypes.size() +
                              plan.envAppends.size() + plan.envValues.size()) +
             4;
  }

  TRemovalReport Run() {
    for (const std::string& file : plan_.files) RemoveFile(file);
    // The destination goes last, once the log is gone from it.
    const std::size_t beforeDestination = plan_.folders.empty() ? 0 : plan_.folders.size() - 1;
    const bool destinationLast = !plan_.folders.empty() && SamePath(plan_.folders.back(), plan_.destination);
    const std::size_t early = destinationLast ? beforeDestination : plan_.folders.size();
    for (std::size_t i = 0; i < early; ++i) RemoveFolder(plan_.folders[i]);
    RemoveSettings();
    RemoveFileTypes();
    RestoreEnvironment();
    RemoveRegistryEntries();
    Step(plan_.logPath);
    // The log was already counted by the Step above, so it is removed uncounted, and only while it
    // still exists.
    if (system_.FileExists(plan_.logPath)) RemoveFile(plan_.logPath, false);
    for (std::size_t i = early; i < plan_.folders.size(); ++i) RemoveFolder(plan_.folders[i]);
    // By this call done_ has reached total_, so it reports completion.
    Step({});
    return std::move(report_);
  }

 private:
  void Step(const std::string& item) {
    // The callback gets the count before this item. done_ never passes total_, so an extra call
    // reports the total again.
    if (progress_) progress_(item, done_, total_);
    if (done_ < total_) ++done_;
  }

  void RemoveFile(const std::string& path, bool counted = true) {
    if (counted) Step(path);
    // A file already gone is neither reported nor treated as a failure.
    if (!system_.FileExists(path)) return;
    std::string error = system_.RemoveFile(path);
    if (error.empty()) {
      report_.removed.push_back(path);
    } else if (system_.RemoveFileAtRestart(path)) {
      report_.removed.push_back(path + kAtRestartMark);
      report_.atRestart.push_back(path);
    } else {
      report_.leftovers.push_back({path, std::move(error)});
    }
  }

  void RemoveFolder(const std::string& path) {
    Step(path);
    if (!system_.FolderExists(path)) return;
    std::string reason = system_.RemoveFolder(path);
    // A folder that stays goes to kept with its reason, not to leftovers.
    if (reason.empty()) report_.removed.push_back(path);
    else report_.kept.push_back({path, std::move(reason)});
  }

  void DeleteKey(TRegRoot root, const std::string& key) {
    std::string error = system_.DeleteKey(root, key);
    if (error.empty()) report_.removed.push_back(KeyName(root, key));
    else report_.leftovers.push_back({KeyName(root, key), std::move(error)});
  }

  static TRegRoot Root(TLogRoot root) {
    return root == TLogRoot::CurrentUser ? TRegRoot::CurrentUser : TRegRoot::LocalMachine;
  }

  // The configuration's [Registry] entries: values, whole keys, then keys left empty.
  void RemoveSettings() {
    for (const TLoggedKey& value : plan_.regValues) {
      // An empty value name is shown as "(default)".
      const std::string name = KeyName(Root(value.root), value.key) + " (value " +
                               (value.name.empty() ? std::string("(default)") : value.name) + ")";
      Step(name);
      // Entries already gone are counted but not reported.
      if (!system_.ValueExists(Root(value.root), value.key, value.name)) continue;
      Report(name, system_.DeleteValue(Root(value.root), value.key, value.name));
    }
    for (const TLoggedKey& tree : plan_.regTrees) {
      Step(KeyName(Root(tree.root), tree.key));
      if (!system_.KeyExists(Root(tree.root), tree.key)) continue;
      Report(KeyName(Root(tree.root), tree.key), system_.DeleteTree(Root(tree.root), tree.key));
    }
    for (const TLoggedKey& key : plan_.regEmptyKeys) {
      const std::string name = KeyName(Root(key.root), key.key);
      Step(name);
      if (!system_.KeyExists(Root(key.root), key.key)) continue;
      // DeleteEmptyKey leaves a key that still holds something. The deepest-first order from
      // PlanRemoval lets a parent go once its children have.
      if (system_.DeleteEmptyKey(Root(key.root), key.key)) report_.removed.push_back(name);
      else report_.kept.push_back({name, "it is not empty"});
    }
  }

  // Each file type: the ProgId out of the extension's OpenWithProgids, the extension's default
  // value back to what it was while it is still ours, the keys the installation made when
  // nothing else is left in the extension's and always for the ProgId's.
  void RemoveFileTypes() {
    const TRegRoot root = EntriesRoot(plan_);
    bool changed = false;
    for (const TLoggedFileType& type : plan_.fileTypes) {
      const std::string extensionKey = std::string(kClassesKey) + "\\" + type.extension;
      const std::string progIdKey = std::string(kClassesKey) + "\\" + type.progId;
      const std::string openWith = extensionKey + "\\OpenWithProgids";
      const std::string name = KeyName(root, extensionKey);
      Step(name);
      // Only this ProgId's entry in OpenWithProgids is taken out; other programs' entries stay.
      if (system_.ValueExists(root, openWith, type.progId)) {
        changed = true;
        std::string error = system_.DeleteValue(root, openWith, type.progId);
        if (!error.empty()) report_.leftovers.push_back({KeyName(root, openWith) + " (value " + type.progId + ")", error});
      }
      // The OpenWithProgids key goes only when the installation made the extension, and only if
      // empty; the result is not reported.
      if (type.madeExtension) system_.DeleteEmptyKey(root, openWith);
      std::string restored;
      // The default value is restored only while it still names this ProgId. If it names another,
      // it is left and reported kept; if there is none, nothing happens.
      if (const auto current = system_.ReadString(root, extensionKey, ""); current && SameText(*current, type.progId)) {
        changed = true;
        std::string error = type.former.empty() ? system_.DeleteValue(root, extensionKey, "")
                                                : system_.WriteString(root, extensionKey, "", type.former);
        if (!error.empty()) report_.leftovers.push_back({name, std::move(error)});
        else restored = type.former.empty() ? " (its default value removed)" : " (set back to " + type.former + ")";
      } else if (current) {
        report_.kept.push_back({name, "it opens with " + *current + " now"});
      }
      // A made extension key is deleted only when empty. Success reports the plain name, while a
      // key that stays is reported kept with what was restored in it.
      if (type.madeExtension && system_.KeyExists(root, extensionKey)) {
        if (system_.DeleteEmptyKey(root, extensionKey)) report_.removed.push_back(name);
        else report_.kept.push_back({name + restored, "it holds entries of others"});
      } else if (!restored.empty()) {
        report_.removed.push_back(name + restored);
      }
      // The ProgId's whole tree goes, whatever it holds now, when the installation made it.
      if (type.madeProgId && system_.KeyExists(root, progIdKey)) {
        changed = true;
        Report(KeyName(root, progIdKey), system_.DeleteTree(root, progIdKey));
      }
    }
    // One announcement after all types, made only when a value or key of this installation was
    // found.
    if (changed) system_.AnnounceFileTypes();
  }

  // The Path entries appended and the variables set, then one announcement of the change.
  void RestoreEnvironment() {
    const TRegRoot root = EntriesRoot(plan_);
    const std::string key = plan_.perUser ? kUserEnvironmentKey : kMachineEnvironmentKey;
    bool changed = false;
    for (const TLoggedEnvAppend& append : plan_.envAppends) {
      const std::string name = KeyName(root, key + "\\" + append.name);
      Step(name);
      const auto current = system_.ReadText(root, key, append.name);
      // A missing variable and a list without the entry both give nothing, and the append is
      // reported kept. For example, Path "C:\Tools;C:\App\bin" without "C:\App\bin\" becomes
      // "C:\Tools".
      const auto without = current ? WithoutListEntry(current->data, append.entry) : std::nullopt;
      if (!without) {
        report_.kept.push_back({name, "the entry " + append.entry + " is no longer in it"});
        continue;
      }
      // The variable keeps the expandable type it was read with, and only a successful write
      // counts as a change.
      std::string error = system_.WriteText(root, key, append.name, {*without, current->expand});
      changed = changed || error.empty();
      Report(name + " (entry " + append.entry + ")", std::move(error));
    }
    for (const TLoggedEnvValue& value : plan_.envValues) {
      const std::string name = KeyName(root, key + "\\" + value.name);
      Step(name);
      const auto current = system_.ReadText(root, key, value.name);
      std::string error;
      // A variable with no former value is deleted if it still exists; one already gone is counted
      // but not reported.
      if (!value.former) {
        if (!system_.ValueExists(root, key, value.name)) continue;
        error = system_.DeleteValue(root, key, value.name);
        changed = changed || error.empty();
        Report(name, std::move(error));
        continue;
      }
      // The variable's type stays as it is now; the former text is what the variable held.
      error = system_.WriteText(root, key, value.name, {*value.former, current && current->expand});
      changed = changed || error.empty();
      Report(name + " (set back to " + *value.former + ")", std::move(error));
    }
    // One announcement covers all appends and values, made only when a write or delete succeeded.
    if (changed) system_.AnnounceEnvironment();
  }

  void Report(const std::string& item, std::string error) {
    if (error.empty()) report_.removed.push_back(item);
    else report_.leftovers.push_back({item, std::move(error)});
  }

  // Only entries found pointing at this installation are changed; the uninstall entry is read
  // first, since it holds the ftp command to put back.
  void RemoveRegistryEntries() {
    const TRegRoot entries = EntriesRoot(plan_);
    // One user's handler lies in that user's classes; the machine's in the merged classes.
    const TRegRoot classes = plan_.perUser ? TRegRoot::CurrentUser : TRegRoot::ClassesRoot;
    // The user's handler key lies below the user's classes path under HKCU; the machine's is the
    // bare key under HKEY_CLASSES_ROOT.
    const std::string ftpKey = (plan_.perUser ? std::string(kUserClassesKey) : std::string()) + kFtpCommandKey;
    Step(KeyName(entries, plan_.uninstallKey));
    const auto command = system_.ReadString(entries, plan_.uninstallKey, kUninstallStringValue);
    // The entry is this installation's only if its uninstall command names this very log. An entry
    // under the same key that names another log is left alone.
    const bool ownEntry = command && CommandNamesLog(*command, plan_.logPath);
    // The former ftp command is read only from this installation's own entry.
    const auto previousFtp = ownEntry ? system_.ReadString(entries, plan_.uninstallKey,
                                                           kPreviousFtpCommandValue)
                                      : std::nullopt;
    // The made-keys flag counts only for one user, from this installation's entry, and when there
    // is no former command to put back. Its presence alone is enough, whatever its text.
    const bool ftpKeysMade = plan_.perUser && ownEntry && !previousFtp &&
                             system_.ReadString(entries, plan_.uninstallKey, kFtpKeysMadeValue);

    Step(KeyName(classes, ftpKey));
    if (const auto ftp = system_.ReadString(classes, ftpKey, "")) {
      // The handler counts as this installation's when its command runs any program of the plan.
      const bool ours = std::any_of(plan_.programs.begin(), plan_.programs.end(),
                                    [&](const std::string& p) { return CommandRunsProgram(*ftp, p); });
      const std::string name = KeyName(classes, ftpKey);
      // A former command is written back first; failing that, keys made for one user go; otherwise
      // the handler is kept. A handler that runs none of the plan's programs is not reported at
      // all.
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
      // Each program's App Paths key is named by the program's file name alone.
      const std::string key = kAppPathsKey + LastName(program);
      const auto target = system_.ReadString(entries, key, "");
      if (!target) continue;
      // A key under that name that runs another program is kept.
      if (CommandRunsProgram(*target, program)) DeleteKey(entries, key);
      else report_.kept.push_back({KeyName(entries, key), "it names another program"});
    }

    // The uninstall entry goes last, after the ftp command it holds has been read. A key with no
    // command is not reported.
    if (ownEntry) DeleteKey(entries, plan_.uninstallKey);
    else if (command) report_.kept.push_back({KeyName(entries, plan_.uninstallKey),
                                             "it names another install log"});
  }

  // The user had no handler of their own: the keys the installation made go, and the
  // machine's handler shows through again. The icon goes only while it is still ours, and
  // the keys above only once nothing else is left in them.
  void RemoveUserFtpKeys(const std::string& commandKey) {
    // The command key goes first, so the keys above it can be empty when they are tried.
    DeleteKey(TRegRoot::CurrentUser, commandKey);
    const std::string ftp = std::string(kUserClassesKey) + "ftp";
    const std::string iconKey = std::string(kUserClassesKey) + kFtpIconKey;
    // The icon is deleted only while its location names one of the plan's programs.
    if (const auto icon = system_.ReadString(TRegRoot::CurrentUser, iconKey, "")) {
      if (std::any_of(plan_.programs.begin(), plan_.programs.end(),
                      [&](const std::string& p) { return IconOfProgram(*icon, p); }))
        DeleteKey(TRegRoot::CurrentUser, iconKey);
    }
    // Child before parent, since each DeleteEmptyKey removes a key only once nothing is left in
    // it; the results are not reported.
    for (const std::string& key : {ftp + "\\shell\\open", ftp + "\\shell", ftp})
      system_.DeleteEmptyKey(TRegRoot::CurrentUser, key);
  }

  // These references must outlive the TRemoval; RunRemoval keeps all three alive for its single
  // Run.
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
