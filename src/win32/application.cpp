/*
 * Runs the one application object: a hidden owner window, the message loop, the error box and a
 * font cache. Initialize creates a zero-sized popup window that carries the title on the task bar
 * and passes closing and focus on to the forms. Forms register themselves, and the first one
 * becomes the main form. Run shows the main form and calls HandleMessage until terminated_ is set
 * by WM_QUIT, a failed queue or Terminate; ProcessMessages empties the queue without waiting.
 * Keyboard messages for a form go to the dialog manager before they are translated and dispatched.
 */
#include "win32/application.h"

#include <algorithm>

#include "pe/icon_file.h"
#include "win32/control.h"
#include "win32/form.h"
#include "win32/wide_text.h"
#include "win32/window_error.h"

namespace wendrix::win {

namespace {

// Registered only once, because Initialize returns early once handle_ is set.
constexpr wchar_t kApplicationClass[] = L"WendrixApplication";

// The application window: never seen itself (zero size), it carries the title on the task bar
// and owns the forms, and passes activation on to the form that was active last.
LRESULT CALLBACK ApplicationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The system calls this procedure, so a std::exception is caught here and shown in the error box
  // instead of unwinding into the system's code.
  try {
    switch (message) {
      case WM_CLOSE:
        // Closing from the task bar closes the main form; with no main form the message is
        // swallowed and nothing closes.
        if (TForm* main = Application().MainForm()) main->Close();
        return 0;
      case WM_SETFOCUS: {
        // GetLastActivePopup returns the window itself when it has no popup, and the checks keep
        // activation off hidden or disabled forms.
        HWND last = GetLastActivePopup(window);
        if (last && last != window && IsWindowVisible(last) && IsWindowEnabled(last)) SetActiveWindow(last);
        return 0;
      }
      default:
        break;
    }
  } catch (const std::exception& error) {
    Application().HandleException(error);
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// A function-local static is built on the first call and destroyed at exit; it can reach the
// private constructor and destructor because it is a friend.
TApplication& Application() {
  static TApplication application;
  return application;
}

TApplication::~TApplication() {
  // The owned forms are destroyed first, while their owner window still exists; IsWindow skips a
  // window the system has already destroyed.
  DestroyForms();
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

HINSTANCE TApplication::Instance() const { return GetModuleHandleW(nullptr); }

// LR_SHARED lets the system manage the loaded icon, so callers must not destroy it; a missing
// resource falls back to the stock program icon.
HICON ProgramIcon(bool small) {
  const int width = GetSystemMetrics(small ? SM_CXSMICON : SM_CXICON);
  const int height = GetSystemMetrics(small ? SM_CYSMICON : SM_CYICON);
  auto icon = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(pe::kMainIconGroup),
                                            IMAGE_ICON, width, height, LR_DEFAULTCOLOR | LR_SHARED));
  return icon ? icon : LoadIcon(nullptr, IDI_APPLICATION);
}

void TApplication::Initialize() {
  if (handle_) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &ApplicationWindowProc;
  wc.hInstance = Instance();
  wc.hIcon = ProgramIcon(false);
  wc.hIconSm = ProgramIcon(true);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kApplicationClass;
  if (!RegisterClassExW(&wc)) throw EWindowError("Unable to register window class");
  // A size of zero at the screen's centre gives a task bar entry with nothing visible;
  // SW_SHOWNOACTIVATE shows it without taking activation.
  handle_ = CreateWindowExW(0, kApplicationClass, Wide(title_).c_str(),
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
                            GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                            nullptr, Instance(), nullptr);
  if (!handle_) throw EWindowError("Unable to create window");
  ShowWindow(handle_, SW_SHOWNOACTIVATE);
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  if (handle_) SetWindowTextW(handle_, Wide(title_).c_str());
}

void TApplication::RegisterForm(TForm* form) {
  forms_.push_back(form);
  // After the main form unregisters, mainForm_ stays null; later forms do not take its place.
  if (!mainForm_) mainForm_ = form;
}

void TApplication::UnregisterForm(TForm* form) {
  // Erase-remove drops every copy of the pointer, so a form registered twice is fully removed.
  forms_.erase(std::remove(forms_.begin(), forms_.end(), form), forms_.end());
  if (mainForm_ == form) mainForm_ = nullptr;
}

// Popping one at a time destroys the forms last created first.
void TApplication::DestroyForms() {
  while (!ownedForms_.empty()) ownedForms_.pop_back();
}

bool TApplication::IsFormDialogMessage(MSG& message) {
  // Only keyboard messages aimed at a window are candidates, and the root must be a TForm, so
  // foreign windows never reach IsDialogMessageW.
  if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !message.hwnd) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (!root || !dynamic_cast<TForm*>(TWinControl::FromHandle(root))) return false;
  // A message the dialog manager handled is finished and must not be translated or dispatched
  // again.
  return IsDialogMessageW(root, &message) != 0;
}

void TApplication::DispatchOne(MSG& message) {
  if (IsFormDialogMessage(message)) return;
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

void TApplication::HandleMessage() {
  MSG message;
  // GetMessageW returns -1 on failure; treating that like WM_QUIT ends the loop instead of
  // spinning on errors.
  const BOOL got = GetMessageW(&message, nullptr, 0, 0);
  if (got == 0 || got == -1) {
    // WM_QUIT (or a broken queue): nothing more will come.
    terminated_ = true;
    return;
  }
  DispatchOne(message);
}

void TApplication::ProcessMessages() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is not dispatched; any messages behind it stay in the queue.
    if (message.message == WM_QUIT) {
      terminated_ = true;
      return;
    }
    DispatchOne(message);
  }
}

