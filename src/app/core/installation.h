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
#include <vector>

#include "app/core/destination_rule.h"
#include "app/core/install_log.h"
#include "app/core/install_registry_names.h"
#include "app/core/install_scope.h"
#include "app/core/previous_install.h"
#include "app/core/run_programs.h"
#include "app/core/setup_constants.h"
#include "app/core/wizard_flow.h"
#include "app/setup_control.h"
#include "compress/archive/archiver.h"
#include "compress/exceptions.h"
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
  // A file to be replaced is in use: true to try again (Retry), false to give up (Cancel).
  virtual bool RetryFileInUse(const std::string& message) = 0;
};

// A registry value as stored: its type and its bytes, so that any value can be put back.
struct TRegistryValue {
  uint32_t Type = 0;
  std::string Data;
  bool operator==(const TRegistryValue&) const = default;
};

// The registry's type numbers, as Windows stores them with a value.
inline constexpr uint32_t kRegNone = 0, kRegSz = 1, kRegExpandSz = 2, kRegBinary = 3, kRegDword = 4,
                          kRegMultiSz = 7, kRegQword = 11;

// A value in the installation's own terms: a string type's text in UTF-8 (a multisz's strings
// joined by "\0", without the closing ones); a dword's, qword's, binary's or other type's bytes.
struct TTypedValue {
  uint32_t Type = kRegSz;
  std::string Data;
  bool operator==(const TTypedValue&) const = default;
};

// One shortcut as the shell link writer takes it.
struct TShortcut {
  std::string LinkFolder;   // shell folder name, optionally "\sub\path" after it
  std::string Description;  // comment and the .lnk file's base name
  std::string FileName;     // target
  std::string Arguments;    // empty: none
  // A shortcut of the product's [Icons]: its .lnk file's full path, which LinkFolder and
  // Description then do not name; Description is its comment alone.
  std::string Path;
  std::string WorkingDir;  // empty: the target's folder
  std::string IconFile;    // empty: the target's own icon
  int32_t IconIndex = 0;
};

// What the installation does to the machine.
class TInstallSystem {
 public:
  virtual ~TInstallSystem() = default;
  // A new stream over the product's archive (the caller releases it).
  virtual std::unique_ptr<TStream> OpenArchive(TArchiver& archiver) = 0;
  // Names compare as the file system does (on Windows without regard to case).
  virtual bool FileExists(const std::string& path) = 0;
  // Moves a file over any file of the target name; true when it moved.
  virtual bool MoveFileReplacing(const std::string& from, const std::string& to) = 0;
  virtual void DeleteExistingFile(const std::string& path) = 0;
  // True when the file cannot be replaced now: another program holds it open.
  virtual bool FileInUse(const std::string& path) = 0;
  // Records that from is to be moved over to at the next restart; false when the system
  // refuses (only an administrator may).
  virtual bool ReplaceFileAtRestart(const std::string& from, const std::string& to) = 0;
  virtual bool FolderExists(const std::string& path) = 0;
  // Makes one folder whose parent exists; true when it was made.
  virtual bool CreateFolder(const std::string& path) = 0;
  // Removes the folder when it is empty; true when it is gone.
  virtual bool RemoveEmptyFolder(const std::string& path) = 0;
  // Bytes free to the user on the drive that holds the folder (or the nearest folder above it
  // that exists); nullopt when the system cannot tell.
  virtual std::optional<uint64_t> FreeSpace(const std::string& folder) = 0;
  // The payload's SHA-256 as the builder stored it beside the archive (64 hex digits);
  // nullopt when none is stored.
  virtual std::optional<std::string> StoredPayloadHash() = 0;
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
  // Any value, as stored; nullopt when the key or the value is missing.
  virtual std::optional<TRegistryValue> ReadRegistryValue(TRegistryRoot root, const std::string& key,
                                                          const std::string& name) = 0;
  // Puts a value back into an existing key; true when it was written.
  virtual bool RestoreRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name,
                                    const TRegistryValue& value) = 0;
  // True when the value is gone afterwards.
  virtual bool DeleteRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name) = 0;
  // Deletes the key when it holds neither values nor subkeys; true when it is gone.
  virtual bool DeleteEmptyRegistryKey(TRegistryRoot root, const std::string& key) = 0;
  // Writes a DWORD value into a key it creates when missing; raises as WriteRegistryString.
  virtual void WriteRegistryDword(TRegistryRoot root, const std::string& key, const std::string& name,
                                  uint32_t value) = 0;
  // A value of any type (see TTypedValue) in a key made when missing. Raises Exception
  // "Failed to set data for '<name>': <system text>".
  virtual std::optional<TTypedValue> ReadTypedValue(TRegistryRoot root, const std::string& key,
                                                    const std::string& name) = 0;
  virtual void WriteTypedValue(TRegistryRoot root, const std::string& key, const std::string& name,
                               const TTypedValue& value) = 0;
  // Makes the key (and missing parents); true when it exists afterwards.
  virtual bool CreateRegistryKey(TRegistryRoot root, const std::string& key) = 0;
  // The names of a key's direct subkeys and of its values; empty for a missing key.
  virtual std::vector<std::string> RegistrySubkeys(TRegistryRoot root, const std::string& key) = 0;
  virtual std::vector<std::string> RegistryValueNames(TRegistryRoot root, const std::string& key) = 0;
  // Deletes the key with everything below it. Raises Exception "Failed to delete key '<key>':
  // <system text>"; a missing key is no failure.
  virtual void DeleteRegistryTree(TRegistryRoot root, const std::string& key) = 0;
  // The machine's folders for the constants of the product's sections, for the scope; app and
  // group are left to the installation.
  virtual TConstantFolders MachineFolders(TInstallScope scope) = 0;
  // Tells the shell that file types changed, and running programs that the environment did.
  virtual void NotifyAssociationsChanged() = 0;
  virtual void BroadcastEnvironmentChange() = 0;
  // Writes the shortcut and returns the full path of its .lnk file. Raises ERegistryException
  // when the shell folder is unknown.
  virtual std::string CreateShortcut(const TShortcut& shortcut) = 0;
  // The full path of the .lnk file that CreateShortcut would write, without writing anything.
  virtual std::string ShortcutPath(const TShortcut& shortcut) = 0;
};

