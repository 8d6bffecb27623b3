// The browse dialog: a path field, a directory list and a drive list. The path field proposes
// the listed directory with the product's folder appended; the drive list reaches the
// directory list only through the drive test, so an unreadable drive is never listed.
#pragma once
#include <string>

#include "shell/core/browse_drive_check.h"
#include "win32/directory_list.h"
#include "win32/drive_combo.h"
#include "win32/form.h"
#include "win32/graphic_controls.h"
#include "win32/std_controls.h"

namespace wendrix {

// The letter the drive list showed before the user's latest pick in any browse dialog of this
// run; 0 until the first pick.
extern char LastDrive;

class TfrmBrowse : public win::TForm, private TDriveTestDialog {
 public:
  // owner: the window the dialog stays above (nullptr: the application's window).
  explicit TfrmBrowse(win::TForm* owner = nullptr);

  // The path field's text when OK was pressed; empty until then.
  std::string SelectedPath;
  // Appended to the listed directory in the path field; empty: nothing is appended.
  std::string AppendFolder;

  win::TLabel* lblText = nullptr;
  win::TLabel* Label1 = nullptr;
  win::TEdit* txtPath = nullptr;
  win::TLabel* Label2 = nullptr;
  win::TDirectoryListBox* DirectoryBox = nullptr;
  win::TLabel* Label3 = nullptr;
  win::TDriveComboBox* DriveBox = nullptr;
  win::TButton* btnOK = nullptr;
  win::TButton* btnCancel = nullptr;

  // Fills the path field from the directory list: at creation and on every change of the list.
  void FormCreate();

 private:
  // The directory list changed: the drive list shows its drive, the path field its directory.
  void DirectoryBoxChange();
  void FollowDirectoryDrive();
  void btnOKClick();
  void DriveBoxClick();
  void DriveBoxChange();

  char DirectoryListDrive() const override;
  void SwitchDirectoryList(char drive) override;
  void SetDriveListLetter(char drive) override;
  TDriveAccessAnswer AskDriveAccess(const std::string& message) override;
};

}  // namespace wendrix
