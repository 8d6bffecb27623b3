#include "app/core/installation.h"

#include <utility>

#include "app/core/install_log_lines.h"
#include "app/core/previous_install.h"
#include "compress/archive.h"
#include "compress/exceptions.h"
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
    : setup_(setup), windowsDir_(std::move(windowsDir)), view_(view), system_(system), archiveFiles_(archiveFiles) {
  Comp.MakeDirectories = true;
  // A file that cannot be written (in use, no rights) is an error the user must see: skipping
  // it would end in a finish page over a product that is not all there.
  Comp.ExceptionOnFileError = true;
  Comp.Key = 0;
  Comp.CheckSpaceBeforeExpand = false;
  Comp.OnCheckFile = [this](std::string& path, TCProcessMode mode) { CompCheckFile(path, mode); };
  Comp.OnShowProgress = [this](int32_t& percent) { CompShowProgress(percent); };
}

TInstallOutcome TInstallation::Run(const std::string& dirName, bool backupFiles) {
  view_.SetStatus(kCopyingFilesStatus);
  view_.ShowCopyDialog();
  archiveFiles_.Clear();
  destDir_ = dirName + "\\";
  stoppedInFile_ = false;

  // An older version's log is read before the new one replaces it.
  const std::vector<std::string> carried =
      CarriedLogLines(ReadLogLines(destDir_ + kInstallLogName), setup_.ProgramName, destDir_);
  logged_.clear();
  TInstallLog log(destDir_ + kInstallLogName);
  log_ = &log;
  struct ForgetLog {
    TInstallLog*& log;
    ~ForgetLog() { log = nullptr; }
  } forgetLog{log_};
  Log(InstallStartedLine(system_.DateTimeText()));
  Log(AppNameLine(setup_.ProgramName));
  // The machine's log keeps its old form; the uninstaller reads the scope from this line.
  if (Scope() == TInstallScope::User) Log(ScopeLine(kScopeUser));

  Comp.SetTargetPath(dirName);
  {
    std::unique_ptr<TStream> archive = system_.OpenArchive(Comp);
    Comp.ListArchiveFiles(archive.get(), &archiveFiles_);
  }
  installedBytes_ = 0;
  for (int i = 0; i < archiveFiles_.Count(); ++i)
    if (const auto* info = dynamic_cast<const TCompressedFileInfo*>(archiveFiles_.Objects(i)))
      installedBytes_ += info->ExpandedSize;
  MoveReplacedFiles(backupFiles, dirName + kBackupDirectory);

  view_.ProcessMessages();
  if (view_.CancelRequested()) return EndCancelled(log);
  ExpandFiles();
  if (view_.CancelRequested()) return EndCancelled(log);

  view_.SetFileName("");
  view_.SetStatus(kRegistryStatus);
  view_.ProcessMessages();
  if (view_.CancelRequested()) return EndCancelled(log);
  WriteRegistryEntries(destDir_);
  if (view_.CancelRequested()) return EndCancelled(log);
  CreateShortcuts(destDir_);
  if (view_.CancelRequested()) return EndCancelled(log);

  view_.HideCopyDialog();
  for (const std::string& line : DataFileLines(destDir_, setup_.DataFiles)) Log(line);
  // The user's own copy of the kept file stays the user's, whatever the older log said.
  const std::string keptLine = setup_.KeptFile.empty() ? std::string() : UpperCase(CopyLine(destDir_ + setup_.KeptFile));
  for (const std::string& line : carried)
    if (!logged_.count(UpperCase(line)) && UpperCase(line) != keptLine) Log(line);
  Log(InstallCompletedLine(system_.DateTimeText()));
  log.Close();
  return TInstallOutcome::Installed;
}

// Replaced files go to the backup directory; the user's own copy of the kept file (the site
// list) is neither backed up nor replaced, so its entry leaves the list.
void TInstallation::MoveReplacedFiles(bool backupFiles, const std::string& backupDir) {
  int kept = -1;
  for (int i = 0; i < archiveFiles_.Count(); ++i) {
    const std::string& name = archiveFiles_[i];
    const std::string existing = destDir_ + name;
    if (SameText(name, setup_.KeptFile) && system_.FileExists(existing)) {
      kept = i;
      continue;
    }
    if (backupFiles && system_.FileExists(existing)) system_.MoveFileReplacing(existing, backupDir + name);
  }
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
  if (stoppedInFile_) system_.DeleteExistingFile(currentPath_);
}

// The log keeps what was written so far and gets no completion line: the installation is not
// complete. The copy dialog goes; the program ends when the message loop sees the request.
TInstallOutcome TInstallation::EndCancelled(TInstallLog& log) {
  view_.HideCopyDialog();
  log.Close();
  return TInstallOutcome::Cancelled;
}

void TInstallation::CompCheckFile(std::string& filepath, TCProcessMode /*mode*/) {
  if (view_.CancelRequested()) {
    filepath.assign(1, kStopWalk);
    return;
  }
  const std::string name = ExtractFileName(filepath);
  view_.SetFileName(name);
  if (UninstallerGoesToWindows(Scope(), setup_.UninstallerInWindows) && SameText(name, setup_.Uninstaller)) {
    // This uninstaller lives in the Windows directory, where its registrations point.
    filepath = windowsDir_ + name;
  } else {
    Log(CopyLine(filepath));
  }
  currentPath_ = filepath;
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
  log_->WriteLine(line);
  logged_.insert(UpperCase(line));
}

}  // namespace wendrix