enum class TInstallOutcome { Installed, Cancelled };

class TInstallJournal;

// The setup's own payload does not match the hash stored with it: a broken download.
class ESetupDamaged : public Exception {
 public:
  using Exception::Exception;
};

// The destination's drive has less room than the product needs.
class ENotEnoughSpace : public Exception {
 public:
  using Exception::Exception;
};

inline constexpr const char* kSetupDamagedText =
    "The setup program is damaged: its data does not match the check stored with it. "
    "Please download the setup again.";
inline constexpr const char* kCheckingStatus = "Checking the setup...";
inline constexpr const char* kNothingChangedText = "Nothing was changed on this computer.";

class TInstallation {
 public:
  // windowsDir ends with one backslash; archiveFiles is the program-wide list of entries.
  TInstallation(const TSetupControl& setup, std::string windowsDir, TInstallView& view, TInstallSystem& system,
                TStringList& archiveFiles);
  ~TInstallation();
  TInstallation(const TInstallation&) = delete;
  TInstallation& operator=(const TInstallation&) = delete;

  // The copy step into dirName (the destination as chosen, no trailing backslash needed): the
  // payload and free-space checks, then the destination's folders, the log, expansion,
  // registry, shortcuts, the log's last lines. All or nothing: every change goes through the
  // journal, and a confirmed Cancel (seen at the next progress report or between steps)
  // returns Cancelled, an error raises with what was being done and the system's text, both
  // after the machine has been put back as it was (see RollbackLeft). Files replaced are kept
  // aside until the end, then moved to the backup folder when backupFiles is set.
  TInstallOutcome Run(const std::string& dirName, bool backupFiles);

  // Reads the whole payload and compares its hash with the stored one (once per run of the
  // setup); raises ESetupDamaged. Progress shows in the copy dialog for a large payload.
  void CheckPayload(bool showDialog = false);
  // The room the product needs against the destination drive's free space; raises
  // ENotEnoughSpace with both figures.
  void CheckFreeSpace(const std::string& dirName);
  // What the last rollback could not put back; empty when the machine is as it was.
  const std::vector<std::string>& RollbackLeft() const { return rollbackLeft_; }
  // The sentence for the user after a failure or cancel: nothing changed, or what is left.
  std::string RollbackNote() const;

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

  // The tasks chosen, one flag per task of the product's [Tasks]. Not set: the defaults of the
  // installation at the destination Run is given (see DefaultTasks).
  void SetTaskChoice(std::vector<bool> choice) { taskChoice_ = std::move(choice); }
  // The tasks' defaults for an installation into dirName: an earlier installation's choices
  // there, else each task's own.
  std::vector<bool> DefaultTasks(const std::string& dirName) const;

