#include "win32/run_log_file.h"


#include "win32/core/run_log_text.h"
#include "win32/wide_text.h"

namespace wendrix::win {
namespace {

HANDLE CreateNew(const std::wstring& path) {
  // No sharing of writes: nobody else adds to the log while it is written.
  return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

std::string ErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text = length ? Utf8(std::wstring_view(buffer, length)) : "system error " + std::to_string(code);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// value in width decimal digits, zeros in front (printf would link the runtime's whole formatter
// into the setup).
std::string Digits(unsigned value, int width) {
  std::string text(static_cast<size_t>(width), '0');
  for (int i = width - 1; i >= 0 && value; --i, value /= 10) text[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
  return text;
}

std::string Today() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return Digits(now.wYear, 4) + "-" + Digits(now.wMonth, 2) + "-" + Digits(now.wDay, 2);
}

bool Windows64() {
#ifdef _WIN64
  return true;
#else
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

}  // namespace

std::string WindowsDescription() {
  // The version the system reports to a program that declares no newer one is not the real
  // one: ntdll's own call tells the truth.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const FARPROC proc = ntdll ? GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
  const std::string bits = Windows64() ? ", 64-bit" : ", 32-bit";
  if (!proc || reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void (*)()>(proc))(&version) != 0)
    return "unknown version" + bits;
  return std::to_string(version.dwMajorVersion) + "." + std::to_string(version.dwMinorVersion) + " build " +
         std::to_string(version.dwBuildNumber) + bits;
}

std::unique_ptr<TRunLogFile> TRunLogFile::Open(const std::string& name, std::string_view kind, std::string& error) {
  if (!name.empty()) {
    const std::wstring path = Wide(name);
    // DeleteFile takes a link itself, never its target; CREATE_NEW then makes sure that nothing
    // put there since is opened.
    DeleteFileW(path.c_str());
    const HANDLE file = CreateNew(path);
    if (file == INVALID_HANDLE_VALUE) {
      error = "Cannot write the log " + name + ": " + ErrorText(GetLastError());
      return nullptr;
    }
    return std::unique_ptr<TRunLogFile>(new TRunLogFile(file, name));
  }
  wchar_t temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (!length || length > MAX_PATH) {
    error = "Cannot write the log: the temporary folder is unknown.";
    return nullptr;
  }
  const std::string folder = Utf8(std::wstring_view(temp, length));
  const std::string date = Today();
  DWORD lastError = ERROR_FILE_EXISTS;
  for (int number = 1; number <= kRunLogMaxNumber; ++number) {
    const std::string path = folder + RunLogFileName(kind, date, number);
    const HANDLE file = CreateNew(Wide(path));
    if (file != INVALID_HANDLE_VALUE) return std::unique_ptr<TRunLogFile>(new TRunLogFile(file, path));
    lastError = GetLastError();
    if (lastError != ERROR_FILE_EXISTS && lastError != ERROR_ALREADY_EXISTS) break;
  }
  error = "Cannot write the log in " + folder + ": " + ErrorText(lastError);
  return nullptr;
}

TRunLogFile::~TRunLogFile() { CloseHandle(file_); }

void TRunLogFile::Line(std::string_view text) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  const std::string time = Digits(now.wYear, 4) + "-" + Digits(now.wMonth, 2) + "-" + Digits(now.wDay, 2) + " " +
                           Digits(now.wHour, 2) + ":" + Digits(now.wMinute, 2) + ":" + Digits(now.wSecond, 2) + "." +
                           Digits(now.wMilliseconds, 3);
  const std::string line = RunLogLine(time, text);
  DWORD written = 0;
  // A line that cannot be written is lost; the run goes on.
  WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace wendrix::win
