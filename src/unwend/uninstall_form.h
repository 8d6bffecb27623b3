// The uninstaller's window: what is being removed with a progress bar while the removal runs,
// then the report (leftovers and what was kept on purpose) and a Close button. The removal
// starts once the window is up and cannot be interrupted; the window closes only at its end.
#pragma once
#include <functional>

#include "unwend/core/removal.h"
#include "unwend/memo.h"
#include "win32/form.h"
#include "win32/graphic_controls.h"
#include "win32/std_controls.h"

namespace wendrix::unwend {

class TfrmUninstall : public win::TForm {
 public:
  // `finish` runs after the removal, before the report is shown, and may add to the report.
  TfrmUninstall(const TRemovalPlan& plan, TRemovalSystem& system, std::function<void(TRemovalReport&)> finish);

  bool Finished() const { return finished_; }
  const TRemovalReport& Report() const { return report_; }

  win::TLabel* lblStatus = nullptr;
  win::TLabel* lblItem = nullptr;
  win::TBevel* Bevel1 = nullptr;
  win::TGauge* Progress = nullptr;
  TMemo* memReport = nullptr;
  win::TButton* btnClose = nullptr;

 private:
  void RunRemoval();

  const TRemovalPlan& plan_;
  TRemovalSystem& system_;
  std::function<void(TRemovalReport&)> finish_;
  TRemovalReport report_;
  bool running_ = false;
  bool finished_ = false;
};

}  // namespace wendrix::unwend
