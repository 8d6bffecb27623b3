// Top-level windows. A form is created hidden; the application's first form is its main form,
// which Run shows. Closing runs onCloseQuery, then ends a modal loop, terminates the
// application (main form) or hides the form. Tab, Shift+Tab, Enter (default button), Escape
// (cancel button) and Alt+letter work as in a dialog: the message loop passes the keys through
// IsDialogMessage, and panels and group boxes are control parents for it.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "win32/control.h"
#include "win32/layout_scale.h"

namespace wendrix::win {

class TButton;

enum class TBorderStyle {
  bsNone,    // no frame or caption (a plain popup)
  bsSingle,  // caption and a thin frame, not resizable
  bsDialog,  // caption and a dialog frame, not resizable
};

enum class TPosition {
  poDesigned,      // at the given left and top
  poDefault,       // where the system places new windows
  poScreenCenter,  // centred on the primary screen
};

enum class TCloseAction { caNone, caHide };

struct TFormArgs {
  std::string caption{};
  int clientWidth = 0;
  int clientHeight = 0;
  int left = 0;  // used with poDesigned
  int top = 0;
  TBorderStyle borderStyle = TBorderStyle::bsSingle;
  bool systemMenu = true;  // system menu and close box in the caption
  bool stayOnTop = false;
  TPosition position = TPosition::poDesigned;
  TColor color = clBtnFace;
  TFontSpec font{};
  // The window this one stays above and is hidden with; nullptr: the application's window.
  TForm* owner = nullptr;
  // The placements (the client size and every control's) are those of the stored form, laid
  // out for the design font; they are scaled to the font as it is at run time (see
  // TLayoutScale). False: they are pixels already.
  bool scaled = true;
  // With scaled false: the DPI those pixels are meant at (0: the DPI the form starts at).
  int dpi = 0;
};

// The creation code of a form (its OnCreate) goes at the end of the derived constructor, once
// the controls exist; the cleanup (its OnDestroy) in the derived destructor.
class TForm : public TWinControl {
 public:
  explicit TForm(const TFormArgs& args);
  ~TForm() override;

  void Show();  // shows and activates
  void Hide() { SetVisible(false); }
  void BringToFront();

  // Shows the form modally: every other window of the application is disabled until the form
  // closes or the application is told to terminate. Returns the modal result (mrCancel when
  // closed otherwise or when terminated). Exceptions from handlers are shown, not thrown.
  int ShowModal();
  int ModalResult() const { return modalResult_; }
  // A non-zero value ends a running ShowModal.
  void SetModalResult(int result) { modalResult_ = result; }
  bool Modal() const { return modal_; }

  // Asks onCloseQuery; if allowed: a modal form ends with mrCancel; otherwise onClose picks
  // the action (caHide by default) and the main form terminates the application instead of
  // hiding.
  void Close();
  std::function<void(bool& canClose)> onCloseQuery;
  std::function<void(TCloseAction& action)> onClose;

  void SetClientSize(int width, int height);

  // What turns the stored placements of this form's controls into pixels.
  const TLayoutScale& LayoutScale() const { return layoutScale_; }

  // Lays the form out again for `dpi` (a move to a monitor of another DPI): fonts, the layout
  // scale, every control from its stored placement, and the form's own size. `suggested` is
  // the window rectangle Windows proposes, or nullptr.
  void ApplyDpi(int dpi, const RECT* suggested);

  // Runs `handler` when the window receives `message` (for private messages, WM_USER + n).
  void OnMessage(UINT message, std::function<void(WPARAM, LPARAM)> handler);

  // Releases the adopted forms, last adopted first. A derived form whose owned forms read its
  // members calls this first thing in its destructor.
  void DestroyOwnedForms();

  // Keeps `form` alive as long as this form (for forms owned by this one).
  template <class T>
  T& AdoptForm(std::unique_ptr<T> form) {
    T& result = *form;
    ownedForms_.push_back(std::move(form));
    return result;
  }

  // The buttons pressed by Enter and Escape; set by TButton.
  void SetDefaultButton(TButton* button) { defaultButton_ = button; }
  void SetCancelButton(TButton* button) { cancelButton_ = button; }
  TButton* DefaultButton() const { return defaultButton_; }
  // The button Enter presses now: the focused button, else the default button.
  TButton* ActiveButton() const;
  // Gives the default frame to `focused`, or to the default button when nullptr.
  void ShowDefaultFrame(TButton* focused);

  // The control that gets the focus when the form is activated (first tab stop when unset).
  void SetActiveControl(TWinControl* control);

 protected:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void VisibleChanged() override;
  void BoundsChanged(const RECT& oldBounds) override;
  int OwnDpi() const override { return dpi_; }
  // Sizes the window for the current DPI: the stored client size through the layout scale, at
  // the suggested rectangle's top left (or where it is, centred again on the screen when so
  // placed).
  virtual void PlaceForDpi(const RECT* suggested);
  // The window size for a client area of the given size at the form's DPI.
  SIZE FrameSize(int clientWidth, int clientHeight) const;

 private:
  void ClickButton(TButton* button);
  void FocusFirstControl();
  LRESULT HandleCommand(WPARAM wParam, LPARAM lParam);

  void RelayChildren(TWinControl& parent);

  int dpi_;
  // The DPI the pixels of an unscaled form are meant at.
  int storedDpi_;
  bool scaled_;
  TPosition position_;
  int storedClientWidth_;
  int storedClientHeight_;
  TLayoutScale layoutScale_;
  bool modal_ = false;
  int modalResult_ = mrNone;
  DWORD style_ = 0;
  DWORD exStyle_ = 0;
  TButton* defaultButton_ = nullptr;
  TButton* cancelButton_ = nullptr;
  HWND lastFocus_ = nullptr;
  std::map<UINT, std::function<void(WPARAM, LPARAM)>> messageHandlers_;
  std::vector<std::unique_ptr<TForm>> ownedForms_;
};

}  // namespace wendrix::win