void TApplication::Run() {
  // If Terminate came before Run, the main form is never shown.
  if (terminated_) return;
  if (mainForm_) {
    mainForm_->Show();
    mainForm_->Update();
  }
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
  terminated_ = true;
  // Wakes a loop waiting in GetMessage so that it sees the request.
  PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
}

void TApplication::HandleException(const std::exception& error) {
  // The box is owned by the active window so that it is modal to it; the main form is the
  // fallback, and a null owner is used when there is neither.
  HWND owner = GetActiveWindow();
  if (!owner && mainForm_) owner = mainForm_->Handle();
  MessageBoxW(owner, Wide(error.what()).c_str(), Wide(title_).c_str(),
              MB_OK | MB_ICONERROR | (rightToLeft_ ? MB_RTLREADING | MB_RIGHT : 0));
}

void TApplication::HandleUnknownException() {
  HandleException(EWindowError("Unknown error"));
}

int TApplication::Dpi() const {
  // Measured once per process from the screen DC; a failed DC or a non-positive answer gives
  // kDesignDpi, and later changes of the setting are not seen.
  static const int dpi = [] {
    HDC screen = GetDC(nullptr);
    const int value = screen ? GetDeviceCaps(screen, LOGPIXELSY) : kDesignDpi;
    if (screen) ReleaseDC(nullptr, screen);
    return value > 0 ? value : kDesignDpi;
  }();
  return dpi;
}

int TApplication::DpiOf(HWND window) const {
  // Looked up once; where user32 lacks the function, or no window is given, the system dpi is
  // used.
  static const auto getDpiForWindow = OptionalUser32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
  const int dpi = window && getDpiForWindow ? static_cast<int>(getDpiForWindow(window)) : 0;
  return dpi > 0 ? dpi : Dpi();
}

HFONT TApplication::Font(const TFontSpec& want, int dpi) {
  // A null name and an empty name map to the same key, and the same description at 96 and 144 dpi
  // gives two separate fonts.
  auto key = std::make_tuple(std::string(want.name ? want.name : ""), want.height, want.bold, want.italic, dpi);
  auto found = fonts_.find(key);
  if (found != fonts_.end()) return found->second.Get();
  // A negative height asks for the character height rather than the cell height, scaled from the
  // design dpi by ScaleToDpi.
  HFONT font = CreateFontW(-ScaleToDpi(want.height, dpi), 0, 0, 0, want.bold ? FW_BOLD : FW_NORMAL, want.italic,
                           FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, Wide(std::get<0>(key)).c_str());
  // The map's TFontHandle keeps ownership; callers borrow an HFONT that lives as long as the
  // application object.
  return fonts_.emplace(key, TFontHandle(font)).first->second.Get();
}

}  // namespace wendrix::win
