/*
 * Gives the removal its access to Windows. File and folder removal goes through a TConfinedFiles
 * that SetPlaces builds on the no-follow walker, so before SetPlaces every removal fails with a
 * fixed reason. Existence checks read attributes directly instead. Registry calls map each
 * TRegRoot to a predefined key and report failure as the system's message text, where an empty
 * string means success. SystemShellFolders gathers the folders the setup used, and the Announce
 * methods tell running programs that file types or the environment changed.
 */
#include "unwend/windows_system.h"

#include <shlobj.h>

#include <vector>

#include "unwend/no_follow_files_win32.h"
#include "win32/handles.h"
#include "win32/registry.h"
#include "win32/wide_text.h"

namespace wendrix::unwend {

namespace {

// Any root other than the two named falls to HKEY_CLASSES_ROOT.
HKEY RootKey(TRegRoot root) {
  if (root == TRegRoot::CurrentUser) return HKEY_CURRENT_USER;
  return root == TRegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
}

// Gives INVALID_FILE_ATTRIBUTES when the path cannot be read, which both existence checks take as
// absent.
DWORD Attributes(const std::string& path) { return GetFileAttributesW(win::Wide(path).c_str()); }

// Empty for success, so callers test the result with empty().
std::string ErrorText(LONG status) {
  return status == ERROR_SUCCESS ? std::string() : SystemErrorText(static_cast<DWORD>(status));
}

// An open key, closed on every way out.
class TOpenKey {
 public:
  // key_ is declared before status_, so its null default is set before the open writes the key.
  // The destructor closes the key only when the open succeeded.
  TOpenKey(TRegRoot root, const std::string& key, REGSAM access)
      : status_(RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, access, &key_)) {}
  ~TOpenKey() {
    if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
  }
  TOpenKey(const TOpenKey&) = delete;
  TOpenKey& operator=(const TOpenKey&) = delete;
  LONG Status() const { return status_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LONG status_;
};

// Empty when the shell cannot give the folder.
std::string FolderPath(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return win::Utf8(std::wstring_view(path, wcslen(path)));
}

constexpr char kShellFoldersKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Read from the current user's Shell Folders key, and empty when the value is absent.
std::string ShellFolder(const char* name) {
  return win::ReadRegistryString(HKEY_CURRENT_USER, kShellFoldersKey, name).value_or(std::string());
}

}  // namespace

TShellFolders SystemShellFolders() {
  TShellFolders folders;
  // Where the setup writes its shortcuts, as it reads them.
  folders.desktop = ShellFolder("Desktop");
  folders.sendTo = ShellFolder("SendTo");
  folders.programs = ShellFolder("Programs");
  folders.commonDesktop = FolderPath(CSIDL_COMMON_DESKTOPDIRECTORY);
  folders.commonPrograms = FolderPath(CSIDL_COMMON_PROGRAMS);
  folders.appData = FolderPath(CSIDL_APPDATA);
  folders.localAppData = FolderPath(CSIDL_LOCAL_APPDATA);
  folders.documents = FolderPath(CSIDL_PERSONAL);
  folders.commonAppData = FolderPath(CSIDL_COMMON_APPDATA);
  folders.programFiles = FolderPath(CSIDL_PROGRAM_FILES);
  folders.programFilesX86 = FolderPath(CSIDL_PROGRAM_FILESX86);
  // A 32-bit program is shown the x86 folder as Program Files; the native one has this name.
  wchar_t native[MAX_PATH] = {};
  // Replaces programFiles only when the variable is set and fits; otherwise the shell's answer
  // stays.
  const DWORD length = GetEnvironmentVariableW(L"ProgramW6432", native, MAX_PATH);
  if (length > 0 && length < MAX_PATH) folders.programFiles = win::Utf8(std::wstring_view(native, length));
  folders.windows = FolderPath(CSIDL_WINDOWS);
  folders.system = FolderPath(CSIDL_SYSTEM);
  return folders;
}

// Trims the trailing line break and spaces that system messages end with. When no message is found
// the length is zero, and the text becomes "system error" with the code in decimal.
std::string SystemErrorText(DWORD error) {
  wchar_t buffer[512] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                                512, nullptr);
  std::string text = win::Utf8(std::wstring_view(buffer, length));
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "system error " + std::to_string(error);
  return text;
}

