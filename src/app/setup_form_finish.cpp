// The finish page's postinstall programs: a check box each (its entry's Description, checked
// unless the entry says unchecked), shown for the entries due after the installation; Finish
// runs the checked ones in their order. The installation stays whatever they do: a program that
// fails is told in a message.
#include <algorithm>

#include "app/main_form.h"
#include "app/setup_form.h"
#include "win32/message_dlg.h"

namespace wendrix {

using namespace win;

namespace {

constexpr int kFirstBoxTop = 150;
constexpr int kLastBoxBottom = 250;  // above "Click Finish to complete Setup."
constexpr int kBoxHeight = 13;
constexpr int kBoxLeft = 16;
constexpr int kBoxWidth = 305;

}  // namespace

// Without postinstall programs the page keeps its places; with them every box shown goes into
// one column, as far apart as the room allows.
TfrmSetup::TFinishBoxPlaces TfrmSetup::FinishBoxPlaces() const {
  TFinishBoxPlaces places;
  const auto& run = mainForm_.SetupControl.Sections.Run;
  const int postInstall = static_cast<int>(std::count_if(run.begin(), run.end(), [](const TRunEntry& e) { return e.PostInstall; }));
  if (postInstall == 0) return places;
  const bool readme = !mainForm_.SetupControl.ReadmeFile.empty();
  const int boxes = postInstall + 1 + (readme ? 1 : 0);
  places.step = std::min(24, (kLastBoxBottom - kBoxHeight - kFirstBoxTop) / std::max(1, boxes - 1));
  int top = kFirstBoxTop;
  if (readme) {
    places.readme = top;
    top += places.step;
  }
  places.runProgram = top;
  places.first = top + places.step;
  return places;
}

void TfrmSetup::CreatePostInstallBoxes(const TFinishBoxPlaces& places) {
  int top = places.first;
  for (const TRunEntry& entry : mainForm_.SetupControl.Sections.Run) {
    if (!entry.PostInstall) continue;
    TCheckBoxArgs args{.caption = entry.Description, .checked = !entry.Unchecked};
    args.base.at = {kBoxLeft, top, kBoxWidth, kBoxHeight};
    TCheckBox& box = pnlFinish->Add<TCheckBox>(args);
    chkPostInstall.push_back(&box);
    top += places.step;
  }
}

void TfrmSetup::ShowPostInstallBoxes() {
  postInstallDue_ = installation_->PostInstallPrograms();
  const auto& run = mainForm_.SetupControl.Sections.Run;
  size_t box = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    if (!run[i].PostInstall) continue;
    chkPostInstall[box++]->SetVisible(std::find(postInstallDue_.begin(), postInstallDue_.end(), i) != postInstallDue_.end());
  }
}

void TfrmSetup::RunPostInstallPrograms() {
  const auto& run = mainForm_.SetupControl.Sections.Run;
  std::vector<size_t> chosen;
  size_t box = 0;
  for (size_t i = 0; i < run.size(); ++i) {
    if (!run[i].PostInstall) continue;
    const TCheckBox* check = chkPostInstall[box++];
    if (check->Visible() && check->Checked()) chosen.push_back(i);
  }
  if (chosen.empty()) return;
  Hide();
  std::string told;
  for (const std::string& failure : installation_->RunPostInstall(chosen)) told += (told.empty() ? "" : "\n") + failure;
  if (!told.empty()) MessageDlg(told, TMsgDlgType::mtError, mbOK);
}

}  // namespace wendrix
