#include "app/install_system.h"

#include <windows.h>

#include "compress/exceptions.h"
#include "compress/file_system.h"
#include "shell/link.h"
#include "win32/registry.h"
#include "win32/wide_text.h"

namespace wendrix {

namespace {

// The archive resource's name; resource names match without regard to case.
constexpr const char* kArchiveResource = "data";

HKEY RootKey(TRegistryRoot root) {
  if (root == TRegistryRoot::CurrentUser) return HKEY_CURRENT_USER;
  return root == TRegistryRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
}

// An open registry key, closed at the end of the scope.
class TOpenKey {
 public:
  TOpenKey() = default;
  TOpenKey(const TOpenKey&) = delete;
  TOpenKey& operator=(const TOpenKey&) = delete;
  ~TOpenKey() {
    if (key_) RegCloseKey(key_);
  }
  HKEY* Out() { return &key_; }
  HKEY Get() const { return key_; }

 private:
  HKEY key_ = nullptr;
};

std::string SystemText(LONG code) {
  SetLastError(static_cast<DWORD>(code));
  return LastSystemError();
}

std::string TextOf(const wchar_t* buffer, int length) {
  return length > 0 ? win::Utf8(std::wstring_view(buffer, static_cast<size_t>(length - 1))) : std::string();
}

}  // namespace

std::unique_ptr<TStream> TWindowsInstallSystem::OpenArchive(TArchiver& archiver) {
  return archiver.OpenArchiveResource(kArchiveResource, "");
}

bool TWindowsInstallSystem::FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void TWindowsInstallSystem::MoveFileReplacing(const std::string& from, const std::string& to) {
  MoveFileExW(win::Wide(from).c_str(), win::Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING);
}

void TWindowsInstallSystem::DeleteExistingFile(const std::string& path) { DeleteFileW(win::Wide(path).c_str()); }

std::string TWindowsInstallSystem::DateTimeText() {
  wchar_t date[128] = {};
  wchar_t time[128] = {};
  const int dateLength = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128);
  const int timeLength = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, 128);
  return TextOf(date, dateLength) + " " + TextOf(time, timeLength);
}

std::string TWindowsInstallSystem::DateStamp() {
  wchar_t date[16] = {};
  const int length = GetDateFormatW(LOCALE_INVARIANT, 0, nullptr, L"yyyyMMdd", date, 16);
  return TextOf(date, length);
}

bool TWindowsInstallSystem::RegistryKeyExists(TRegistryRoot root, const std::string& key) {
  TOpenKey open;
  return RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, KEY_READ, open.Out()) == ERROR_SUCCESS;
}

std::optional<std::string> TWindowsInstallSystem::ReadRegistryString(TRegistryRoot root, const std::string& key,
                                                                      const std::string& name) {
  return win::ReadRegistryString(RootKey(root), key, name);
}

void TWindowsInstallSystem::WriteRegistryString(TRegistryRoot root, const std::string& key, const std::string& name,
                                                const std::string& value, bool createKey) {
  TOpenKey open;
  const std::wstring wideKey = win::Wide(key);
  LONG result = createKey ? RegCreateKeyExW(RootKey(root), wideKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                            open.Out(), nullptr)
                          : RegOpenKeyExW(RootKey(root), wideKey.c_str(), 0, KEY_SET_VALUE, open.Out());
  const std::wstring wideValue = win::Wide(value);
  if (result == ERROR_SUCCESS)
    result = RegSetValueExW(open.Get(), win::Wide(name).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(wideValue.c_str()),
                            static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t)));
  if (result != ERROR_SUCCESS) throw Exception("Failed to set data for '" + name + "': " + SystemText(result));
}

void TWindowsInstallSystem::WriteRegistryDword(TRegistryRoot root, const std::string& key, const std::string& name,
                                               uint32_t value) {
  TOpenKey open;
  LONG result = RegCreateKeyExW(RootKey(root), win::Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                open.Out(), nullptr);
  const DWORD data = value;
  if (result == ERROR_SUCCESS)
    result = RegSetValueExW(open.Get(), win::Wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                            sizeof(data));
  if (result != ERROR_SUCCESS) throw Exception("Failed to set data for '" + name + "': " + SystemText(result));
}

std::string TWindowsInstallSystem::CreateShortcut(const TShortcut& shortcut) {
  TLink link;
  link.Options = LinkOptionBit(ldoUseDesc) | LinkOptionBit(ldoUseIcon) | LinkOptionBit(ldoUseWorkDir);
  link.LinkFolder = shortcut.LinkFolder;
  link.Description = shortcut.Description;
  link.FileName = shortcut.FileName;
  link.Arguments = shortcut.Arguments;
  return link.CreateLink();
}

}  // namespace wendrix
