#include "app/core/installation.h"

#include <string_view>
#include <utility>

#include "app/core/install_journal.h"
#include "app/core/install_log_lines.h"
#include "app/core/product_id.h"
#include "app/core/previous_install.h"
#include "app/core/setup_log.h"
#include "app/core/running_programs.h"
#include "compress/archive/archive.h"
#include "compress/exceptions.h"
#include "shell/core/link_folder.h"
#include "shell/core/path_text.h"

namespace wendrix {

namespace {

// The end-of-file report: the file is whole by then, so a cancel waits for the next file.
constexpr int32_t kFileDone = 100;
constexpr int32_t kStopExpansion = -1;
constexpr char kStopWalk = '*';

}  // namespace

TInstallation::TInstallation(const TSetupControl& setup, std::string windowsDir, TInstallView& view,
                             TInstallSystem& system, TStringList& archiveFiles)
    : setup_(setup),
      windowsDir_(std::move(windowsDir)),
      view_(view),
      journal_(std::make_unique<TInstallJournal>(system)),
      system_(*journal_),
      archiveFiles_(archiveFiles) {
  Comp.MakeDirectories = true;
  // A file that cannot be written (in use, no rights) is an error the user must see: skipping
  // it would end in a finish page over a product that is not all there.
  Comp.ExceptionOnFileError = true;
  Comp.Key = 0;
  Comp.CheckSpaceBeforeExpand = false;
  Comp.OnCheckFile = [this](std::string& path, TCProcessMode mode) { CompCheckFile(path, mode); };
  Comp.OnShowProgress = [this](int32_t& percent) { CompShowProgress(percent); };
}

TInstallation::~TInstallation() = default;

TInstallOutcome TInstallation::Run(const std::string& dirName, bool backupFiles) {
  view_.SetStatus(kCopyingFilesStatus);
  view_.ShowCopyDialog();
  archiveFiles_.Clear();
  destDir_ = dirName + "\\";
  stoppedInFile_ = false;
  rollbackLeft_.clear();
  atRestart_.clear();
  restartNeeded_ = false;

  CheckPayload();
  CheckFreeSpace(dirName);
  // An older version's log is read before the new one replaces it.
  earlierLogLines_ = ReadLogLines(destDir_ + kInstallLogName);
  carriedLines_ = CarriedLogLines(earlierLogLines_, ProductId(setup_), destDir_,
                                  earlierLogLines_.empty() ? TShortcutFolders() : ShortcutFolders());
  logged_.clear();

  journal_->Begin();
  SetupLog("Installing into " + dirName + (backupFiles ? ", replaced files kept in Backup" : ""));
  bool installed = false;
  // Taken back: nothing is left for a restart to finish.
  auto takeBack = [&] {
    atRestart_.clear();
    restartNeeded_ = false;
    rollbackLeft_ = journal_->Rollback();
    NotifyChangesQuietly();
  };
  try {
    installed = Install(dirName);
  } catch (const std::exception& error) {
    SetupLog(std::string("Failed: ") + error.what());
    takeBack();
    throw;
  } catch (...) {
    takeBack();
    throw;
  }
  if (!installed) {
    SetupLog("Cancelled by the user");
    takeBack();
    view_.HideCopyDialog();
    return TInstallOutcome::Cancelled;
  }
  journal_->Commit(backupFiles ? dirName + kBackupDirectory : std::string());
  NotifyChangesQuietly();
  SetupLog("Installation complete");
  return TInstallOutcome::Installed;
}

// The shell folders an older version's shortcuts may lie in; one the system does not know has
// none.
TShortcutFolders TInstallation::ShortcutFolders() {
  auto folder = [this](const char* name) {
    TShortcut link;
    link.LinkFolder = name;
    try {
      const std::string path = system_.ShortcutPath(link);
      return path.substr(0, path.size() - std::string_view(".lnk").size());
    } catch (const ERegistryException&) {
      return std::string();
    }
  };
  return TShortcutFolders{.desktop = folder("Desktop"), .sendTo = folder("SendTo"), .programs = folder("Programs")};
}

// Everything that changes the machine, through the journal. False: the user cancelled.
bool TInstallation::Install(const std::string& dirName) {
  journal_->CreateFolders(dirName);
  journal_->PrepareFile(destDir_ + kInstallLogName);
  TInstallLog log(destDir_ + kInstallLogName);
  log_ = &log;
  struct ForgetLog {
    TInstallLog*& log;
    ~ForgetLog() { log = nullptr; }
  } forgetLog{log_};
  const std::vector<std::string> dataFiles = DataFilesToLog();
  Log(InstallStartedLine(system_.DateTimeText()));
  Log(AppNameLine(setup_.ProgramName));
  if (const std::string id = ProductId(setup_); id != setup_.ProgramName) Log(AppIdLine(id));
  // The machine's log keeps its old form; the uninstaller reads the scope from this line.
  if (Scope() == TInstallScope::User) Log(ScopeLine(kScopeUser));
  PrepareSections();

  Comp.SetTargetPath(dirName);
  {
    std::unique_ptr<TStream> archive = system_.OpenArchive(Comp);
    Comp.ListArchiveFiles(archive.get(), &archiveFiles_);
  }
  installedBytes_ = 0;
  for (int i = 0; i < archiveFiles_.Count(); ++i)
    if (const auto* info = dynamic_cast<const TCompressedFileInfo*>(archiveFiles_.Objects(i)))
      installedBytes_ = AddSizes(installedBytes_, info->ExpandedSize);
  DropKeptFiles();

  view_.ProcessMessages();
  if (view_.CancelRequested()) return false;
  ExpandFiles();
  if (view_.CancelRequested()) return false;

  view_.SetFileName("");
  view_.SetStatus(kRegistryStatus);
  view_.ProcessMessages();
  if (view_.CancelRequested()) return false;
  WriteRegistryEntries(destDir_);
  if (view_.CancelRequested()) return false;
  WriteSectionRegistry();
  if (view_.CancelRequested()) return false;
  WriteFileTypes();
  if (view_.CancelRequested()) return false;
  WriteEnvironment();
  if (view_.CancelRequested()) return false;
  CreateShortcuts(destDir_);
  if (view_.CancelRequested()) return false;
  CreateSectionIcons();
  if (view_.CancelRequested()) return false;
  LogUninstallPrograms();
  // Last: a program such as a runtime's installer finds the files and settings in place, and
  // its failure still takes everything back.
  RunPrograms();
  if (view_.CancelRequested()) return false;

  // The last step that the system may refuse, so that nothing is set for the restart of an
  // installation that is then taken back.
  SetReplacementsAtRestart();
  for (const std::string& line : DataFileLines(destDir_, dataFiles)) Log(line);
  // The user's own copy of the kept file stays the user's, whatever the older log said.
  const std::string keptLine = setup_.KeptFile.empty() ? std::string() : UpperCase(CopyLine(destDir_ + setup_.KeptFile));
  for (const std::string& line : carriedLines_)
    if (!logged_.count(UpperCase(line)) && UpperCase(line) != keptLine) Log(line);
  Log(InstallCompletedLine(system_.DateTimeText()));
  log.Close();
  view_.HideCopyDialog();
  return true;
}

// The user's own copy of the kept file (the site list) is neither backed up nor replaced, so
// its entry leaves the list.
void TInstallation::DropKeptFiles() {
  int kept = -1;
  for (int i = 0; i < archiveFiles_.Count(); ++i)
    if (SameText(archiveFiles_[i], setup_.KeptFile) && system_.FileExists(destDir_ + archiveFiles_[i])) kept = i;
  if (kept >= 0) archiveFiles_.Delete(kept);
}

void TInstallation::ExpandFiles() {
  std::unique_ptr<TStream> archive = system_.OpenArchive(Comp);
  view_.ProcessMessages();
  try {
    Comp.ExpandArchive(archive.get(), &archiveFiles_);
  } catch (...) {
    // A file cut short on purpose fails its checksum; that is the cancel, not an error.
    if (!stoppedInFile_) throw;
  }
}

std::string TInstallation::RollbackNote() const {
  if (rollbackLeft_.empty()) return kNothingChangedText;
  std::string note = "Setup could not undo everything it had done; left are:";
  for (const std::string& item : rollbackLeft_) note += "\n" + item;
  return note;
}

void TInstallation::CompCheckFile(std::string& filepath, TCProcessMode /*mode*/) {
  if (view_.CancelRequested()) {
    filepath.assign(1, kStopWalk);
    return;
  }
  const std::string name = ExtractFileName(filepath);
  view_.SetFileName(name);
  const std::string& target = Comp.TargetPath();
  const TFileEntry* entry =
      filepath.size() > target.size() ? FileEntryOf(filepath.substr(target.size())) : nullptr;
  if (UninstallerGoesToWindows(Scope(), setup_.UninstallerInWindows) && SameText(name, setup_.Uninstaller)) {
    // This uninstaller lives in the Windows directory, where its registrations point.
    filepath = PrepareTarget(windowsDir_ + name);
  } else if (entry) {
    // The product's [Files] entry: its task chosen, into its folder, kept where it must be.
    const std::string placed = TaskChosen(entry->Tasks) ? SectionFileTarget(*entry, filepath.substr(target.size())) : "";
    if (placed.empty() || (entry->OnlyIfDoesntExist && system_.FileExists(placed))) {
      filepath.clear();
      return;
    }
    MakeFolders(placed.substr(0, placed.find_last_of('\\')), {destDir_.substr(0, destDir_.size() - 1)});
    filepath = PrepareTarget(placed, entry);
    if (!entry->UninsNeverUninstall) Log(CopyLine(placed));
  } else {
    const std::string placed = filepath;
    filepath = PrepareTarget(placed);
    Log(CopyLine(placed));
  }
  currentPath_ = filepath;
}

// The file's folders and the file itself recorded before the engine writes; a file held open
// is written beside it for the next restart where the configuration allows, else asks the user
// (Retry, Cancel) until it is free or the user gives up. Returns the path to write.
std::string TInstallation::PrepareTarget(const std::string& path, const TFileEntry* entry) {
  const std::string& target = Comp.TargetPath();
  const bool inDestination = path.size() > target.size() && SameText(path.substr(0, target.size()), target);
  const size_t slash = path.find_last_of("\\/");
  if (slash != std::string::npos) journal_->CreateFolders(path.substr(0, slash));
  for (;;) {
    try {
      journal_->PrepareFile(path, inDestination ? path.substr(target.size()) : std::string());
      return path;
    } catch (const EFileInUse& error) {
      SetupLog("In use by another program: " + error.Path());
      if (MayReplaceAtRestart(setup_.ReplaceInUseFiles, entry)) return WriteBesideForRestart(path);
      if (!view_.RetryFileInUse(error.what())) throw;
    }
  }
}

std::string TInstallation::UninstallerPath(const std::string& destDir) const {
  return (UninstallerGoesToWindows(Scope(), setup_.UninstallerInWindows) ? windowsDir_ : destDir) + setup_.Uninstaller;
}

void TInstallation::CompShowProgress(int32_t& percentageDone) {
  view_.SetProgress(percentageDone);
  view_.ProcessMessages();
  if (percentageDone != kFileDone && view_.CancelRequested()) {
    stoppedInFile_ = true;
    percentageDone = kStopExpansion;
  }
}

void TInstallation::Log(const std::string& line) {
  if (!log_) throw EInOutError("Could not write the install log: it is not open");
  // A line break inside a value would make two lines of one for the uninstaller.
  if (line.find_first_of("\r\n") != std::string::npos)
    throw EInOutError("Could not write the install log: a line holds a line break: " + line.substr(0, line.find_first_of("\r\n")));
  log_->WriteLine(line);
  logged_.insert(UpperCase(line));
}

void TInstallation::LogOnce(const std::string& line) {
  if (!logged_.count(UpperCase(line))) Log(line);
}

// The shell and running programs learn of what changed, whether it stayed or was taken back;
// their answer cannot undo anything.
void TInstallation::NotifyChangesQuietly() {
  try {
    NotifyChanges();
  } catch (const std::exception&) {
  }
}

}  // namespace wendrix
