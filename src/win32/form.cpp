#include "win32/form.h"

#include <algorithm>

#include "win32/application.h"
#include "win32/control_description.h"
#include "win32/dialog_units.h"
#include "win32/std_controls.h"
#include "win32/window_error.h"

namespace wendrix::win {

namespace {

constexpr wchar_t kFormClass[] = L"WendrixForm";

DWORD FormStyle(const TFormArgs& args) {
  DWORD style = WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  switch (args.borderStyle) {
    case TBorderStyle::bsNone:
      break;
    case TBorderStyle::bsSingle:
    case TBorderStyle::bsDialog:
      style |= WS_CAPTION;
      if (args.systemMenu) style |= WS_SYSMENU;
      break;
  }
  return style;
}

DWORD FormExStyle(const TFormArgs& args) {
  DWORD exStyle = WS_EX_CONTROLPARENT;
  if (args.borderStyle == TBorderStyle::bsDialog) exStyle |= WS_EX_DLGMODALFRAME;
  if (args.stayOnTop) exStyle |= WS_EX_TOPMOST;
  return exStyle;
}

struct DisableContext {
  HWND keep;
  std::vector<HWND> disabled;
};

BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM param) {
  auto& context = *reinterpret_cast<DisableContext*>(param);
  if (window != context.keep && IsWindowVisible(window) && IsWindowEnabled(window)) context.disabled.push_back(window);
  return TRUE;
}

// Every top-level window of this thread that is visible and enabled, except `keep`.
std::vector<HWND> DisableThreadWindows(HWND keep) {
  DisableContext context{keep, {}};
  EnumThreadWindows(GetCurrentThreadId(), &CollectEnabledWindow, reinterpret_cast<LPARAM>(&context));
  for (HWND window : context.disabled) EnableWindow(window, FALSE);
  return context.disabled;
}

// Finds our control with the given child id among all descendants of `parent`.
TWinControl* FindControlById(const TWinControl& parent, int id) {
  for (const auto& control : parent.Controls()) {
    auto* child = dynamic_cast<TWinControl*>(control.get());
    if (!child) continue;
    if (GetDlgCtrlID(child->Handle()) == id) return child;
    if (TWinControl* found = FindControlById(*child, id)) return found;
  }
  return nullptr;
}

}  // namespace

TForm::TForm(const TFormArgs& args)
    : TWinControl(nullptr, TControlBase{.at = {args.left, args.top, args.clientWidth, args.clientHeight},
                                        .visible = false,
                                        .font = args.font}),
      style_(FormStyle(args)),
      exStyle_(FormExStyle(args)) {
  SetColor(args.color);
  if (args.scaled) layoutScale_ = TLayoutScale(DialogUnitsOf(FontHandle()), TDialogUnits{});
  const int clientWidth = layoutScale_.Width(0, args.clientWidth);
  const int clientHeight = layoutScale_.Height(0, args.clientHeight);
  RECT frame{0, 0, clientWidth, clientHeight};
  AdjustWindowRectEx(&frame, style_, FALSE, exStyle_);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  int left = layoutScale_.X(args.left);
  int top = layoutScale_.Y(args.top);
  switch (args.position) {
    case TPosition::poDesigned:
      break;
    case TPosition::poDefault:
      left = 0;
      top = 0;
      break;
    case TPosition::poScreenCenter:
      left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
      top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
      break;
  }
  AssignBounds(left, top, width, height);
  HWND owner = args.owner ? args.owner->Handle() : Application().Handle();
  CreateOwnWindow(kFormClass, args.caption, style_, exStyle_, owner);
  Application().RegisterForm(this);
}

TForm::~TForm() {
  DestroyOwnedForms();
  Application().UnregisterForm(this);
}

void TForm::DestroyOwnedForms() {
  while (!ownedForms_.empty()) ownedForms_.pop_back();
}

void TForm::Show() {
  if (Visible()) {
    BringToFront();
    return;
  }
  SetVisible(true);
}

