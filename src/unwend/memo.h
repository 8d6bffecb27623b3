// A read-only text box of several lines with a vertical scroll bar, for the list at the end.
#pragma once
#include <string>

#include "win32/control.h"

namespace wendrix::unwend {

class TMemo : public win::TWinControl {
 public:
  TMemo(win::TWinControl& parent, const win::TControlBase& base);
  // Lines end in CR LF.
  void SetText(const std::string& text) { SetCaption(text); }

 protected:
  HBRUSH CtlColor(HDC dc) override;
};

}  // namespace wendrix::unwend
