#include "app/core/wizard_flow.h"

#include <utility>

#include "app/core/setup_log.h"
#include "app/core/wizard_texts.h"
#include "compress/exceptions.h"

namespace wendrix {

bool AccountFilledIn(const std::string& userName, const std::string& password) {
  return !userName.empty() && !password.empty();
}

TWizardFlow::TWizardFlow(int& currentPage, TWizardWindow& window, TDirectoryAccess& directories,
                         TWizardSettings settings)
    : currentPage_(currentPage), window_(window), directories_(directories), settings_(std::move(settings)) {}

void TWizardFlow::Next() {
  switch (currentPage_) {
    case wpWelcome: LeaveWelcome(); break;
    case wpLicense: LeaveLicense(); break;
    case wpAccount: LeaveAccount(); break;
    case wpInfoBefore:
      window_.SetPageVisible(wpInfoBefore, false);
      window_.SetPageVisible(wpDestination, true);
      currentPage_ = wpDestination;
      break;
    case wpInfoAfter:
      window_.SetPageVisible(wpInfoAfter, false);
      ShowFinishPage();
      break;
    case wpDestination: LeaveDestination(); break;
    case wpTasks:
      if (settings_.Tasks) LeaveTasks();  // without tasks it is no page of ours
      break;
    case wpFinish: Finish(); break;
    case wpPrograms:
      if (programsShown_) Install(wpPrograms);  // else no page of ours
      break;
    default: break;  // no page of ours: Next does nothing
  }
}

void TWizardFlow::AccountChanged() { window_.SetNextEnabled(AccountFilledIn(window_.UserName(), window_.Password())); }

void TWizardFlow::LicenseChanged() {
  if (currentPage_ == wpLicense) window_.SetNextEnabled(window_.LicenseAccepted());
}

void TWizardFlow::TurnToFinishPage() {
  if (settings_.InfoAfter) {
    window_.SetPageVisible(wpInfoAfter, true);
    currentPage_ = wpInfoAfter;
  } else {
    ShowFinishPage();
  }
  window_.SetWizardVisible(true);
}

void TWizardFlow::ShowFinishPage() {
  window_.SetPageVisible(wpFinish, true);
  window_.SetNextCaption(kFinishCaption);
  currentPage_ = wpFinish;
}

void TWizardFlow::LeaveWelcome() {
  window_.SetPageVisible(wpWelcome, false);
  if (settings_.License) {
    window_.SetPageVisible(wpLicense, true);
    currentPage_ = wpLicense;
    // "I do not accept" starts selected: Next waits for the other choice.
    window_.SetNextEnabled(window_.LicenseAccepted());
    return;
  }
  ShowAccountOrNext();
}

// Next is disabled while the agreement is not accepted; a Next that comes all the same stays.
void TWizardFlow::LeaveLicense() {
  if (!window_.LicenseAccepted()) return;
  SetupLog("License agreement: accepted in the wizard");
  window_.SetPageVisible(wpLicense, false);
  window_.SetNextEnabled(true);
  ShowAccountOrNext();
}

void TWizardFlow::ShowAccountOrNext() {
  if (settings_.Custom) {
    currentPage_ = wpAccount;
    window_.SetPageVisible(wpAccount, true);
    window_.FocusUserName();
    // Both account fields start empty, so Next waits for them.
    window_.SetNextEnabled(false);
  } else {
    ShowInfoBeforeOrDestination();
  }
}

void TWizardFlow::ShowInfoBeforeOrDestination() {
  currentPage_ = settings_.InfoBefore ? wpInfoBefore : wpDestination;
  window_.SetPageVisible(static_cast<TWizardPage>(currentPage_), true);
}

// The account fields only gate Next: what was typed is neither kept nor sent anywhere.
void TWizardFlow::LeaveAccount() {
  window_.SetPageVisible(wpAccount, false);
  ShowInfoBeforeOrDestination();
}

void TWizardFlow::LeaveDestination() {
  std::string destination = window_.Destination();
  if (onCheckDestination) {
    std::optional<std::string> admitted = onCheckDestination(destination);
    if (!admitted) return;
    destination = std::move(*admitted);
  }
  if (!directories_.DirectoryExists(destination)) {
    if (window_.Confirm(CreationQuestion(destination)) != TConfirmAnswer::Yes) return;
    if (destination.empty()) throw EInOutError("Unable to create directory");
    // The installation makes the folders, so that a failed one takes them away again.
  }
  destination_ = std::move(destination);
  if (settings_.Tasks) {
    if (onShowTasks) onShowTasks(destination_);
    window_.SetPageVisible(wpDestination, false);
    window_.SetPageVisible(wpTasks, true);
    currentPage_ = wpTasks;
    return;
  }
  BeforeInstall(wpDestination);
}

void TWizardFlow::LeaveTasks() { BeforeInstall(wpTasks); }

void TWizardFlow::BeforeInstall(TWizardPage from) {
  if (onFindPrograms && onFindPrograms(destination_)) {
    window_.SetPageVisible(from, false);
    window_.SetPageVisible(wpPrograms, true);
    currentPage_ = wpPrograms;
    programsShown_ = true;
    return;
  }
  Install(from);
}

void TWizardFlow::Install(TWizardPage from) {
  // Hidden from here until the finish page, so Next cannot be pressed again meanwhile.
  window_.SetWizardVisible(false);
  window_.SetPageVisible(from, false);

  // The backup folder is made when the installation is complete, if anything was replaced.
  backupFiles_ = window_.Confirm(kBackupQuestion) == TConfirmAnswer::Yes;

  destDir_ = destination_ + "\\";
  if (onInstall && !onInstall()) return;
  TurnToFinishPage();
}

// The starts are fire-and-forget: the setup ends whether or not they ran. Both name their
// program by its full path and quote the file: a command line searched for its program would
// run whatever "C:\Program.exe" or a planted notepad.exe happens to be found first.
void TWizardFlow::Finish() {
  if (onFinish) onFinish();
  if (window_.RunProgramChecked()) window_.StartProgram(destDir_ + settings_.ExeName, "");
  if (!settings_.ReadmeFile.empty() && window_.ReadmeChecked())
    window_.StartProgram(settings_.WindowsDir + kNotepadFile, "\"" + destDir_ + settings_.ReadmeFile + "\"");
  window_.Terminate();
}

}  // namespace wendrix