// False both for a folder and for any path whose attributes cannot be read.
bool TWindowsSystem::FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The walker is made once and lives as long as this object. SetPlaces builds the confined layer on
// it and may replace that layer.
TWindowsSystem::TWindowsSystem() : files_(std::make_unique<TWin32NoFollowFiles>()) {}
TWindowsSystem::~TWindowsSystem() = default;

void TWindowsSystem::SetPlaces(const TInstallPlaces& places) { confined_ = std::make_unique<TConfinedFiles>(*files_, places); }

// Without places nothing is removed, and the fixed reason says why.
std::string TWindowsSystem::RemoveFile(const std::string& path) {
  return confined_ ? confined_->RemoveFile(path) : std::string("no place of the installation is known");
}

// Only inside the installation's places, as any removal; the system's list of the restart's
// deletions takes only an administrator's requests.
bool TWindowsSystem::RemoveFileAtRestart(const std::string& path) {
  // The checks run left to right, so a path is marked only when it lies within the places and
  // LastFailedPlainFile holds for it. A refused marking also gives false.
  return confined_ && confined_->Within(path) && confined_->LastFailedPlainFile(path) &&
         MoveFileExW(win::Wide(path).c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT) != 0;
}

// True only for an existing folder; a file or an unreadable path gives false.
bool TWindowsSystem::FolderExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Only an empty folder goes, which is what keeps a user's files.
bool TWindowsSystem::RemoveEmptyFolder(const std::string& path) { return RemoveFolder(path).empty(); }

std::string TWindowsSystem::RemoveFolder(const std::string& path) {
  return confined_ ? confined_->RemoveFolder(path) : std::string("no place of the installation is known");
}

std::optional<std::string> TWindowsSystem::ReadString(TRegRoot root, const std::string& key, const std::string& name) {
  return win::ReadRegistryString(RootKey(root), key, name);
}

// Opens an existing key only. A missing key gives the system's message and nothing is created.
std::string TWindowsSystem::WriteString(TRegRoot root, const std::string& key, const std::string& name,
                                        const std::string& data) {
  HKEY opened = nullptr;
  LONG status = RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, KEY_SET_VALUE, &opened);
  if (status != ERROR_SUCCESS) return SystemErrorText(static_cast<DWORD>(status));
  const std::wstring value = win::Wide(data);
  status = RegSetValueExW(opened, win::Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
  return status == ERROR_SUCCESS ? std::string() : SystemErrorText(static_cast<DWORD>(status));
}

// RegDeleteKeyW does not remove a key that still has subkeys; that case returns the system's
// reason.
std::string TWindowsSystem::DeleteKey(TRegRoot root, const std::string& key) {
  const LONG status = RegDeleteKeyW(RootKey(root), win::Wide(key).c_str());
  return status == ERROR_SUCCESS ? std::string() : SystemErrorText(static_cast<DWORD>(status));
}

// A key that is already gone counts as deleted. A key that cannot be opened or queried, or that
// holds any subkey or value, stays and gives false.
bool TWindowsSystem::DeleteEmptyKey(TRegRoot root, const std::string& key) {
  const std::wstring wideKey = win::Wide(key);
  HKEY opened = nullptr;
  const LONG status = RegOpenKeyExW(RootKey(root), wideKey.c_str(), 0, KEY_QUERY_VALUE, &opened);
  if (status == ERROR_FILE_NOT_FOUND) return true;
  if (status != ERROR_SUCCESS) return false;
  DWORD subkeys = 0;
  DWORD values = 0;
  const LONG queried = RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values, nullptr,
                                        nullptr, nullptr, nullptr);
  RegCloseKey(opened);
  if (queried != ERROR_SUCCESS || subkeys != 0 || values != 0) return false;
  return RegDeleteKeyW(RootKey(root), wideKey.c_str()) == ERROR_SUCCESS;
}

