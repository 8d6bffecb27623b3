/*
 * Builds the uninstall window and runs the removal once the window is up. The constructor lays out
 * the controls and posts a start message to itself. Its handler runs the removal with a callback
 * that updates the item label and the progress bar and pumps messages. When the removal ends,
 * normally or through an exception, the report is shown, Close is enabled and the close query
 * starts to allow closing.
 */
#include "unwend/uninstall_form.h"

#include <exception>

#include "unwend/core/removal_texts.h"
#include "unwend/core/uninstall_texts.h"
#include "win32/application.h"

namespace wendrix::unwend {

namespace {

constexpr int kClientWidth = 380;
constexpr int kClientHeight = 236;
// A private message posted to the window itself, so the removal begins from the message loop after
// construction rather than inside the constructor.
constexpr UINT kStartMessage = WM_USER + 1;

}  // namespace

TfrmUninstall::TfrmUninstall(const TRemovalPlan& plan, TRemovalSystem& system,
                             std::function<void(TRemovalReport&)> finish)
    : win::TForm(win::TFormArgs{.caption = Text("UninstallFormCaption", {plan.appName}),
                                .clientWidth = kClientWidth,
                                .clientHeight = kClientHeight,
                                .borderStyle = win::TBorderStyle::bsDialog,
                                .position = win::TPosition::poScreenCenter}),
      plan_(plan),
      system_(system),
      finish_(std::move(finish)) {
  lblStatus = &Add<win::TLabel>(win::TLabelArgs{.base = {.at = {8, 8}}, .caption = Text("UninstallRemoving", {plan.appName})});
  lblItem = &Add<win::TLabel>(win::TLabelArgs{
      .base = {.at = {8, 26, kClientWidth - 16, 16}}, .autoSize = false, .showAccelChar = false});
  Bevel1 = &Add<win::TBevel>(win::TBevelArgs{.base = {.at = {8, 50, kClientWidth - 16, 19}}});
  Progress = &Add<win::TGauge>(win::TGaugeArgs{.base = {.at = {9, 51, kClientWidth - 18, 17}}, .border = false});
  memReport = &Add<TMemo>(win::TControlBase{.at = {8, 78, kClientWidth - 16, 118}, .visible = false});
  btnClose = &Add<win::TButton>(win::TButtonArgs{.base = {.at = {(kClientWidth - 76) / 2, 205, 76, 23}, .enabled = false},
                                                 .caption = Text("UninstallClose"),
                                                 .isDefault = true,
                                                 .cancel = true,
                                                 .onClick = [this] { Close(); }});
  // Closing by any means is refused until finished_ is set at the end of RunRemoval.
  onCloseQuery = [this](bool& canClose) { canClose = finished_; };
  OnMessage(kStartMessage, [this](WPARAM, LPARAM) { RunRemoval(); });
  PostMessageW(Handle(), kStartMessage, 0, 0);
}

void TfrmUninstall::RunRemoval() {
  // The progress callback pumps messages, so this could be re-entered. running_ and finished_ make
  // the removal run once.
  if (finished_ || running_) return;
  running_ = true;
  try {
    report_ = unwend::RunRemoval(plan_, system_, [this](const std::string& item, int done, int total) {
      lblItem->SetCaption(item);
      // Integer percent: 3 of 8 gives 37. With no items in total the bar shows full.
      Progress->SetProgress(total > 0 ? done * 100 / total : 100);
      win::Application().ProcessMessages();
    });
    // finish_ runs only when the removal returned; after an exception it is skipped and the report
    // carries the error.
    if (finish_) finish_(report_);
  } catch (const std::exception& error) {
    // The window must still close; what happened is in the report.
    report_.leftovers.push_back({plan_.appName, error.what()});
  }
  running_ = false;
  finished_ = true;
  lblItem->SetCaption({});
  lblStatus->SetCaption(Text(report_.Complete() ? "UninstallDone" : "UninstallDoneLeftovers"));
  memReport->SetText(ReportText(plan_.appName, report_));
  memReport->Show();
  btnClose->SetEnabled(true);
  SetActiveControl(btnClose);
}

}  // namespace wendrix::unwend
