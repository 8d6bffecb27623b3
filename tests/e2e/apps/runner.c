/* The Wine tests' product that keeps running: one window; a line "start VERSION [ARG]..." (each
   argument as the program received it, in brackets) in the file named by --log when it starts and "close VERSION" when it gets WM_CLOSE. With
   --ignore-close it stays open (a program that does not let itself be closed). VERSION is
   given when it is built (-DRUNNER_VERSION=...). */
#include <windows.h>
#include <wchar.h>

#ifndef RUNNER_VERSION
#define RUNNER_VERSION L"0"
#endif

static const wchar_t *logPath;
static BOOL ignoreClose;

static void WriteLine(const wchar_t *text) {
  HANDLE file;
  DWORD written;
  char line[2048];
  int size;
  if (!logPath) return;
  size = WideCharToMultiByte(CP_UTF8, 0, text, -1, line, sizeof line - 2, NULL, NULL);
  if (size <= 0) return;
  line[size - 1] = '\n';
  file = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, NULL);
  if (file == INVALID_HANDLE_VALUE) return;
  WriteFile(file, line, (DWORD)size, &written, NULL);
  CloseHandle(file);
}

static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_CLOSE) {
    WriteLine(L"close " RUNNER_VERSION);
    if (ignoreClose) return 0;
    DestroyWindow(window);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(window, message, w, l);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, PWSTR arguments, int show) {
  int count, i;
  wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &count);
  wchar_t line[1024];
  WNDCLASSW windowClass = {0};
  MSG message;
  (void)previous;
  (void)show;
  (void)arguments;
  for (i = 1; argv && i < count; ++i) {
    if (!wcscmp(argv[i], L"--log") && i + 1 < count) logPath = argv[++i];
    else if (!wcscmp(argv[i], L"--ignore-close")) ignoreClose = TRUE;
  }
  wcscpy(line, L"start " RUNNER_VERSION);
  for (i = 1; argv && i < count && wcslen(line) + wcslen(argv[i]) + 4 < sizeof line / sizeof line[0]; ++i) {
    wcscat(line, L" [");
    wcscat(line, argv[i]);
    wcscat(line, L"]");
  }
  WriteLine(line);
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = L"WendrixTestRunner";
  RegisterClassW(&windowClass);
  CreateWindowExW(0, L"WendrixTestRunner", L"Zorbit " RUNNER_VERSION, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320,
                  160, NULL, NULL, instance, NULL);
  while (GetMessageW(&message, NULL, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}
