// Wendrix.exe: a window that shows the ftp address the program was started with.
#include <windows.h>

#include <string>

#include "ftp_address.h"
#include "resource_ids.h"

namespace {

// Shows g_text in a centered static label that fills the client area of one window, and runs the
// message loop until WM_DESTROY posts the quit message. WinMain sets g_text from the argument text
// before it creates the window, because CreateWindowExA sends WM_CREATE, which creates the label
// from g_text, before it returns. The label is the window's only child, so WM_SIZE finds it as the
// first child.
constexpr char kClassName[] = "WendrixMain";
constexpr char kTitle[] = "Wendrix 2.71";

std::string g_text;  // what the window shows; set before the window exists

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      // A static control holds the text, so that it can be read back like any window text.
      HWND label = CreateWindowExA(0, "STATIC", g_text.c_str(),
                                   WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE | SS_NOPREFIX, 0, 0, 0, 0,
                                   window, nullptr, reinterpret_cast<CREATESTRUCTA*>(lParam)->hInstance, nullptr);
      // Returning -1 from WM_CREATE makes CreateWindowExA fail, and WinMain then returns 1.
      if (!label) return -1;
      SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
      return 0;
    }
    case WM_SIZE:
      // lParam carries the new client width and height, so the label always covers the whole
      // client area and keeps its text centered.
      if (HWND label = GetWindow(window, GW_CHILD))
        MoveWindow(label, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR arguments, int show) {
  // A null argument pointer is read as empty text, which yields the fallback message.
  const std::string address = wendrix_product::FtpAddressFromArguments(arguments ? arguments : "");
  g_text = address.empty() ? "No ftp address was given." : address;

  HICON icon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_WENDRIX));
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hIcon = icon;
  windowClass.hIconSm = icon;
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // IDC_ARROW
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = kClassName;
  if (!RegisterClassExA(&windowClass)) return 1;

  HWND window = CreateWindowExA(0, kClassName, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 480, 160,
                                nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  // GetMessageA returns 0 for WM_QUIT and -1 on an error, and both end the loop.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  // After WM_QUIT this holds the code given to PostQuitMessage, here 0.
  return static_cast<int>(message.wParam);
}
