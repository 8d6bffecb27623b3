#include "shell/browse_form.h"

#include "shell/core/browse_path.h"
#include "shell/core/directories.h"
#include "win32/message_dlg.h"

namespace wendrix {

using namespace win;

char LastDrive = 0;

namespace {

constexpr int kClientWidth = 271;
constexpr int kClientHeight = 276;
constexpr int kDialogFontHeight = 10;
constexpr int kLabelFontHeight = 11;
constexpr int kDirectoryItemHeight = 16;

TFontSpec LabelFont() {
  TFontSpec font;
  font.height = kLabelFontHeight;
  font.color = clBlack;
  return font;
}

TFormArgs BrowseFormArgs(TForm* owner) {
  TFormArgs args;
  args.caption = "Browse";
  args.clientWidth = kClientWidth;
  args.clientHeight = kClientHeight;
  args.borderStyle = TBorderStyle::bsDialog;
  args.position = TPosition::poScreenCenter;
  args.font.height = kDialogFontHeight;
  args.owner = owner;
  return args;
}

TControlBase At(int left, int top, int width = 0, int height = 0) {
  TControlBase base;
  base.at = {left, top, width, height};
  return base;
}

TControlBase LabelAt(int left, int top) {
  TControlBase base = At(left, top);
  base.font = LabelFont();
  return base;
}

}  // namespace

// Windows take the focus in creation order, so the controls are made in their tab order:
// path field, directory list, drive list, OK, Cancel.
TfrmBrowse::TfrmBrowse(TForm* owner) : TForm(BrowseFormArgs(owner)) {
  lblText = &Add<TLabel>(TLabelArgs{.base = At(20, 10)});
  Label1 = &Add<TLabel>(TLabelArgs{.base = LabelAt(20, 33), .caption = "&Path:"});
  txtPath = &Add<TEdit>(TEditArgs{.base = At(20, 52, 238, 21)});
  Label2 = &Add<TLabel>(TLabelArgs{.base = LabelAt(20, 84), .caption = "&Directories:"});
  DirectoryBox = &Add<TDirectoryListBox>(TDirectoryListBoxArgs{.base = At(20, 102, 147, 116), .itemHeight = kDirectoryItemHeight});
  Label3 = &Add<TLabel>(TLabelArgs{.base = LabelAt(20, 226), .caption = "Dri&ves:"});
  DriveBox = &Add<TDriveComboBox>(TDriveComboBoxArgs{.base = At(20, 244, 147, 19)});
  btnOK = &Add<TButton>(TButtonArgs{.base = At(182, 102, 72, 25), .caption = "&OK", .isDefault = true, .modalResult = mrOk});
  // Escape cancels, as in any dialog: the same as the close box.
  btnCancel = &Add<TButton>(
      TButtonArgs{.base = At(182, 132, 72, 25), .caption = "Ca&ncel", .cancel = true, .modalResult = mrCancel});

  // Handlers are attached once every control they touch exists.
  DirectoryBox->onChange = [this] { DirectoryBoxChange(); };
  DriveBox->onClick = [this] { DriveBoxClick(); };
  DriveBox->onChange = [this] { DriveBoxChange(); };
  btnOK->onClick = [this] { btnOKClick(); };

  // The drive list starts on the process's current drive, the directory list in the process's
  // current directory; they part once the list is set to a directory on another drive.
  FollowDirectoryDrive();
  FormCreate();
}

void TfrmBrowse::DirectoryBoxChange() {
  FollowDirectoryDrive();
  FormCreate();
}

// Quietly: the drive test belongs to the user's picks, and this drive is the one listed.
void TfrmBrowse::FollowDirectoryDrive() {
  if (const char drive = DirectoryListDrive()) DriveBox->ShowDrive(drive);
}

void TfrmBrowse::FormCreate() { txtPath->SetText(BrowsePathText(DirectoryBox->Directory(), AppendFolder)); }

// The text is taken as it stands: the wizard deals with empty or missing paths.
void TfrmBrowse::btnOKClick() { SelectedPath = txtPath->Text(); }

void TfrmBrowse::DriveBoxClick() { LastDrive = DriveBox->Drive(); }

void TfrmBrowse::DriveBoxChange() { TestPickedDrive(DriveBox->Drive(), LastDrive, MachineDirectories(), *this); }

char TfrmBrowse::DirectoryListDrive() const {
  const std::string& directory = DirectoryBox->Directory();
  return directory.size() >= 2 && directory[1] == ':' ? directory[0] : '\0';
}

void TfrmBrowse::SwitchDirectoryList(char drive) { DirectoryBox->SetDrive(drive); }

void TfrmBrowse::SetDriveListLetter(char drive) { DriveBox->SetDrive(drive); }

TDriveAccessAnswer TfrmBrowse::AskDriveAccess(const std::string& message) {
  switch (MessageDlg(message, TMsgDlgType::mtError, mbCancel | mbRetry)) {
    case mrCancel: return TDriveAccessAnswer::Cancel;
    case mrRetry: return TDriveAccessAnswer::Retry;
    default: return TDriveAccessAnswer::Neither;
  }
}

}  // namespace wendrix
