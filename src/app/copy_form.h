// The copy dialog shown while the product's files are expanded: a status line, the file name,
// a progress gauge in a sunken frame and a Cancel button that closes the background window
// (which asks for confirmation). Created hidden at start; it is the installation's view.
#pragma once
#include "app/core/installation.h"
#include "win32/form.h"
#include "win32/graphic_controls.h"
#include "win32/std_controls.h"

namespace wendrix {

class TfrmCopy : public win::TForm, public TInstallView {
 public:
  TfrmCopy();
  ~TfrmCopy() override;

  // TInstallView on the controls below.
  void ShowCopyDialog() override;
  void HideCopyDialog() override;
  void SetStatus(const std::string& text) override;
  void SetFileName(const std::string& name) override;
  void SetProgress(int32_t percent) override;
  void ProcessMessages() override;
  TConfirmAnswer Confirm(const std::string& question) override;
  // A confirmed Cancel has asked the application to end.
  bool CancelRequested() const override;
  bool RetryFileInUse(const std::string& message) override;

  win::TLabel* lblCopyStatus = nullptr;
  win::TLabel* lblFilename = nullptr;
  win::TBevel* Bevel1 = nullptr;
  win::TGauge* Progress = nullptr;
  win::TButton* btnCancel = nullptr;

 private:
  void btnCancelClick();
};

extern TfrmCopy* frmCopy;

}  // namespace wendrix
