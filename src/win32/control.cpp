/*
 * Provides the base controls. TControl keeps the stored placement, the pixel bounds, the font and
 * its state, and finds its form and dpi by walking up its parents. TWinControl owns a window and
 * its child controls. That window is either of a class registered here or a subclassed system
 * control, and parent-side notifications, colours and owner-draw requests are routed back to the
 * child they concern. TGraphicControl has no window: its parent paints it in PaintWindow, and it
 * invalidates its rectangle in the parent. Bounds change through ApplyBounds, and an aligned
 * control makes its parent Realign.
 */
#include "win32/control.h"

#include <algorithm>
#include <set>

#include "win32/application.h"
#include "win32/form.h"
#include "win32/wide_text.h"
#include "win32/window_error.h"

namespace wendrix::win {

namespace {

// Child window ids; above the dialog manager's IDOK/IDCANCEL range so that those stay free.
int NextControlId() {
  // Counts up for the whole process; an id is not reused after its control is destroyed.
  static int next = 1000;
  return next++;
}

void RegisterOwnClass(const wchar_t* name, WNDPROC proc) {
  // A failed registration throws before the name is recorded, so a later call tries again; a
  // success is remembered so each class is registered once.
  static std::set<std::wstring> registered;
  if (registered.count(name)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // CS_DBLCLKS lets the own classes receive double-click messages.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = proc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hIcon = ProgramIcon(false);
  wc.hIconSm = ProgramIcon(true);
  wc.lpszClassName = name;
  if (!RegisterClassExW(&wc)) throw EWindowError("Unable to register window class");
  registered.insert(name);
}

bool Intersects(const RECT& a, const RECT& b) {
  RECT common;
  return IntersectRect(&common, &a, &b) != 0;
}

}  // namespace

// --- TControl ---------------------------------------------------------------------------------

TControl::TControl(TWinControl* parent, const TControlBase& base)
    : parent_(parent), stored_(base.at), bounds_(base.at), visible_(base.visible), enabled_(base.enabled) {
  // A font named in base wins; otherwise the parent's font is copied at construction, and later
  // changes to the parent's font are not followed.
  if (base.font.name)
    font_ = base.font;
  else if (parent)
    font_ = parent->Font();
  // A child's placement is the stored one; its form knows how the stored layout maps to pixels.
  if (TForm* form = parent ? parent->ParentForm() : nullptr) {
    // Only controls under a form are scaled. stored_ keeps the layout units so
    // ApplyStoredPlacement can work the pixels out again later.
    const TLayoutScale& scale = form->LayoutScale();
    bounds_.left = scale.X(stored_.left);
    bounds_.top = scale.Y(stored_.top);
    bounds_.width = scale.Width(stored_.left, stored_.width);
    bounds_.height = scale.Height(stored_.top, stored_.height);
  }
}

TControl::~TControl() = default;

int TControl::Dpi() const {
  const TControl* root = this;
  while (root->parent_) root = root->parent_;
  const int dpi = root->OwnDpi();
  return dpi > 0 ? dpi : Application().Dpi();
}

// The HFONT belongs to the application's cache and is shared by every control with the same font
// and dpi.
HFONT TControl::FontHandle() const { return Application().Font(font_, Dpi()); }

void TControl::ApplyStoredPlacement() {
  TForm* form = parent_ ? parent_->ParentForm() : nullptr;
  // Outside a form there is no scale, and nothing changes; a change here does not start a Realign.
  if (!form) return;
  const TLayoutScale& scale = form->LayoutScale();
  ApplyBounds(scale.X(stored_.left), scale.Y(stored_.top), scale.Width(stored_.left, stored_.width),
              scale.Height(stored_.top, stored_.height));
}

TForm* TControl::ParentForm() {
  TControl* control = this;
  while (control->parent_) control = control->parent_;
  // Null when the topmost control is not a TForm.
  return dynamic_cast<TForm*>(control);
}

RECT TControl::BoundsRect() const {
  return {bounds_.left, bounds_.top, bounds_.left + bounds_.width, bounds_.top + bounds_.height};
}

void TControl::AssignBounds(int left, int top, int width, int height) {
  bounds_.left = left;
  bounds_.top = top;
  bounds_.width = width;
  bounds_.height = height;
}

void TControl::ApplyBounds(int left, int top, int width, int height) {
  // Unchanged bounds return early, so BoundsChanged moves or invalidates only on a real change.
  if (left == bounds_.left && top == bounds_.top && width == bounds_.width && height == bounds_.height) return;
  // The old rectangle is taken before assignment so that a graphic control can repaint where it
  // was.
  const RECT old = BoundsRect();
  AssignBounds(left, top, width, height);
  BoundsChanged(old);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  ApplyBounds(left, top, width, height);
  // The parent's Realign may replace these bounds again for an aligned control and shift its
  // siblings.
  if (bounds_.align != TAlign::alNone && parent_) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibleChanged();
  // Realign skips hidden controls, so showing or hiding an aligned control reflows its aligned
  // siblings.
  if (bounds_.align != TAlign::alNone && parent_) parent_->Realign();
}

bool TControl::Showing() const {
  if (!visible_) return false;
  // Showing is true only when the control and all of its ancestors are visible.
  return parent_ ? parent_->Showing() : true;
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Invalidate();
}

// --- TWinControl ------------------------------------------------------------------------------

TWinControl::TWinControl(TWinControl* parent, const TControlBase& base) : TControl(parent, base), id_(NextControlId()) {
  // Starts with the parent's colour; SetColor then changes only this control.
  if (parent) color_ = parent->Color();
}

TWinControl::~TWinControl() {
  // Children first, last created first, while this window still exists.
  while (!controls_.empty()) controls_.pop_back();
  if (handle_) {
    HWND window = handle_;
    // DestroyWindow sends WM_NCDESTROY, and Dispatch then calls ReleaseHandle, which clears
    // handle_; the second check covers a window whose procedure no longer reaches this object.
    DestroyWindow(window);
    if (handle_) ReleaseHandle();
  }
}

TWinControl* TWinControl::FromHandle(HWND window) {
  if (!window) return nullptr;
  // Only windows running one of these procedures carry a TWinControl pointer in GWLP_USERDATA; any
  // other window gives null.
  const auto proc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
  if (proc != &OwnClassProc && proc != &SystemControlProc) return nullptr;
  return reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

void TWinControl::Adopt(std::unique_ptr<TControl> control) {
  // Align is read before the move, because control is empty afterwards.
  const bool aligned = control->Align() != TAlign::alNone;
  controls_.push_back(std::move(control));
  if (aligned) Realign();
}

void TWinControl::Attach(HWND window) {
  handle_ = window;
  // GWLP_USERDATA is where OwnClassProc and SystemControlProc find the object.
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void TWinControl::ReleaseHandle() {
  if (handle_) {
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    // Puts back the system control's original procedure so that later messages bypass this object;
    // own classes have no systemProc_.
    if (systemProc_) SetWindowLongPtrW(handle_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(systemProc_));
  }
  handle_ = nullptr;
}

void TWinControl::CreateOwnWindow(const wchar_t* className, const std::string& text, DWORD style, DWORD exStyle,
                                  HWND owner) {
  RegisterOwnClass(className, &OwnClassProc);
  HWND parentWindow = owner;
  HMENU id = nullptr;
  // With a parent, this is a child window with the control's id; without one, it is a top-level
  // window with `owner`, and WS_VISIBLE is not added here.
  if (Parent()) {
    parentWindow = Parent()->Handle();
    style |= WS_CHILD | (Visible() ? WS_VISIBLE : 0);
    id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_));
  }
  if (!Enabled()) style |= WS_DISABLED;
  // Passing `this` as the creation parameter lets OwnClassProc attach at WM_NCCREATE, before the
  // later creation messages.
  HWND window = CreateWindowExW(exStyle, className, Wide(text).c_str(), style, Left(), Top(), Width(), Height(),
                                parentWindow, id, GetModuleHandleW(nullptr), this);
  if (!window) throw EWindowError("Unable to create window");
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
}

void TWinControl::CreateSystemControl(const wchar_t* systemClass, const std::string& text, DWORD style, DWORD exStyle) {
  // A parent with a window is required. Attach runs only after creation, so messages sent during
  // creation reach the system procedure alone.
  style |= WS_CHILD | (Visible() ? WS_VISIBLE : 0) | (Enabled() ? 0 : WS_DISABLED);
  HWND window = CreateWindowExW(exStyle, systemClass, Wide(text).c_str(), style, Left(), Top(), Width(), Height(),
                                Parent()->Handle(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id_)),
                                GetModuleHandleW(nullptr), nullptr);
  if (!window) throw EWindowError("Unable to create window");
  Attach(window);
  // SetWindowLongPtrW returns the previous procedure, which DefaultProc and ReleaseHandle need.
  systemProc_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SystemControlProc)));
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FontHandle()), FALSE);
}

