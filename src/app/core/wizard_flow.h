// The wizard's page step without its windows: which page follows which, when Next may be
// pressed, the questions on leaving the destination page and the finish actions. The form
// implements TWizardWindow on the real controls; tests drive the same class with fakes.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "shell/core/directories.h"

namespace wendrix {

// The values that CurrentPage takes while each page is shown.
// The tasks page, shown after the destination page when the product has tasks, came later and
// takes the next number, as do the text pages (the license after the welcome page, the notes
// before the destination page and before the finish page) and the page of running programs,
// which comes before the installation, only when programs were found.
enum TWizardPage : int {
  wpWelcome = 0, wpAccount = 1, wpDestination = 2, wpFinish = 3, wpTasks = 4,
  wpLicense = 5, wpInfoBefore = 6, wpInfoAfter = 7, wpPrograms = 8
};

// Answer of a confirmation box. Closing the box by its close box answers neither Yes nor No.
enum class TConfirmAnswer { Yes, No, Neither };

// What the page step reads from and does to the wizard form and the application.
class TWizardWindow {
 public:
  virtual ~TWizardWindow() = default;
  virtual void SetPageVisible(TWizardPage page, bool visible) = 0;
  virtual void SetNextEnabled(bool enabled) = 0;
  virtual void SetNextCaption(const std::string& caption) = 0;
  virtual void FocusUserName() = 0;
  // Hides or shows the whole wizard window.
  virtual void SetWizardVisible(bool visible) = 0;
  virtual std::string UserName() const = 0;
  virtual std::string Password() const = 0;
  // The destination as held by the path label (never what it paints).
  virtual std::string Destination() const = 0;
  virtual bool RunProgramChecked() const = 0;
  virtual bool ReadmeChecked() const = 0;
  // "I accept the agreement" is selected on the license page.
  virtual bool LicenseAccepted() const = 0;
  // The confirmation box: question icon, Yes (default) and No, Escape answering No.
  virtual TConfirmAnswer Confirm(const std::string& text) = 0;
  // Starts the program file (a full path, never searched for) shown normally, with the
  // arguments as its command line's tail; whether it starts is not looked at.
  virtual void StartProgram(const std::string& program, const std::string& arguments) = 0;
  // Asks the application to end once the message loop regains control.
  virtual void Terminate() = 0;
};

// The configuration values the page step reads.
struct TWizardSettings {
  bool Custom = false;   // show the account page
  std::string ExeName;   // the program file the finish page may start
  std::string ReadmeFile;  // shown in Notepad
  std::string WindowsDir;  // Notepad's directory, with one trailing backslash
  bool Tasks = false;      // the product has tasks: their page follows the destination page
  bool License = false;     // a license to accept after the welcome page
  bool InfoBefore = false;  // notes before the destination page
  bool InfoAfter = false;   // notes after the installation, before the finish page
};

// Next may leave the account page exactly when both fields hold at least one character.
bool AccountFilledIn(const std::string& userName, const std::string& password);

class TWizardFlow {
 public:
  // currentPage is the background window's page state, read and written by every step.
  TWizardFlow(int& currentPage, TWizardWindow& window, TDirectoryAccess& directories, TWizardSettings settings);
  TWizardFlow(const TWizardFlow&) = delete;
  TWizardFlow& operator=(const TWizardFlow&) = delete;

  // The installation, run after the backup question with DestDir and BackupFiles set and the
  // wizard hidden. It returns true when the product is installed, and the wizard turns to its
  // finish page; false (the user cancelled) leaves the wizard hidden for the program's end.
  // When it throws, the wizard stays hidden and the exception goes on to the caller.
  std::function<bool()> onInstall;

  // Next on the destination page, before anything is asked or made: the folder to install
  // into (the shown one in its full form), or nothing to keep the page (the user was told why,
  // or declined). Not set: the destination is taken as shown.
  std::function<std::optional<std::string>(const std::string& destination)> onCheckDestination;

  // The tasks page is about to show for this destination (as the destination page left it):
  // its check boxes take their defaults there.
  std::function<void(const std::string& destination)> onShowTasks;

  // Before the installation (the destination and the tasks chosen): true when programs use
  // files in the destination, and the page of running programs, filled in by the form, is
  // shown before the installation goes on. Not set: no such page.
  std::function<bool(const std::string& destination)> onFindPrograms;

  // Finish pressed, before the finish page's programs start and the setup ends: the other
  // choices of the page (the postinstall programs, the restart).
  std::function<void()> onFinish;

  // Next pressed: one page step on the current page (see the .cpp for the order of things).
  // Throws EInOutError when the user agrees to create an empty destination; the page stays.
  void Next();

  // Either account field changed: enables Next exactly when both are filled in.
  void AccountChanged();

  // The license's choice changed: Next is enabled exactly while the agreement is accepted.
  void LicenseChanged();

  // Shows the wizard again on the notes after the installation, or else on the finish page
  // with Next captioned "Finish".
  void TurnToFinishPage();

  // The destination with one trailing backslash; empty until the destination page is left.
  const std::string& DestDir() const { return destDir_; }
  // The answer to the backup question (Yes); false until asked.
  bool BackupFiles() const { return backupFiles_; }

 private:
  void LeaveWelcome();
  void LeaveLicense();
  void ShowAccountOrNext();
  void ShowInfoBeforeOrDestination();
  void LeaveAccount();
  void ShowFinishPage();
  void LeaveDestination();
  void LeaveTasks();
  void BeforeInstall(TWizardPage from);
  void Install(TWizardPage from);
  void Finish();

  int& currentPage_;
  TWizardWindow& window_;
  TDirectoryAccess& directories_;
  TWizardSettings settings_;
  std::string destDir_;
  std::string destination_;  // as the destination page left it, for the tasks page
  bool backupFiles_ = false;
  bool programsShown_ = false;  // the page of running programs is up
};

}  // namespace wendrix
