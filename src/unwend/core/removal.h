// What an uninstallation removes, worked out from the install log alone, and the removal
// itself, run against a system interface (the real file system and registry on Windows, a
// fake in the tests). The removal goes on past anything it cannot remove and reports it.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/install_registry_names.h"
#include "unwend/core/confined_removal.h"
#include "unwend/core/install_log.h"

namespace wendrix::unwend {

inline constexpr char kBackupFolderName[] = "Backup";
// After a file removed only at the next restart, in the report.
inline constexpr char kAtRestartMark[] = " (at the next restart)";

struct TRemovalPlan {
  std::string appName;
  std::string logPath;      // canonical
  std::string destination;  // the folder of the log
  // Every file the log names ("Copy: " then "CreateFile: "), canonical, each once.
  std::vector<std::string> files;
  // Removed when empty, in this order: the Programs-menu folders the shortcuts lie in, the
  // folders below the destination that hold copied files and the "Folder: " lines' folders (all
  // of them deepest first), the destination's "Backup" folder; the destination itself after
  // the log.
  std::vector<std::string> folders;
  // The installed program files the registry entries may point at (full paths).
  std::vector<std::string> programs;
  std::string uninstallKey;  // under HKEY_LOCAL_MACHINE, or HKEY_CURRENT_USER for one user
  bool perUser = false;      // the log's scope
  // The configuration's own registry entries, file types and environment, as logged; the
  // keys removed when empty deepest first.
  std::vector<TLoggedKey> regValues;
  std::vector<TLoggedKey> regTrees;
  std::vector<TLoggedKey> regEmptyKeys;
  std::vector<TLoggedFileType> fileTypes;
  std::vector<TLoggedEnvAppend> envAppends;
  std::vector<TLoggedEnvValue> envValues;
};

// `log` must be usable; `logPath` a local path; `programsFolder` is the user's Programs menu
// folder and `commonProgramsFolder` all users' (empty when unknown: then no Programs-menu folder
// there is removed).
TRemovalPlan PlanRemoval(const TInstallLog& log, std::string_view logPath, std::string_view programsFolder,
                         std::string_view commonProgramsFolder = {});

enum class TRegRoot { LocalMachine, ClassesRoot, CurrentUser };

// Names of keys for messages: "HKEY_LOCAL_MACHINE\...".
std::string KeyName(TRegRoot root, std::string_view key);

// Where the plan's scope keeps its uninstall entry and App Paths.
TRegRoot EntriesRoot(const TRemovalPlan& plan);

// A string value with its type: REG_EXPAND_SZ (expand) or REG_SZ.
struct TRegText {
  std::string data;
  bool expand = false;
};

class TRemovalSystem {
 public:
  virtual ~TRemovalSystem() = default;
  virtual bool FileExists(const std::string& path) = 0;  // a file, not a folder
  // Empty when deleted, else why not (the system's reason, or a link that was not followed).
  virtual std::string RemoveFile(const std::string& path) = 0;
  // A file that could not be removed now (in use): deleted at the next restart instead when the
  // system takes the request (only from an administrator). True when it will be.
  virtual bool RemoveFileAtRestart(const std::string& /*path*/) { return false; }
  virtual bool FolderExists(const std::string& path) = 0;
  // Removes the folder only when it is empty; false otherwise.
  virtual bool RemoveEmptyFolder(const std::string& path) = 0;
  // Removes the folder only when it is empty: empty when removed, else why it stays.
  virtual std::string RemoveFolder(const std::string& path) {
    return RemoveEmptyFolder(path) ? std::string() : std::string(kFolderNotEmpty);
  }
  // A string value of an existing key (name "" for the default value); nothing when missing.
  virtual std::optional<std::string> ReadString(TRegRoot root, const std::string& key, const std::string& name) = 0;
  // Empty when written, else the system's reason. Writes only to an existing key.
  virtual std::string WriteString(TRegRoot root, const std::string& key, const std::string& name,
                                  const std::string& data) = 0;
  // Empty when deleted, else the system's reason.
  virtual std::string DeleteKey(TRegRoot root, const std::string& key) = 0;
  // Deletes the key only when it holds neither values nor subkeys; true when it is gone.
  virtual bool DeleteEmptyKey(TRegRoot root, const std::string& key) = 0;
  virtual bool KeyExists(TRegRoot root, const std::string& key) = 0;
  virtual bool ValueExists(TRegRoot root, const std::string& key, const std::string& name) = 0;
  // A REG_SZ or REG_EXPAND_SZ value whole, however long; nothing when missing or of another type.
  virtual std::optional<TRegText> ReadText(TRegRoot root, const std::string& key, const std::string& name) = 0;
  // Writes the value with the given type to an existing key: empty when written, else why not.
  virtual std::string WriteText(TRegRoot root, const std::string& key, const std::string& name,
                                const TRegText& text) = 0;
  // Empty when deleted, else the system's reason.
  virtual std::string DeleteValue(TRegRoot root, const std::string& key, const std::string& name) = 0;
  // Deletes the key with its subkeys: empty when deleted, else the system's reason.
  virtual std::string DeleteTree(TRegRoot root, const std::string& key) = 0;
  // Tells the shell that file types changed, and the running programs that the environment did.
  virtual void AnnounceFileTypes() = 0;
  virtual void AnnounceEnvironment() = 0;
};

struct TRemovalItem {
  std::string item;    // a path or a key's full name
  std::string reason;  // why it is kept or left; empty for removed ones
};

struct TRemovalReport {
  std::vector<std::string> removed;
  // What the log named but could not be removed (files in use or read-only, keys): the
  // leftovers that make the removal incomplete.
  std::vector<TRemovalItem> leftovers;
  // What was kept on purpose: folders that are not empty, registry entries that no longer
  // belong to this installation.
  std::vector<TRemovalItem> kept;
  // Files in use that go at the next restart (also among `removed`, so marked).
  std::vector<std::string> atRestart;
  bool Complete() const { return leftovers.empty(); }
  bool RestartNeeded() const { return !atRestart.empty(); }
};

// Called before each step with what it is about and the steps done so far out of all.
using TRemovalProgress = std::function<void(const std::string& item, int done, int total)>;

// Deletes the files that exist, restores or leaves the registry entries (only those found
// pointing at this installation), deletes the log, removes the empty folders.
TRemovalReport RunRemoval(const TRemovalPlan& plan, TRemovalSystem& system, const TRemovalProgress& progress = {});

}  // namespace wendrix::unwend