LRESULT CALLBACK TWinControl::OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // WM_NCCREATE is the first message carrying the creation parameter; any message before it finds
  // no pointer and goes to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->Attach(window);
  }
  auto* self = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  // The pointer is null before attaching and after ReleaseHandle.
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Dispatch(message, wParam, lParam);
}

LRESULT CALLBACK TWinControl::SystemControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);
  return self->Dispatch(message, wParam, lParam);
}

LRESULT TWinControl::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // No exception may unwind through the system's code that called us.
  try {
    result = WndProc(message, wParam, lParam);
  } catch (const std::exception& error) {
    Application().HandleException(error);
  } catch (...) {
    Application().HandleUnknownException();
  }
  // After WM_NCDESTROY the window is gone. The handle is dropped only after WndProc, so handlers
  // still see it.
  if (message == WM_NCDESTROY) ReleaseHandle();
  return result;
}

LRESULT TWinControl::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A subclassed system control passes messages on to its original procedure.
  if (systemProc_) return CallWindowProcW(systemProc_, handle_, message, wParam, lParam);
  return DefWindowProcW(handle_, message, wParam, lParam);
}

LRESULT TWinControl::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // Notifications of our system controls come to their parent; hand them back to the control.
      if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && child != this) {
        if (child->Notify(HIWORD(wParam))) return 0;
      }
      break;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      if (TWinControl* child = FromHandle(reinterpret_cast<HWND>(lParam)); child && child != this) {
        // A null brush leaves colouring to the default processing.
        if (HBRUSH brush = child->CtlColor(reinterpret_cast<HDC>(wParam))) return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      if (TWinControl* child = FromHandle(item.hwndItem); child && child != this) {
        child->DrawItem(item);
        // TRUE tells the system the item was drawn.
        return TRUE;
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto& item = *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // WM_MEASUREITEM can arrive while a system child is being created, before Attach, so the
      // child is matched by its control id rather than by its handle.
      for (const auto& control : controls_) {
        auto* child = dynamic_cast<TWinControl*>(control.get());
        if (child && child->id_ == static_cast<int>(item.CtlID)) {
          child->MeasureItem(item);
          return TRUE;
        }
      }
      break;
    }
    default:
      break;
  }
  // Only windows of the own classes paint and lay themselves out here; system controls keep their
  // own painting.
  if (!systemProc_) {
    switch (message) {
      case WM_ERASEBKGND:
        return 1;  // WM_PAINT paints everything, so nothing flickers
      case WM_PAINT: {
        TPaintDC paint(handle_);
        PaintWindow(paint.Get(), paint.UpdateRect());
        return 0;
      }
      case WM_SIZE:
        // Each size change lays the aligned children out again in the new client area.
        Realign();
        return 0;
      default:
        break;
    }
  }
  return DefaultProc(message, wParam, lParam);
}

