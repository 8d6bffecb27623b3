// Windowed controls that hold other controls: the panel and the group box. Both paint their
// background and their windowless children, and are control parents for the dialog keys.
#pragma once
#include <string>

#include "win32/control.h"

namespace wendrix::win {

enum class TBevelCut { bvNone, bvLowered, bvRaised };

struct TPanelArgs {
  TControlBase base{};
  TBevelCut bevelOuter = TBevelCut::bvRaised;
  TBevelCut bevelInner = TBevelCut::bvNone;
  TColor color = clDefault;  // clDefault: the parent's colour
};

class TPanel : public TWinControl {
 public:
  TPanel(TWinControl& parent, const TPanelArgs& args);
  // Inside the bevels.
  RECT ClientArea() const override;

 protected:
  void PaintBackground(HDC dc, const RECT& update) override;

 private:
  int BevelWidth() const;
  TBevelCut bevelOuter_;
  TBevelCut bevelInner_;
};

struct TGroupBoxArgs {
  TControlBase base{};
  std::string caption{};
  TColor color = clDefault;  // clDefault: the parent's colour
};

class TGroupBox : public TWinControl {
 public:
  TGroupBox(TWinControl& parent, const TGroupBoxArgs& args);
  RECT ClientArea() const override;

 protected:
  void PaintBackground(HDC dc, const RECT& update) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

}  // namespace wendrix::win