bool TWindowsSystem::KeyExists(TRegRoot root, const std::string& key) {
  return TOpenKey(root, key, KEY_QUERY_VALUE).Status() == ERROR_SUCCESS;
}

// Looks the value up without reading its data, so a value of any type counts.
bool TWindowsSystem::ValueExists(TRegRoot root, const std::string& key, const std::string& name) {
  const TOpenKey opened(root, key, KEY_QUERY_VALUE);
  return opened.Status() == ERROR_SUCCESS &&
         RegQueryValueExW(opened.Get(), win::Wide(name).c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

// Reads only REG_SZ and REG_EXPAND_SZ. The flag records which one, so WriteText can store the text
// back with the same type.
std::optional<TRegText> TWindowsSystem::ReadText(TRegRoot root, const std::string& key, const std::string& name) {
  const TOpenKey opened(root, key, KEY_QUERY_VALUE);
  if (opened.Status() != ERROR_SUCCESS) return std::nullopt;
  const std::wstring valueName = win::Wide(name);
  // The whole value, however long: asked for its size again while it grows meanwhile.
  std::vector<wchar_t> buffer(256);
  // Eight tries bound the loop when the value keeps growing between the size query and the read;
  // after them the result is nothing.
  for (int attempt = 0; attempt < 8; ++attempt) {
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(buffer.size() * sizeof(wchar_t));
    const LONG status =
        RegQueryValueExW(opened.Get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &size);
    if (status == ERROR_MORE_DATA) {
      // Makes room for the reported size plus two characters, so an odd byte count or a missing
      // terminator still fits. For example, 1001 bytes become 500 plus 2, or 502 characters.
      buffer.assign(size / sizeof(wchar_t) + 2, L'\0');
      continue;
    }
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return std::nullopt;
    // The stored text may or may not end in its terminating zero.
    std::size_t count = size / sizeof(wchar_t);
    while (count > 0 && buffer[count - 1] == L'\0') --count;
    return TRegText{win::Utf8(std::wstring_view(buffer.data(), count)), type == REG_EXPAND_SZ};
  }
  return std::nullopt;
}

// The type follows text.expand, and the size counts the terminating zero.
std::string TWindowsSystem::WriteText(TRegRoot root, const std::string& key, const std::string& name,
                                      const TRegText& text) {
  const TOpenKey opened(root, key, KEY_SET_VALUE);
  if (opened.Status() != ERROR_SUCCESS) return ErrorText(opened.Status());
  const std::wstring value = win::Wide(text.data);
  return ErrorText(RegSetValueExW(opened.Get(), win::Wide(name).c_str(), 0, text.expand ? REG_EXPAND_SZ : REG_SZ,
                                  reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
}

std::string TWindowsSystem::DeleteValue(TRegRoot root, const std::string& key, const std::string& name) {
  const TOpenKey opened(root, key, KEY_SET_VALUE);
  if (opened.Status() != ERROR_SUCCESS) return ErrorText(opened.Status());
  return ErrorText(RegDeleteValueW(opened.Get(), win::Wide(name).c_str()));
}

// Removes the key together with all its subkeys and values.
std::string TWindowsSystem::DeleteTree(TRegRoot root, const std::string& key) {
  return ErrorText(RegDeleteTreeW(RootKey(root), win::Wide(key).c_str()));
}

// Tells the shell that file associations changed, so views pick up the removed file types.
void TWindowsSystem::AnnounceFileTypes() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

void TWindowsSystem::AnnounceEnvironment() {
  // A program that does not answer within the short wait is passed by, not waited for.
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG,
                      2000, nullptr);
}

}  // namespace wendrix::unwend