HBRUSH TWinControl::CtlColor(HDC dc) {
  TWinControl* parent = Parent();
  if (!parent) return nullptr;
  // The text background and the returned brush both use the parent's colour, so the child blends
  // into its parent.
  SetBkColor(dc, ColorToRGB(parent->Color()));
  SetTextColor(dc, ColorToRGB(Font().color));
  return parent->BackgroundBrush();
}

void TWinControl::PaintWindow(HDC dc, const RECT& update) {
  {
    // The background only where no opaque windowless child paints anyway.
    TSavedDC saved(dc);
    // Visible opaque graphic controls are cut out of the clip region so the background is not
    // painted beneath them; the saved DC restores the clip before the children paint.
    for (const auto& control : controls_) {
      auto* graphic = dynamic_cast<TGraphicControl*>(control.get());
      if (graphic && graphic->Visible() && graphic->Opaque()) {
        const RECT r = graphic->BoundsRect();
        ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
      }
    }
    PaintBackground(dc, update);
  }
  for (const auto& control : controls_) {
    auto* graphic = dynamic_cast<TGraphicControl*>(control.get());
    if (!graphic || !graphic->Visible()) continue;
    const RECT r = graphic->BoundsRect();
    // Children outside the update rectangle are skipped.
    if (!Intersects(r, update)) continue;
    TSavedDC saved(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    // Each child paints from (0,0): a child at (10,20) sized 50 by 15 gets RECT{0,0,50,15},
    // clipped to its bounds.
    OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
    graphic->Paint(dc, RECT{0, 0, r.right - r.left, r.bottom - r.top});
  }
}

void TWinControl::PaintBackground(HDC dc, const RECT& update) { FillRect(dc, &update, BackgroundBrush()); }

HBRUSH TWinControl::BackgroundBrush() {
  const COLORREF rgb = ColorToRGB(color_);
  // A new brush is made only when the resolved RGB differs from the cached one, so repeated paints
  // reuse it.
  if (!brush_ || brushColor_ != rgb) {
    brush_.Reset(CreateSolidBrush(rgb));
    brushColor_ = rgb;
  }
  return brush_.Get();
}

std::string TWinControl::Caption() const {
  if (!handle_) return {};
  // One extra character leaves room for the terminator; the string is then cut to the count
  // actually copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(handle_)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()))));
  return Utf8(text);
}

void TWinControl::SetCaption(const std::string& caption) {
  // Before the window exists, the new caption is dropped.
  if (handle_) SetWindowTextW(handle_, Wide(caption).c_str());
}

void TWinControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Invalidate();
}

