// A windowless control that shows one of a set of sizes of a picture: the size nearest the
// control's pixels, laid on its parent's colour and resampled by our own filter
// (ScalePicture) to fit the control without changing its proportions, centred. The resampled
// pixels are kept until the size or the colour changes; each paint copies them 1:1, so Windows
// never stretches (and blurs) them.
#pragma once
#include <memory>
#include <vector>

#include "app/core/wizard_picture.h"
#include "win32/control.h"

namespace wendrix {

struct TPictureBoxArgs {
  win::TControlBase base{};
  // Shared with the wizard, which keeps the sets for its lifetime; not empty.
  std::shared_ptr<const std::vector<TPicture>> pictures;
};

class TPictureBox : public win::TGraphicControl {
 public:
  TPictureBox(win::TWinControl& parent, const TPictureBoxArgs& args);

  void Paint(HDC dc, const RECT& client) override;

 private:
  std::shared_ptr<const std::vector<TPicture>> pictures_;
  TPicture shown_;
  int shownForWidth_ = 0;
  int shownForHeight_ = 0;
  uint32_t shownOnColor_ = 0;
};

}  // namespace wendrix
