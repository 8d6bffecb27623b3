/*
 * Implements top-level forms. The constructor derives the window styles from the args, picks a
 * layout scale (from the font's dialog units when scaled, otherwise between the actual and stored
 * DPI), sizes the frame around the scaled client area and registers the form with the application.
 * WM_DPICHANGED goes through ApplyDpi, which rescales, repositions and relays every descendant,
 * parents first. ShowModal runs its own message loop with the thread's other windows disabled
 * until a result is set and onCloseQuery agrees. WndProc routes commands to buttons, answers the
 * dialog manager's default-button query and keeps the focused child across activation.
 */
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
  // Every form is a popup window; bsSingle and bsDialog add a caption, plus a system menu only
  // when asked.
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
  // WS_EX_CONTROLPARENT lets dialog navigation step into child containers; the other bits follow
  // the args and the application's reading order.
  DWORD exStyle = WS_EX_CONTROLPARENT;
  if (args.borderStyle == TBorderStyle::bsDialog) exStyle |= WS_EX_DLGMODALFRAME;
  if (args.stayOnTop) exStyle |= WS_EX_TOPMOST;
  if (Application().RightToLeft()) exStyle |= WS_EX_LAYOUTRTL;
  return exStyle;
}

struct DisableContext {
  HWND keep;
  std::vector<HWND> disabled;
};

// Called for each top-level window of the thread; it returns TRUE, so the enumeration always
// continues.
BOOL CALLBACK CollectEnabledWindow(HWND window, LPARAM param) {
  auto& context = *reinterpret_cast<DisableContext*>(param);
  if (window != context.keep && IsWindowVisible(window) && IsWindowEnabled(window)) context.disabled.push_back(window);
  return TRUE;
}

// Every top-level window of this thread that is visible and enabled, except `keep`.
std::vector<HWND> DisableThreadWindows(HWND keep) {
  DisableContext context{keep, {}};
  EnumThreadWindows(GetCurrentThreadId(), &CollectEnabledWindow, reinterpret_cast<LPARAM>(&context));
  // Only windows that were enabled are disabled and returned, so re-enabling them later leaves
  // windows that were already disabled alone.
  for (HWND window : context.disabled) EnableWindow(window, FALSE);
  return context.disabled;
}

constexpr UINT kDpiChangedMessage = 0x02E0;  // WM_DPICHANGED

// A new form starts at the DPI of the window it belongs to, which is where it shows.
int StartDpi(const TFormArgs& args) {
  // Without an owner, the DPI of the application's window is used.
  return args.owner ? args.owner->Dpi() : Application().DpiOf(Application().Handle());
}