  // The programs of [Run] (installation_run.cpp). The runner starts them; without one a [Run]
  // entry that is due fails the installation. Silent: a quiet setup (skipifsilent,
  // skipifnotsilent).
  void SetProgramRunner(TProgramRunner* runner) { runner_ = runner; }
  void SetSilent(bool silent) { silent_ = silent; }
  // After Run: a program asked for a restart to finish the installation (3010, 1641), or files
  // are left to be replaced at the next restart: the installation is finished only then.
  bool RestartNeeded() const { return restartNeeded_ || !atRestart_.empty(); }
  void SetRestartNeeded() { restartNeeded_ = true; }
  // After Run: the postinstall entries due on the finish page (tasks chosen, conditions met),
  // as indexes into the configuration's [Run].
  std::vector<size_t> PostInstallPrograms();
  // Runs the chosen postinstall entries in their order; the installation stays whatever they
  // do. Returns one line per program that did not start or failed.
  std::vector<std::string> RunPostInstall(const std::vector<size_t>& chosen);

  const std::string& DestDir() const { return destDir_; }
  // Where the uninstaller is installed: the destination (destDir ends with a backslash), or the
  // Windows directory for a configuration that keeps it there.
  std::string UninstallerPath(const std::string& destDir) const;
  // The configuration's scope, which the setup sets to the command line's choice before it
  // starts.
  TInstallScope Scope() const { return ResolveScope(setup_.Scope, TScopeSwitch::None); }

  TArchiver Comp;

 private:
  bool Install(const std::string& dirName);
  TShortcutFolders ShortcutFolders();
  void DropKeptFiles();
  void ExpandFiles();
  std::string PrepareTarget(const std::string& path, const TFileEntry* entry = nullptr);
  // A file in use that may be replaced at the next restart (installation_restart.cpp).
  std::string WriteBesideForRestart(const std::string& path);
  void SetReplacementsAtRestart();
  std::vector<std::string> DataFilesToLog();
  void KeepPreviousFtpCommand(const std::string& uninstallKey);
  void WriteExistingClassesKey(const std::string& key, const std::string& value);
  void WriteUninstallDetails(const std::string& uninstallKey, const std::string& destDir);
  void Log(const std::string& line);
  void LogOnce(const std::string& line);

  // The product's own sections (installation_sections.cpp and the files beside it).
  void PrepareSections();
  bool TaskChosen(const TTaskCondition& condition) const;
  const TFileEntry* FileEntryOf(const std::string& storedName) const;
  std::optional<std::string> BelowDestination(const std::string& storedName) const;
  std::string SectionFileTarget(const TFileEntry& entry, const std::string& storedName) const;
  void MakeFolders(const std::string& folder, const std::vector<std::string>& coveredPlaces);
  void WriteSectionRegistry();
  void WriteRegistryEntry(const TRegistryEntry& entry);
  void WriteFileTypes();
  void WriteEnvironment();
  void CreateSectionIcons();
  void NotifyChanges();
  void NotifyChangesQuietly();
  bool RunDue(const TRunEntry& entry);
  TRunRequest RequestOf(const TRunEntry& entry) const;
  TRunResult StartProgram(const TRunEntry& entry);
  void RunPrograms();
  void LogUninstallPrograms();
  std::string EarlierLine(const std::string& prefix, const std::string& subject, int fields = 1) const;

  const TSetupControl& setup_;
  std::string windowsDir_;
  TInstallView& view_;
  std::unique_ptr<TInstallJournal> journal_;
  TInstallSystem& system_;  // the journal over the machine: every change can be undone
  TStringList& archiveFiles_;
  std::string destDir_;
  TInstallLog* log_ = nullptr;  // open while Run runs
  std::string currentPath_;     // the file the engine is writing
  int64_t installedBytes_ = 0;  // the archive's files, expanded
  std::set<std::string> logged_;  // the log's lines so far, in capitals
  bool stoppedInFile_ = false;  // the progress handler told the engine to stop
  bool payloadChecked_ = false;
  std::vector<std::string> earlierLogLines_;  // the destination's install log before this run
  std::vector<std::string> carriedLines_;     // its lines that stay the product's
  std::vector<std::string> rollbackLeft_;
  std::optional<std::vector<bool>> taskChoice_;
  std::vector<bool> tasks_;        // the choice of this run
  TConstantFolders folders_;       // the constants' folders of this run
  std::string programsFolder_;     // the shell's Programs folder, where the log covers shortcuts
  bool associationsChanged_ = false;
  bool environmentChanged_ = false;
  // Files written beside one in use, each with the file it replaces at the next restart.
  std::vector<std::pair<std::string, std::string>> atRestart_;
  TProgramRunner* runner_ = nullptr;
  bool silent_ = false;
  bool restartNeeded_ = false;
};

}  // namespace wendrix
