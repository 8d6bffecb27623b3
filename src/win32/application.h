// The application object: title, forms, the message loop, processing of pending messages and
// the terminate request, and the error box shown for exceptions that reach a window procedure.
#pragma once
#include <windows.h>

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "win32/core/dpi_scale.h"
#include "win32/handles.h"
#include "win32/types.h"

namespace wendrix::win {

class TForm;

class TApplication {
 public:
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;

  // Creates the hidden-owner application window whose caption is the task bar text; every form
  // without an owner of its own is owned by it. Call once before the first form.
  void Initialize();
  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }
  // A language read from right to left: forms made from now on are mirrored (WS_EX_LAYOUTRTL)
  // and the error box reads from the right.
  void SetRightToLeft(bool rightToLeft) { rightToLeft_ = rightToLeft; }
  bool RightToLeft() const { return rightToLeft_; }
  HWND Handle() const { return handle_; }
  HINSTANCE Instance() const;

  // Creates a form owned by the application (released by DestroyForms).
  template <class T, class... Args>
  T& CreateForm(Args&&... args) {
    auto form = std::make_unique<T>(std::forward<Args>(args)...);
    T& result = *form;
    ownedForms_.push_back(std::move(form));
    return result;
  }
  // The first form created, by any means; nullptr before.
  TForm* MainForm() const { return mainForm_; }

  // Shows the main form and runs the message loop until Terminate. Returns at once if the
  // application was already told to terminate.
  void Run();
  // Dispatches every message waiting in the queue, then returns.
  void ProcessMessages();
  // Waits for one message and dispatches it (the body of Run and of modal loops).
  void HandleMessage();
  // A request: the loops see it the next time they regain control.
  void Terminate();
  bool Terminated() const { return terminated_; }

  // Shows the error box (caption: the title, the exception's text, OK). Used at every dispatch.
  void HandleException(const std::exception& error);
  void HandleUnknownException();

  // Releases the forms the application owns, last created first.
  void DestroyForms();

  // A font for the given description at `dpi` dots per inch, created on first use and kept until
  // exit. Its height is scaled from 96 dots per inch, where everything is laid out from the fonts.
  HFONT Font(const TFontSpec& want, int dpi);
  // The system's dots per inch (96 at 100%).
  int Dpi() const;
  // The dots per inch of the monitor `window` is on where Windows tells them per window, else
  // (older Windows, no window) the system's.
  int DpiOf(HWND window) const;

  // Bookkeeping of live forms (called by TForm).
  void RegisterForm(TForm* form);
  void UnregisterForm(TForm* form);
  const std::vector<TForm*>& Forms() const { return forms_; }

 private:
  friend TApplication& Application();
  TApplication() = default;
  ~TApplication();
  // Gives keyboard messages to the dialog manager of the form they belong to.
  bool IsFormDialogMessage(MSG& message);
  void DispatchOne(MSG& message);

  std::string title_;
  HWND handle_ = nullptr;
  bool terminated_ = false;
  bool rightToLeft_ = false;
  TForm* mainForm_ = nullptr;
  std::vector<TForm*> forms_;
  std::vector<std::unique_ptr<TForm>> ownedForms_;
  std::map<std::tuple<std::string, int, bool, bool, int>, TFontHandle> fonts_;
};

// The one application object.
TApplication& Application();

// The program's own icon (the icon group wpak setup gives the vendor's icon), at the size of
// small (title bar) or large icons; Windows' default program icon when it has none.
HICON ProgramIcon(bool small);

// A function of user32 looked up by name, since older Windows versions lack it; nullptr there.
template <class F>
F OptionalUser32Function(const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

}  // namespace wendrix::win
