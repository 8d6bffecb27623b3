/*
 * Answers the destination rule's questions about this machine through Win32 and shell calls,
 * turning wide paths into UTF-8 strings. The folder and file probes run under TNoDiskPrompt, so an
 * empty removable drive fails quietly instead of waiting on a system box. Failed calls come back
 * as an empty string, nullopt, a skipped folder or a Contents answer.
 */
#include "app/destination_machine.h"

#include <windows.h>
#include <shlobj.h>

#include "app/core/install_registry_names.h"
#include "win32/wide_text.h"

namespace wendrix {

namespace {

constexpr char kAppData[] = "AppData";

// Pairs a shell folder id with the name the rule reports for that folder.
struct TFolderId {
  int csidl;
  const char* name;
};

// The shell's folders that must never be a destination themselves.
constexpr TFolderId kSystemFolders[] = {
    {CSIDL_PROGRAM_FILES, "Program Files"},    {CSIDL_PROGRAM_FILESX86, "Program Files (x86)"},
    {CSIDL_PROGRAM_FILES_COMMON, "Common Files"}, {CSIDL_PROFILE, "user profile"},
    {CSIDL_DESKTOPDIRECTORY, "Desktop"},       {CSIDL_PERSONAL, "Documents"},
    {CSIDL_APPDATA, kAppData},                {CSIDL_LOCAL_APPDATA, "local AppData"},
    {CSIDL_COMMON_APPDATA, "ProgramData"},     {CSIDL_COMMON_DESKTOPDIRECTORY, "public Desktop"},
    {CSIDL_COMMON_DOCUMENTS, "public Documents"},
};

// A drive without a medium must not bring up the system's "insert a disk" box.
class TNoDiskPrompt {
 public:
  // Turns off the critical-error box for the object's lifetime and puts the earlier mode back on
  // destruction, so every return path restores it.
  TNoDiskPrompt() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~TNoDiskPrompt() { SetErrorMode(previous_); }
  TNoDiskPrompt(const TNoDiskPrompt&) = delete;
  TNoDiskPrompt& operator=(const TNoDiskPrompt&) = delete;

 private:
  UINT previous_;
};

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('\\');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string TWindowsDestinationMachine::WindowsDirectory() const {
  wchar_t path[MAX_PATH] = {};
  const UINT length = GetWindowsDirectoryW(path, MAX_PATH);
  // GetWindowsDirectoryW returns 0 on failure, and the size it needs when the buffer is too small;
  // both cases give an empty string.
  return length < MAX_PATH ? win::Utf8(std::wstring_view(path, length)) : std::string();
}

std::vector<TSystemFolder> TWindowsDestinationMachine::SystemFolders() const {
  std::vector<TSystemFolder> folders;
  for (const TFolderId& id : kSystemFolders) {
    wchar_t path[MAX_PATH] = {};
    // A folder the shell cannot resolve is left out of the list.
    if (SUCCEEDED(SHGetFolderPathW(nullptr, id.csidl, nullptr, SHGFP_TYPE_CURRENT, path)))
      folders.push_back({win::Utf8(std::wstring_view(path, wcslen(path))), id.name});
  }
  // A 32-bit program is shown the x86 folder as Program Files; the 64-bit one has this name.
  wchar_t native[MAX_PATH] = {};
  const DWORD length = GetEnvironmentVariableW(L"ProgramW6432", native, MAX_PATH);
  // A length of zero means the variable is unset; MAX_PATH or more means it did not fit.
  if (length > 0 && length < MAX_PATH) folders.push_back({win::Utf8(std::wstring_view(native, length)), "Program Files"});
  // The AppData folder above the roaming and the local one.
  for (size_t i = 0, count = folders.size(); i < count; ++i)
    if (folders[i].name == kAppData) folders.push_back({Parent(folders[i].path), kAppData});
  return folders;
}

std::string TWindowsDestinationMachine::CurrentDirectory() const {
  wchar_t path[MAX_PATH] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, path);
  // GetCurrentDirectoryW returns 0 on failure, and the size it needs when the buffer is too small;
  // both cases give an empty string.
  return length < MAX_PATH ? win::Utf8(std::wstring_view(path, length)) : std::string();
}

TFolderContents TWindowsDestinationMachine::Contents(const std::string& folder) const {
  TNoDiskPrompt noPrompt;
  const std::wstring wide = win::Wide(folder);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // A path that does not exist and a path that names a file both count as Missing.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return TFolderContents::Missing;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((wide + L"\\*").c_str(), &found);
  // A folder that cannot be listed may hold anything: the user is asked.
  if (find == INVALID_HANDLE_VALUE) return TFolderContents::NotEmpty;
  TFolderContents contents = TFolderContents::Empty;
  // Ends at the first entry other than . and .., so a large folder is not read to its end, or when
  // FindNextFileW runs out.
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") contents = TFolderContents::NotEmpty;
  } while (contents == TFolderContents::Empty && FindNextFileW(find, &found));
  FindClose(find);
  return contents;
}

std::optional<std::string> TWindowsDestinationMachine::ReadFileStart(const std::string& path, size_t maxBytes) const {
  TNoDiskPrompt noPrompt;
  // Sharing write access lets a file that another program holds open for writing still be read.
  HANDLE file = CreateFileW(win::Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string head(maxBytes, '\0');
  DWORD read = 0;
  const BOOL ok = ReadFile(file, head.data(), static_cast<DWORD>(maxBytes), &read, nullptr);
  CloseHandle(file);
  if (!ok) return std::nullopt;
  // A file shorter than maxBytes gives only the bytes that were read.
  head.resize(read);
  return head;
}

std::optional<std::string> TWindowsDestinationMachine::UninstallString(const std::string& productId) const {
  wchar_t value[2 * MAX_PATH] = {};
  // RegGetValueW takes and returns this size in bytes, not characters.
  DWORD size = sizeof value;
  // A per-user install is looked up in the current user's hive; any other scope in the local
  // machine's.
  const HKEY hive = scope_ == TInstallScope::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
  // Only plain string values are accepted. A missing key or value, another value type or a value
  // longer than the buffer all give nullopt.
  if (RegGetValueW(hive, win::Wide(kUninstallKey + productId).c_str(), L"UninstallString", RRF_RT_REG_SZ,
                   nullptr, value, &size) != ERROR_SUCCESS)
    return std::nullopt;
  return win::Utf8(std::wstring_view(value, wcslen(value)));
}

}  // namespace wendrix