// Finds our control with the given child id among all descendants of `parent`.
TWinControl* FindControlById(const TWinControl& parent, int id) {
  for (const auto& control : parent.Controls()) {
    auto* child = dynamic_cast<TWinControl*>(control.get());
    if (!child) continue;
    // Depth-first search: each child is checked before its own descendants, and the first match in
    // tree order wins.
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
      dpi_(StartDpi(args)),
      storedDpi_(args.dpi > 0 ? args.dpi : dpi_),
      scaled_(args.scaled),
      position_(args.position),
      storedClientWidth_(args.clientWidth),
      storedClientHeight_(args.clientHeight),
      style_(FormStyle(args)),
      exStyle_(FormExStyle(args)) {
  SetColor(args.color);
  // Scaled forms measure against the font's dialog units; others use the ratio between the actual
  // and the stored DPI.
  layoutScale_ = scaled_ ? TLayoutScale(DialogUnitsOf(FontHandle()), TDialogUnits{})
                         : TLayoutScale::BetweenDpi(dpi_, storedDpi_);
  // The bounds include the frame: the stored client size is scaled first, then grown by the frame
  // at dpi_.
  const SIZE size = FrameSize(layoutScale_.Width(0, args.clientWidth), layoutScale_.Height(0, args.clientHeight));
  int left = layoutScale_.X(args.left);
  int top = layoutScale_.Y(args.top);
  switch (args.position) {
    case TPosition::poDesigned:
      break;
    case TPosition::poDefault:
      // poDefault puts the form at the screen origin and ignores the stored position.
      left = 0;
      top = 0;
      break;
    case TPosition::poScreenCenter:
      // Centres on the primary screen's metrics, e.g. a 1920-pixel screen and a 400-pixel frame
      // give left 760.
      left = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
      top = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
      break;
  }
  AssignBounds(left, top, size.cx, size.cy);
  // The window is owned by the owner form, or else by the application's window, and owned windows
  // stay above their owner.
  HWND owner = args.owner ? args.owner->Handle() : Application().Handle();
  CreateOwnWindow(kFormClass, args.caption, style_, exStyle_, owner);
  Application().RegisterForm(this);
  // The window has the DPI of the monitor it was made on, which may not be its owner's.
  if (const int dpi = Application().DpiOf(Handle()); dpi != dpi_) ApplyDpi(dpi, nullptr);
}

TForm::~TForm() {
  // Owned forms go first, while this form is still registered with the application.
  DestroyOwnedForms();
  Application().UnregisterForm(this);
}

void TForm::DestroyOwnedForms() {
  while (!ownedForms_.empty()) ownedForms_.pop_back();
}

void TForm::Show() {
  // Showing a form that is already visible only raises and activates it.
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
    // SW_SHOWNORMAL also restores a minimized window.
    ShowWindow(Handle(), SW_SHOWNORMAL);
  } else {
    ShowWindow(Handle(), SW_HIDE);
  }
}

void TForm::BoundsChanged(const RECT&) {
  if (Handle()) SetWindowPos(Handle(), nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm::SetClientSize(int width, int height) {
  // The arguments are client sizes; the frame is added before SetBounds.
  const SIZE size = FrameSize(width, height);
  SetBounds(Left(), Top(), size.cx, size.cy);
}

SIZE TForm::FrameSize(int clientWidth, int clientHeight) const {
  // Looked up once. The per-DPI adjustment is used when user32 provides it and it succeeds;
  // otherwise the system-DPI version is used.
  static const auto adjustForDpi =
      OptionalUser32Function<BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT)>("AdjustWindowRectExForDpi");
  RECT frame{0, 0, clientWidth, clientHeight};
  if (!adjustForDpi || !adjustForDpi(&frame, style_, FALSE, exStyle_, static_cast<UINT>(dpi_)))
    AdjustWindowRectEx(&frame, style_, FALSE, exStyle_);
  return {frame.right - frame.left, frame.bottom - frame.top};
}

void TForm::ApplyDpi(int dpi, const RECT* suggested) {
  // Non-positive DPI values are ignored.
  if (dpi <= 0) return;
  dpi_ = dpi;
  layoutScale_ = scaled_ ? TLayoutScale(DialogUnitsOf(FontHandle()), TDialogUnits{})
                         : TLayoutScale::BetweenDpi(dpi_, storedDpi_);
  // Resends the font without repainting; the single RedrawWindow at the end repaints the frame and
  // all children.
  if (Handle()) SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
  PlaceForDpi(suggested);
  RelayChildren(*this);
  if (Handle()) RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void TForm::PlaceForDpi(const RECT* suggested) {
  // The size comes from the stored client size under the new scale. The form is placed at the
  // system's suggested top-left, centred again for poScreenCenter, or otherwise left where it is.
  const SIZE size =
      FrameSize(layoutScale_.Width(0, storedClientWidth_), layoutScale_.Height(0, storedClientHeight_));
  int left = Left();
  int top = Top();
  if (suggested) {
    left = suggested->left;
    top = suggested->top;
  } else if (position_ == TPosition::poScreenCenter) {
    left = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
    top = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
  }
  SetBounds(left, top, size.cx, size.cy);
  // A system that draws the frame at another DPI than computed (no frames per monitor): the
  // client area gets its room all the same.
  RECT client{};
  if (!Handle() || !GetClientRect(Handle(), &client)) return;
  const int missingWidth = layoutScale_.Width(0, storedClientWidth_) - client.right;
  const int missingHeight = layoutScale_.Height(0, storedClientHeight_) - client.bottom;
  // For example, a client area 2 pixels narrower than the scaled width widens the window by 2.
  if (missingWidth != 0 || missingHeight != 0) SetBounds(left, top, size.cx + missingWidth, size.cy + missingHeight);
}

// Parents first, so that each is at its new size when its aligned children are laid out.
void TForm::RelayChildren(TWinControl& parent) {
  for (const auto& control : parent.Controls()) {
    // Each child takes its stored placement, gets its font again and then runs its own DpiChanged
    // hook.
    control->ApplyStoredPlacement();
    if (auto* window = dynamic_cast<TWinControl*>(control.get()); window && window->Handle())
      SendMessageW(window->Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(window->FontHandle()), FALSE);
    control->DpiChanged();
  }
  // Alignment runs after all direct children are placed; only then does the recursion descend.
  parent.Realign();
  for (const auto& control : parent.Controls())
    if (auto* window = dynamic_cast<TWinControl*>(control.get())) RelayChildren(*window);
}

void TForm::OnMessage(UINT message, std::function<void(WPARAM, LPARAM)> handler) {
  // One handler per message: a later call replaces the earlier one, and a handled message skips
  // the form's own handling in WndProc.
  messageHandlers_[message] = std::move(handler);
}

void TForm::SetActiveControl(TWinControl* control) {
  // Remembered even while the form is inactive, so FocusFirstControl returns to it on the next
  // activation.
  lastFocus_ = control ? control->Handle() : nullptr;
  if (control && GetActiveWindow() == Handle()) control->SetFocus();
}

void TForm::FocusFirstControl() {
  // The remembered control is used only while it still exists, is a descendant and is visible and
  // enabled. Otherwise focus goes to the first tab stop, or to the form itself.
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
  // Non-modal close: onCloseQuery can veto it and onClose can pick the action. caNone cancels; any
  // other action hides the form or, for the main form, ends the application.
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
  // A form that is already modal or visible throws.
  if (modal_ || Visible()) throw EWindowError("Cannot make a visible window modal");
  HWND previous = GetActiveWindow();
  // Stay above the window it was opened from, also when that one stays on top.
  if (previous && previous != Handle()) {
    SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(previous));
    if (GetWindowLongW(previous, GWL_EXSTYLE) & WS_EX_TOPMOST)
      SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // Disables the thread's other visible windows and keeps the list so they can be re-enabled in
  // reverse order.
  const std::vector<HWND> disabled = DisableThreadWindows(Handle());
  modal_ = true;
  modalResult_ = mrNone;
  Show();
  for (;;) {
    if (Application().Terminated()) {
      // Application termination ends the loop as Cancel without asking onCloseQuery.
      modalResult_ = mrCancel;
      break;
    }
    Application().HandleMessage();
    // Any result other than mrNone, from a button or from Close, asks onCloseQuery; a veto or an
    // exception resets it and the loop continues.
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
  // Reactivates the previous window only if it still exists and is visible.
  if (previous && IsWindow(previous) && IsWindowVisible(previous)) SetActiveWindow(previous);
  Hide();
  modal_ = false;
  // Returns the result that ended the loop, e.g. mrCancel after Close or termination.
  return modalResult_;
}

namespace {

// Collects every button in the tree depth-first, including buttons nested inside containers.
void CollectButtons(const TWinControl& parent, std::vector<TButton*>& buttons) {
  for (const auto& control : parent.Controls()) {
    if (auto* button = dynamic_cast<TButton*>(control.get())) buttons.push_back(button);
    if (auto* child = dynamic_cast<TWinControl*>(control.get())) CollectButtons(*child, buttons);
  }
}

}  // namespace

TButton* TForm::ActiveButton() const {
  HWND focus = GetFocus();
  // A focused button inside this form wins; otherwise the default button is returned, which may be
  // null.
  if (auto* button = dynamic_cast<TButton*>(FromHandle(focus)); button && IsChild(Handle(), focus)) return button;
  return defaultButton_;
}

void TForm::ShowDefaultFrame(TButton* focused) {
  std::vector<TButton*> buttons;
  CollectButtons(*this, buttons);
  // The focused button gets the default-push frame or, with none, the default button does, and
  // every other button loses it.
  TButton* framed = focused ? focused : defaultButton_;
  for (TButton* button : buttons) {
    const bool wanted = button == framed;
    // The low four style bits hold the button type.
    const bool has = (GetWindowLongW(button->Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
    if (wanted != has) SendMessageW(button->Handle(), BM_SETSTYLE, wanted ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
}

void TForm::ClickButton(TButton* button) {
  // Clicks only a button that is non-null, showing and enabled.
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
  // With no known sender, the id decides: IDCANCEL clicks the cancel button, IDOK the default
  // button, and any other id a button found by that id.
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
  // The check on zero keeps WM_NULL from matching when registration fails.
  if (message == describeControls && describeControls != 0) {
    // wParam carries the window that receives the description.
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
    case kDpiChangedMessage:
      // HIWORD of wParam is the new DPI, and lParam is the suggested window rectangle.
      ApplyDpi(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_COMMAND:
      return HandleCommand(wParam, lParam);
    case DM_GETDEFID:
      // Answers the dialog manager with the id of the active button, but only while it is showing;
      // otherwise it reports no default.
      if (TButton* button = ActiveButton(); button && button->Showing())
        return MAKELRESULT(GetDlgCtrlID(button->Handle()), DC_HASDEFID);
      return 0;
    case WM_ACTIVATE:
      // On deactivation the focused descendant is remembered; on activation while not minimized
      // (HIWORD zero), focus is restored.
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