void TForm::BringToFront() {
  if (!Handle()) return;
  SetWindowPos(Handle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetForegroundWindow(Handle());
}

void TForm::VisibleChanged() {
  if (!Handle()) return;
  if (Visible()) {
    ShowWindow(Handle(), SW_SHOWNORMAL);
  } else {
    ShowWindow(Handle(), SW_HIDE);
  }
}

void TForm::BoundsChanged(const RECT&) {
  if (Handle()) SetWindowPos(Handle(), nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientSize(int width, int height) {
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, style_, FALSE, exStyle_);
  SetBounds(Left(), Top(), frame.right - frame.left, frame.bottom - frame.top);
}

void TForm::OnMessage(UINT message, std::function<void(WPARAM, LPARAM)> handler) {
  messageHandlers_[message] = std::move(handler);
}

void TForm::SetActiveControl(TWinControl* control) {
  lastFocus_ = control ? control->Handle() : nullptr;
  if (control && GetActiveWindow() == Handle()) control->SetFocus();
}

void TForm::FocusFirstControl() {
  if (lastFocus_ && IsWindow(lastFocus_) && IsChild(Handle(), lastFocus_) && IsWindowVisible(lastFocus_) &&
      IsWindowEnabled(lastFocus_)) {
    ::SetFocus(lastFocus_);
    return;
  }
  HWND first = GetNextDlgTabItem(Handle(), nullptr, FALSE);
  ::SetFocus(first ? first : Handle());
}

void TForm::Close() {
  if (modal_) {
    // The modal loop asks onCloseQuery before it ends.
    modalResult_ = mrCancel;
    return;
  }
  bool canClose = true;
  if (onCloseQuery) onCloseQuery(canClose);
  if (!canClose) return;
  TCloseAction action = TCloseAction::caHide;
  if (onClose) onClose(action);
  if (action == TCloseAction::caNone) return;
  if (Application().MainForm() == this)
    Application().Terminate();
  else
    Hide();
}

int TForm::ShowModal() {
  if (modal_ || Visible()) throw EWindowError("Cannot make a visible window modal");
  HWND previous = GetActiveWindow();
  // Stay above the window it was opened from, also when that one stays on top.
  if (previous && previous != Handle()) {
    SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(previous));
    if (GetWindowLongW(previous, GWL_EXSTYLE) & WS_EX_TOPMOST)
      SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  const std::vector<HWND> disabled = DisableThreadWindows(Handle());
  modal_ = true;
  modalResult_ = mrNone;
  Show();
  for (;;) {
    if (Application().Terminated()) {
      modalResult_ = mrCancel;
      break;
    }
    Application().HandleMessage();
    if (modalResult_ == mrNone) continue;
    bool canClose = true;
    try {
      if (onCloseQuery) onCloseQuery(canClose);
    } catch (const std::exception& error) {
      Application().HandleException(error);
      canClose = false;
    }
    if (canClose) break;
    modalResult_ = mrNone;
  }
  // Enable the others before hiding, so that activation goes back to them and not elsewhere.
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  if (previous && IsWindow(previous) && IsWindowVisible(previous)) SetActiveWindow(previous);
  Hide();
  modal_ = false;
  return modalResult_;
}

namespace {

void CollectButtons(const TWinControl& parent, std::vector<TButton*>& buttons) {
  for (const auto& control : parent.Controls()) {
    if (auto* button = dynamic_cast<TButton*>(control.get())) buttons.push_back(button);
    if (auto* child = dynamic_cast<TWinControl*>(control.get())) CollectButtons(*child, buttons);
  }
}

}  // namespace

TButton* TForm::ActiveButton() const {
  HWND focus = GetFocus();
  if (auto* button = dynamic_cast<TButton*>(FromHandle(focus)); button && IsChild(Handle(), focus)) return button;
  return defaultButton_;
}

void TForm::ShowDefaultFrame(TButton* focused) {
  std::vector<TButton*> buttons;
  CollectButtons(*this, buttons);
  TButton* framed = focused ? focused : defaultButton_;
  for (TButton* button : buttons) {
    const bool wanted = button == framed;
    const bool has = (GetWindowLongW(button->Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    if (wanted != has) SendMessageW(button->Handle(), BM_SETSTYLE, wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

void TForm::ClickButton(TButton* button) {
  if (button && button->Showing() && button->Enabled()) button->Click();
}

LRESULT TForm::HandleCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  if (TWinControl* sender = FromHandle(reinterpret_cast<HWND>(lParam)); sender && sender != this) {
    // A descendant's notification, also one the dialog manager sent here instead of to its parent.
    if (sender->Parent() == this || HIWORD(wParam) != BN_CLICKED) return TWinControl::WndProc(WM_COMMAND, wParam, lParam);
    if (auto* button = dynamic_cast<TButton*>(sender)) ClickButton(button);
    return 0;
  }
  if (id == IDCANCEL) {
    ClickButton(cancelButton_);
  } else if (id == IDOK) {
    ClickButton(defaultButton_);
  } else if (auto* button = dynamic_cast<TButton*>(FindControlById(*this, id))) {
    ClickButton(button);
  }
  return 0;
}

LRESULT TForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  static const UINT describeControls = RegisterWindowMessageW(kDescribeControlsMessage);
  if (message == describeControls && describeControls != 0) {
    SendControlsDescription(*this, reinterpret_cast<HWND>(wParam));
    return 1;
  }
  if (auto handler = messageHandlers_.find(message); handler != messageHandlers_.end()) {
    // A copy: the handler may replace itself.
    auto run = handler->second;
    run(wParam, lParam);
    return 0;
  }
  switch (message) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_COMMAND:
      return HandleCommand(wParam, lParam);
    case DM_GETDEFID:
      if (TButton* button = ActiveButton(); button && button->Showing())
        return MAKELRESULT(GetDlgCtrlID(button->Handle()), DC_HASDEFID);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(Handle(), focus)) lastFocus_ = focus;
      } else if (!HIWORD(wParam)) {
        FocusFirstControl();
      }
      return 0;
    default:
      return TWinControl::WndProc(message, wParam, lParam);
  }
}

}  // namespace wendrix::win
