// The installation proper: the copy step with the engine's two callbacks, the registry step and
// the shortcut step, each writing its lines to the install log. Plain portable logic: it talks
// to a view (the copy dialog, or nothing in a quiet install) and to the system (files,
// registry, shortcuts, clock) through the interfaces below, and never assumes a window.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/core/destination_rule.h"
#include "app/core/install_log.h"
#include "app/core/install_registry_names.h"
#include "app/core/install_scope.h"
#include "app/core/wizard_flow.h"
#include "app/setup_control.h"
#include "compress/archiver.h"
#include "compress/string_list.h"

namespace wendrix {

inline constexpr const char* kCopyingFilesStatus = "Copying Files";
inline constexpr const char* kRegistryStatus = "Creating Registry Entries...";
inline constexpr const char* kShortcutQuestion = "Create shortcuts on the Desktop and Programs menu ?";
inline constexpr const char* kBackupDirectory = "\\Backup\\";

// What the user sees of the installation.
class TInstallView {
 public:
  virtual ~TInstallView() = default;
  virtual void ShowCopyDialog() = 0;
  virtual void HideCopyDialog() = 0;
  virtual void SetStatus(const std::string& text) = 0;
  virtual void SetFileName(const std::string& name) = 0;
  virtual void SetProgress(int32_t percent) = 0;
  // Lets the user interface repaint and take the copy dialog's Cancel.
  virtual void ProcessMessages() = 0;
  virtual TConfirmAnswer Confirm(const std::string& question) = 0;
  // True once the user has confirmed Cancel: the setup is ending.
  virtual bool CancelRequested() const = 0;
};

// One shortcut as the shell link writer takes it.
struct TShortcut {
  std::string LinkFolder;   // shell folder name, optionally "\sub\path" after it
  std::string Description;  // comment and the .lnk file's base name
  std::string FileName;     // target
  std::string Arguments;    // empty: none
};

// What the installation does to the machine.
class TInstallSystem {
 public:
  virtual ~TInstallSystem() = default;
  // A new stream over the product's archive (the caller releases it).
  virtual std::unique_ptr<TStream> OpenArchive(TArchiver& archiver) = 0;
  // Names compare as the file system does (on Windows without regard to case).
  virtual bool FileExists(const std::string& path) = 0;
  // Moves a file over any file of the target name; whether it worked is not looked at.
  virtual void MoveFileReplacing(const std::string& from, const std::string& to) = 0;
  virtual void DeleteExistingFile(const std::string& path) = 0;
  // The user's short date, a blank and the long time, for the current local time.
  virtual std::string DateTimeText() = 0;
  // Today's local date as YYYYMMDD.
  virtual std::string DateStamp() = 0;
  virtual bool RegistryKeyExists(TRegistryRoot root, const std::string& key) = 0;
  // nullopt when the key or the string value is missing ("" names the default value).
  virtual std::optional<std::string> ReadRegistryString(TRegistryRoot root, const std::string& key,
                                                        const std::string& name) = 0;
  // Writes a string value, creating the key first when createKey is set. Raises Exception
  // "Failed to set data for '<name>': <system text>".
  virtual void WriteRegistryString(TRegistryRoot root, const std::string& key, const std::string& name,
                                   const std::string& value, bool createKey) = 0;
  // Writes a DWORD value into a key it creates when missing; raises as WriteRegistryString.
  virtual void WriteRegistryDword(TRegistryRoot root, const std::string& key, const std::string& name,
                                  uint32_t value) = 0;
  // Writes the shortcut and returns the full path of its .lnk file. Raises ERegistryException
  // when the shell folder is unknown.
  virtual std::string CreateShortcut(const TShortcut& shortcut) = 0;
};

enum class TInstallOutcome { Installed, Cancelled };

class TInstallation {
 public:
  // windowsDir ends with one backslash; archiveFiles is the program-wide list of entries.
  TInstallation(const TSetupControl& setup, std::string windowsDir, TInstallView& view, TInstallSystem& system,
                TStringList& archiveFiles);
  TInstallation(const TInstallation&) = delete;
  TInstallation& operator=(const TInstallation&) = delete;

  // The copy step into dirName (the destination as chosen, no trailing backslash needed):
  // log, backups, expansion, registry, shortcuts, the log's last lines. Returns Cancelled when
  // the user confirmed Cancel meanwhile: it stops at the next progress report or between
  // steps, deletes the file it was writing, and leaves the log without its completion line.
  // Errors raise with what was being done and the system's text; what was done stays done, the
  // log holds the lines written so far, and the copy dialog stays up.
  TInstallOutcome Run(const std::string& dirName, bool backupFiles);

  // What the installation puts below a destination (its longest file and folder paths, the
  // backups, the log and the data files included), read from the archive; for the
  // destination rule, before anything is written.
  TDestinationNeeds DestinationNeeds();

  // The engine's callbacks.
  void CompCheckFile(std::string& filepath, TCProcessMode mode);
  void CompShowProgress(int32_t& percentageDone);

  // Part of Run, with the log open; destDir ends with a backslash.
  void WriteRegistryEntries(const std::string& destDir);
  void CreateShortcuts(const std::string& destDir);

  const std::string& DestDir() const { return destDir_; }
  // Where the uninstaller is installed: the destination (destDir ends with a backslash), or the
  // Windows directory for a configuration that keeps it there.
  std::string UninstallerPath(const std::string& destDir) const;
  // The configuration's scope, which the setup sets to the command line's choice before it
  // starts.
  TInstallScope Scope() const { return ResolveScope(setup_.Scope, TScopeSwitch::None); }

  TArchiver Comp;

 private:
  void MoveReplacedFiles(bool backupFiles, const std::string& backupDir);
  void ExpandFiles();
  TInstallOutcome EndCancelled(TInstallLog& log);
  void KeepPreviousFtpCommand(const std::string& uninstallKey);
  void WriteExistingClassesKey(const std::string& key, const std::string& value);
  void WriteUninstallDetails(const std::string& uninstallKey, const std::string& destDir);
  void Log(const std::string& line);

  const TSetupControl& setup_;
  std::string windowsDir_;
  TInstallView& view_;
  TInstallSystem& system_;
  TStringList& archiveFiles_;
  std::string destDir_;
  TInstallLog* log_ = nullptr;  // open while Run runs
  std::string currentPath_;     // the file the engine is writing
  int64_t installedBytes_ = 0;  // the archive's files, expanded
  std::set<std::string> logged_;  // the log's lines so far, in capitals
  bool stoppedInFile_ = false;  // the progress handler told the engine to stop
};

}  // namespace wendrix
