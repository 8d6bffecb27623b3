/*
 * Creates native BUTTON and EDIT windows from args structs and turns their notification codes into
 * callbacks. Style bits are set at creation; the rest, such as the password character or the check
 * state, is sent as messages afterwards. A button also registers with its parent form as default
 * or cancel button, and its window procedure moves the form's default frame as focus changes.
 */
#include "win32/std_controls.h"

#include "win32/form.h"

namespace wendrix::win {

// --- TButton ----------------------------------------------------------------------------------

TButton::TButton(TWinControl& parent, const TButtonArgs& args)
    : TWinControl(&parent, args.base),
      onClick(args.onClick),
      modalResult(args.modalResult),
      isDefault_(args.isDefault),
      cancel_(args.cancel) {
  CreateSystemControl(L"BUTTON", args.caption, WS_TABSTOP | (isDefault_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0);
  if (TForm* form = ParentForm()) {
    if (isDefault_) form->SetDefaultButton(this);
    if (cancel_) form->SetCancelButton(this);
  }
}

TButton::~TButton() {
  if (TForm* form = ParentForm()) {
    // Cleared only while the form still names this button, so a default set later on another
    // button is kept.
    if (form->DefaultButton() == this) form->SetDefaultButton(nullptr);
    if (cancel_) form->SetCancelButton(nullptr);
  }
}

void TButton::Click() {
  // The result reaches the form before onClick runs, so the handler already sees it there.
  if (modalResult != mrNone)
    if (TForm* form = ParentForm()) form->SetModalResult(modalResult);
  if (onClick) onClick();
}

LRESULT TButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = TWinControl::WndProc(message, wParam, lParam);
  if (TForm* form = ParentForm()) {
    if (message == WM_SETFOCUS) {
      form->ShowDefaultFrame(this);
    } else if (message == WM_KILLFOCUS && !dynamic_cast<TButton*>(FromHandle(reinterpret_cast<HWND>(wParam)))) {
      form->ShowDefaultFrame(nullptr);
    }
  }
  return result;
}

bool TButton::Notify(WORD code) {
  if (code != BN_CLICKED) return false;
  Click();
  return true;
}

// --- TEdit ------------------------------------------------------------------------------------

TEdit::TEdit(TWinControl& parent, const TEditArgs& args) : TWinControl(&parent, args.base), readOnly_(args.readOnly) {
  CreateSystemControl(L"EDIT", args.text,
                      WS_TABSTOP | ES_AUTOHSCROLL | (args.readOnly ? ES_READONLY : 0) |
                          (args.passwordChar ? ES_PASSWORD : 0),
                      WS_EX_CLIENTEDGE);
  if (args.passwordChar) SetPasswordChar(args.passwordChar);
  // Set after the initial text, which is no change.
  onChange = args.onChange;
}

void TEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  SendMessageW(Handle(), EM_SETREADONLY, readOnly, 0);
}

void TEdit::SetPasswordChar(char passwordChar) {
  // The cast keeps a character above 127 from being sign-extended into the WPARAM.
  SendMessageW(Handle(), EM_SETPASSWORDCHAR, static_cast<unsigned char>(passwordChar), 0);
  Invalidate();
}

// Start 0 with end -1 selects the whole text.
void TEdit::SelectAll() { SendMessageW(Handle(), EM_SETSEL, 0, -1); }

HBRUSH TEdit::CtlColor(HDC dc) {
  // Also read-only: an edit field stays white, as the stored forms show it.
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return GetSysColorBrush(COLOR_WINDOW);
}

bool TEdit::Notify(WORD code) {
  if (code != EN_CHANGE) return false;
  if (onChange) onChange();
  return true;
}

// --- TCheckBox --------------------------------------------------------------------------------

TCheckBox::TCheckBox(TWinControl& parent, const TCheckBoxArgs& args)
    : TWinControl(&parent, args.base), onClick(args.onClick) {
  // Only the first radio button holds WS_GROUP and the tab stop, and auto-radio buttons clear
  // their siblings up to the next WS_GROUP.
  CreateSystemControl(L"BUTTON", args.caption,
                      args.radio ? (args.firstOfGroup ? WS_GROUP | WS_TABSTOP : 0) | BS_AUTORADIOBUTTON
                                 : WS_TABSTOP | BS_AUTOCHECKBOX,
                      0);
  SetChecked(args.checked);
}

// Only BST_CHECKED counts, so an indeterminate state reads as false.
bool TCheckBox::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TCheckBox::SetChecked(bool checked) {
  SendMessageW(Handle(), BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TCheckBox::Notify(WORD code) {
  if (code != BN_CLICKED) return false;
  if (onClick) onClick();
  return true;
}

}  // namespace wendrix::win
