// The control tree: TControl is anything placed on a parent; TWinControl has a window of its own
// and may hold children; TGraphicControl has none and is painted by its parent. A parent owns its
// children (created with Add<T>), lays out the aligned ones and paints the windowless ones in
// creation order, later ones above earlier ones.
#pragma once
#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win32/handles.h"
#include "win32/types.h"

namespace wendrix::win {

class TWinControl;
class TForm;

// What every control's creation arguments share.
struct TControlBase {
  TPlacement at{};
  bool visible = true;
  bool enabled = true;
  TFontSpec font{.name = nullptr};  // a null name: the parent's font
};

class TControl {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl();

  TWinControl* Parent() const { return parent_; }
  // The form this control sits on (itself for a form).
  TForm* ParentForm();

  int Left() const { return bounds_.left; }
  int Top() const { return bounds_.top; }
  int Width() const { return bounds_.width; }
  int Height() const { return bounds_.height; }
  RECT BoundsRect() const;
  void SetBounds(int left, int top, int width, int height);
  TAlign Align() const { return bounds_.align; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and every parent up to the form visible as well.
  bool Showing() const;

  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);

  const TFontSpec& Font() const { return font_; }
  // The dots per inch of the form this control sits on, and its font at them.
  int Dpi() const;
  HFONT FontHandle() const;

  // Requests a repaint of the control's area.
  virtual void Invalidate() = 0;

 protected:
  TControl(TWinControl* parent, const TControlBase& base);
  // Called after the bounds or the visibility changed, to move or repaint the control.
  virtual void BoundsChanged(const RECT& oldBounds) = 0;
  virtual void VisibleChanged() = 0;

  void SetFontSpec(const TFontSpec& font) { font_ = font; }
  // Stores new bounds without moving anything (for the creation of a window).
  void AssignBounds(int left, int top, int width, int height);
  // Stores new bounds and moves or repaints the control, without realigning the parent.
  void ApplyBounds(int left, int top, int width, int height);
  // Called once the form's DPI changed and the stored placement is applied again (an autosized
  // label measures itself anew).
  virtual void DpiChanged() {}
  // A form's own DPI; 0: the control takes its form's.
  virtual int OwnDpi() const { return 0; }

 private:
  friend class TWinControl;
  friend class TForm;
  // The stored placement as its form maps it to pixels now.
  void ApplyStoredPlacement();
  TWinControl* parent_;
  TPlacement stored_;
  TPlacement bounds_;
  bool visible_;
  bool enabled_;
  TFontSpec font_;
};

// A control with a window. Windows of our own classes get `this` through the creation
// parameter; system controls (button, edit, list, combo) are subclassed. Either way the
// wrapper is found again from GWLP_USERDATA; the wrapper is the only owner of its window and
// destroys it (and its children first) in its destructor.
class TWinControl : public TControl {
 public:
  ~TWinControl() override;

  HWND Handle() const { return handle_; }
  // The wrapper of one of our windows, or nullptr for any other window.
  static TWinControl* FromHandle(HWND window);

  // Creates a child control T(*this, args...) owned by this one; returns it.
  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto control = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& result = *control;
    Adopt(std::move(control));
    return result;
  }
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

  std::string Caption() const;
  void SetCaption(const std::string& caption);

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  void SetEnabled(bool enabled) override;
  void SetFocus();
  bool Focused() const { return handle_ && GetFocus() == handle_; }

  void Invalidate() override;
  // Paints what is invalid now rather than when the queue empties.
  void Update();
  void Repaint() {
    Invalidate();
    Update();
  }

  // Lays out the aligned children: top, bottom, left, right, then client, each group ordered
  // by the given positions (nearest its edge first), creation order breaking ties. Hidden
  // children take no room.
  void Realign();
  // The area children are placed in, in client coordinates.
  virtual RECT ClientArea() const;

 protected:
  TWinControl(TWinControl* parent, const TControlBase& base);

  // Creates the window of one of our classes (registered on first use) or, with
  // `systemClass` set, a system control that is then subclassed. `owner` is used for
  // top-level windows only.
  void CreateOwnWindow(const wchar_t* className, const std::string& text, DWORD style, DWORD exStyle,
                       HWND owner = nullptr);
  void CreateSystemControl(const wchar_t* systemClass, const std::string& text, DWORD style, DWORD exStyle);

  // Every message of the window goes through here; exceptions thrown below are caught at the
  // dispatch and shown by the application.
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

  // A WM_COMMAND notification (BN_CLICKED, EN_CHANGE, CBN_SELCHANGE, ...) sent to the parent
  // about this control. True when handled.
  virtual bool Notify(WORD code) { return false; }
  // Owner-drawn item requests sent to the parent about this control.
  virtual void MeasureItem(MEASUREITEMSTRUCT& item) {}
  virtual void DrawItem(const DRAWITEMSTRUCT& item) {}
  // Colours of this system control, asked by its parent on WM_CTLCOLOR*: sets up `dc` and
  // returns the background brush. By default the parent's colour and this control's font colour.
  virtual HBRUSH CtlColor(HDC dc);

  // Fills the background and paints the windowless children (called from WM_PAINT).
  virtual void PaintWindow(HDC dc, const RECT& update);
  virtual void PaintBackground(HDC dc, const RECT& update);

  void BoundsChanged(const RECT& oldBounds) override;
  void VisibleChanged() override;
  // Places the window at the control's bounds (a drop-down list adds its list's height).
  virtual void MoveToBounds();
  HBRUSH BackgroundBrush();

  // Unique among the controls of one form; used as the child window id.
  int ControlId() const { return id_; }

 private:
  friend class TControl;
  void Adopt(std::unique_ptr<TControl> control);
  void Attach(HWND window);
  void ReleaseHandle();
  static LRESULT CALLBACK OwnClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SystemControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  HWND handle_ = nullptr;
  WNDPROC systemProc_ = nullptr;
  int id_ = 0;
  TColor color_ = clBtnFace;
  TBrush brush_;
  COLORREF brushColor_ = 0;
  std::vector<std::unique_ptr<TControl>> controls_;
};

// A control without a window: its parent calls Paint with the device context's origin moved
// to the control's top left corner and clipped to its area.
class TGraphicControl : public TControl {
 public:
  void Invalidate() override;
  // Draws the control into `dc`; `client` is (0, 0, Width, Height).
  virtual void Paint(HDC dc, const RECT& client) = 0;
  // True when Paint covers the whole area, so the parent need not paint beneath it.
  virtual bool Opaque() const { return false; }

 protected:
  TGraphicControl(TWinControl& parent, const TControlBase& base);
  void BoundsChanged(const RECT& oldBounds) override;
  void VisibleChanged() override;
};

}  // namespace wendrix::win