void TWinControl::SetEnabled(bool enabled) {
  // The base call sets enabled_ and invalidates, then the window's own enabled state follows.
  if (enabled == Enabled()) return;
  TControl::SetEnabled(enabled);
  if (handle_) EnableWindow(handle_, enabled);
}

void TWinControl::SetFocus() {
  if (handle_) ::SetFocus(handle_);
}

void TWinControl::Invalidate() {
  if (handle_) InvalidateRect(handle_, nullptr, TRUE);
}

void TWinControl::Update() {
  if (handle_) UpdateWindow(handle_);
}

RECT TWinControl::ClientArea() const {
  RECT r{0, 0, 0, 0};
  if (handle_) GetClientRect(handle_, &r);
  return r;
}

namespace {

// Nearer the edge an aligned control is laid out from comes first; ties keep their order.
int EdgeDistance(const TControl& c, TAlign align) {
  switch (align) {
    case TAlign::alTop: return c.Top();
    case TAlign::alBottom: return -(c.Top() + c.Height());
    case TAlign::alLeft: return c.Left();
    case TAlign::alRight: return -(c.Left() + c.Width());
    default: return 0;
  }
}

}  // namespace

void TWinControl::Realign() {
  // Uses the overridden ClientArea, so panels and group boxes lay children out inside their
  // frames.
  RECT area = ClientArea();
  // Top controls come first, then bottom, left and right, and client last. Top and bottom span the
  // full width; left and right get only the height left over.
  for (TAlign align : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
    std::vector<std::pair<int, TControl*>> group;
    for (const auto& control : controls_)
      if (control->Align() == align && control->Visible()) group.emplace_back(EdgeDistance(*control, align), control.get());
    // A stable sort by EdgeDistance. For alBottom the distance is the negated bottom edge, so the
    // lowest control goes first and lands nearest the bottom.
    std::stable_sort(group.begin(), group.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, c] : group) {
      // Clamped at zero so a crowded area gives empty rather than negative sizes.
      const int areaWidth = std::max(0, static_cast<int>(area.right - area.left));
      const int areaHeight = std::max(0, static_cast<int>(area.bottom - area.top));
      switch (align) {
        case TAlign::alTop:
          // With area.top at 0 and top controls of heights 30 and 20, they land at 0 and 30 and
          // area.top becomes 50.
          c->ApplyBounds(area.left, area.top, areaWidth, c->Height());
          area.top += c->Height();
          break;
        case TAlign::alBottom:
          c->ApplyBounds(area.left, area.bottom - c->Height(), areaWidth, c->Height());
          area.bottom -= c->Height();
          break;
        case TAlign::alLeft:
          c->ApplyBounds(area.left, area.top, c->Width(), areaHeight);
          area.left += c->Width();
          break;
        case TAlign::alRight:
          c->ApplyBounds(area.right - c->Width(), area.top, c->Width(), areaHeight);
          area.right -= c->Width();
          break;
        case TAlign::alClient:
          // alClient does not shrink the area, so several client controls overlap in the same
          // rectangle.
          c->ApplyBounds(area.left, area.top, areaWidth, areaHeight);
          break;
        case TAlign::alNone:
          break;
      }
    }
  }
}

void TWinControl::MoveToBounds() {
  if (handle_) MoveWindow(handle_, Left(), Top(), Width(), Height(), TRUE);
}

void TWinControl::BoundsChanged(const RECT&) { MoveToBounds(); }

void TWinControl::VisibleChanged() {
  if (handle_) ShowWindow(handle_, Visible() ? SW_SHOW : SW_HIDE);
}

// --- TGraphicControl --------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TWinControl& parent, const TControlBase& base) : TControl(&parent, base) {}

void TGraphicControl::Invalidate() {
  // A graphic control has no window, so it invalidates its own rectangle in the parent without
  // erasing.
  if (!Parent() || !Parent()->Handle()) return;
  const RECT r = BoundsRect();
  InvalidateRect(Parent()->Handle(), &r, FALSE);
}

void TGraphicControl::BoundsChanged(const RECT& oldBounds) {
  if (!Parent() || !Parent()->Handle()) return;
  // Both the old and the new rectangle are invalidated, so the old place is repainted with the
  // parent's background.
  InvalidateRect(Parent()->Handle(), &oldBounds, FALSE);
  Invalidate();
}

void TGraphicControl::VisibleChanged() {
  if (!Parent() || !Parent()->Handle()) return;
  const RECT r = BoundsRect();
  // Once hidden, PaintWindow skips the control and the parent paints its background there.
  InvalidateRect(Parent()->Handle(), &r, FALSE);
}

}  // namespace wendrix::win
