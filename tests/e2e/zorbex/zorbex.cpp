// The product of the sections test: a program without a window that, when the shell opens a
// document with it, writes "opened <its command line>" into C:\zorbex-opened.txt, so that the
// test sees which program a file type started and with what.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  HANDLE file = CreateFileW(L"C:\\zorbex-opened.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  char text[4096] = "opened ";
  const int length = WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, text + 7, sizeof text - 8, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(file, text, static_cast<DWORD>(7 + (length > 0 ? length - 1 : 0)), &written, nullptr);
  CloseHandle(file);
  return 0;
}
