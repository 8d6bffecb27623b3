// The copy dialog shown while the product's files are expanded: a status line, the file name,
// a progress gauge in a sunken frame and a Cancel button that closes the background window
// (which asks for confirmation). Created hidden at start.
#pragma once
#include "win32/form.h"
#include "win32/graphic_controls.h"
#include "win32/std_controls.h"

namespace wendrix {

class TfrmCopy : public win::TForm {
 public:
  TfrmCopy();
  ~TfrmCopy() override;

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
