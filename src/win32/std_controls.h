// The standard windowed controls: push button, single-line edit, check box. Each is created
// from an args struct; callbacks run on the GUI thread, and an exception thrown by one is shown
// by the application's error box.
#pragma once
#include <functional>
#include <string>

#include "win32/control.h"

namespace wendrix::win {

struct TButtonArgs {
  TControlBase base{};
  std::string caption{};  // "&" marks the Alt+letter accelerator
  bool isDefault = false;  // pressed by Enter anywhere on the form
  bool cancel = false;     // pressed by Escape anywhere on the form
  int modalResult = mrNone;  // set on the form before onClick runs, ending a ShowModal
  std::function<void()> onClick{};
};

class TButton : public TWinControl {
 public:
  TButton(TWinControl& parent, const TButtonArgs& args);
  ~TButton() override;
  // Sets the form's modal result, then runs onClick; nothing when disabled or hidden.
  void Click();
  bool IsDefault() const { return isDefault_; }
  bool IsCancel() const { return cancel_; }
  std::function<void()> onClick;
  int modalResult;

 protected:
  bool Notify(WORD code) override;
  // A focused button is the one Enter presses and shows the default frame.
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  bool isDefault_;
  bool cancel_;
};

struct TEditArgs {
  TControlBase base{};
  std::string text{};
  char passwordChar = 0;  // 0: the text is shown
  bool readOnly = false;
  std::function<void()> onChange{};  // every change of the text, by the user or by SetText
};

class TEdit : public TWinControl {
 public:
  TEdit(TWinControl& parent, const TEditArgs& args);
  std::string Text() const { return Caption(); }
  void SetText(const std::string& text) { SetCaption(text); }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  void SetPasswordChar(char passwordChar);
  void SelectAll();
  std::function<void()> onChange;

 protected:
  bool Notify(WORD code) override;
  HBRUSH CtlColor(HDC dc) override;

 private:
  bool readOnly_;
};

struct TCheckBoxArgs {
  TControlBase base{};
  std::string caption{};
  bool checked = false;
  std::function<void()> onClick{};  // after the user toggled it
  // A radio button: the ones made one after another form a group, which firstOfGroup starts.
  bool radio = false;
  bool firstOfGroup = false;
};

class TCheckBox : public TWinControl {
 public:
  TCheckBox(TWinControl& parent, const TCheckBoxArgs& args);
  bool Checked() const;
  void SetChecked(bool checked);
  std::function<void()> onClick;

 protected:
  bool Notify(WORD code) override;
};

}  // namespace wendrix::win
