/*
 * Builds the copy dialog's controls and carries out the install view on them. The constructor
 * publishes the form in frmCopy, and the destructor clears frmCopy only while it still points at
 * this form. Cancel either closes the main form or asks the application to terminate;
 * CancelRequested reports that through the application's Terminated flag. Questions go through
 * modal message boxes whose results are mapped to the view's answers.
 */
#include "app/copy_form.h"

#include "app/main_form.h"
#include "app/setup_run.h"
#include "win32/application.h"
#include "win32/message_dlg.h"

namespace wendrix {

TfrmCopy* frmCopy = nullptr;

namespace {

constexpr int kClientWidth = 249;
constexpr int kClientHeight = 109;

}  // namespace

TfrmCopy::TfrmCopy()
    : win::TForm(win::TFormArgs{.caption = "Setup",
                                .clientWidth = kClientWidth,
                                .clientHeight = kClientHeight,
                                .borderStyle = win::TBorderStyle::bsDialog,
                                .systemMenu = false,
                                .position = win::TPosition::poScreenCenter}) {
  frmCopy = this;
  lblCopyStatus = &Add<win::TLabel>(win::TLabelArgs{.base = {.at = {8, 8}}});
  lblFilename = &Add<win::TLabel>(win::TLabelArgs{.base = {.at = {8, 26}}});
  // The gauge below sits one pixel inside each edge of this box: the box is at 8,50 with size
  // 233x19, the gauge at 9,51 with size 231x17.
  Bevel1 = &Add<win::TBevel>(win::TBevelArgs{.base = {.at = {8, 50, 233, 19}}, .shape = win::TBevelShape::bsBox});
  Progress = &Add<win::TGauge>(win::TGaugeArgs{.base = {.at = {9, 51, 231, 17}}, .border = false});
  btnCancel = &Add<win::TButton>(win::TButtonArgs{.base = {.at = {96, 77, 76, 23}},
                                                  .caption = "&Cancel",
                                                  .isDefault = true,
                                                  .onClick = [this] { btnCancelClick(); }});
}

TfrmCopy::~TfrmCopy() {
  if (frmCopy == this) frmCopy = nullptr;
}

void TfrmCopy::ShowCopyDialog() {
  // Update paints the dialog at once, so it appears before the caller next processes messages.
  Show();
  Update();
}

void TfrmCopy::HideCopyDialog() {
  Hide();
  // Repaints the main form where the hidden dialog covered it.
  if (frmMain) frmMain->Update();
}

void TfrmCopy::SetStatus(const std::string& text) { lblCopyStatus->SetCaption(text); }

void TfrmCopy::SetFileName(const std::string& name) { lblFilename->SetCaption(name); }

void TfrmCopy::SetProgress(int32_t percent) { Progress->SetProgress(percent); }

void TfrmCopy::ProcessMessages() { win::Application().ProcessMessages(); }

TConfirmAnswer TfrmCopy::Confirm(const std::string& question) {
  switch (win::MessageDlg(question, win::TMsgDlgType::mtConfirmation, win::mbYes | win::mbNo)) {
    case win::mrYes: return TConfirmAnswer::Yes;
    case win::mrNo: return TConfirmAnswer::No;
    // Any other result, such as closing the box without a choice, counts as Neither.
    default: return TConfirmAnswer::Neither;
  }
}

// True only after Terminate has been called, for example by a confirmed Cancel.
bool TfrmCopy::CancelRequested() const { return win::Application().Terminated(); }

bool TfrmCopy::RetryFileInUse(const std::string& message) {
  // Only the Retry button gives true; Cancel or closing the box stops the retrying.
  return win::MessageDlg(message + "\n\nClose the program that uses it and choose Retry, or Cancel to stop the setup.",
                         win::TMsgDlgType::mtError, win::mbRetry | win::mbCancel) == win::mrRetry;
}

// In the wizard the background window asks; a /SILENT install has none and asks here (with
// /SUPPRESSMSGBOXES the box's default, Yes, as the click asked for).
void TfrmCopy::btnCancelClick() {
  if (frmMain) {
    frmMain->Close();
    return;
  }
  if (SetupRunCommandLine.suppressMessageBoxes ||
      win::MessageDlg(kCancelSetupQuestion, win::TMsgDlgType::mtConfirmation, win::mbYes | win::mbNo) == win::mrYes)
    win::Application().Terminate();
}

}  // namespace wendrix
