// The controls of the text pages: a read-only box of many lines that scrolls (a rich edit box
// for RTF), and a radio button.
#pragma once
#include <functional>
#include <string>

#include "win32/control.h"

namespace wendrix {

class TTextBox : public win::TWinControl {
 public:
  // text as wpak carries it (setup_text_pages.h): RTF, or lines ended by CR LF.
  TTextBox(win::TWinControl& parent, const win::TControlBase& base, const std::string& text);

 protected:
  HBRUSH CtlColor(HDC dc) override;
};

struct TRadioButtonArgs {
  win::TControlBase base{};
  std::string caption{};
  bool firstOfGroup = false;
  bool checked = false;
  std::function<void()> onClick{};  // after the user chose it
};

class TRadioButton : public win::TWinControl {
 public:
  TRadioButton(win::TWinControl& parent, const TRadioButtonArgs& args);
  bool Checked() const;
  std::function<void()> onClick;

 protected:
  bool Notify(WORD code) override;
};

}  // namespace wendrix
