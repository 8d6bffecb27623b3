#include "unwend/windows_system.h"

#include "unwend/no_follow_files_win32.h"
#include "win32/handles.h"
#include "win32/registry.h"
#include "win32/wide_text.h"

namespace wendrix::unwend {

namespace {

HKEY RootKey(TRegRoot root) {
  if (root == TRegRoot::CurrentUser) return HKEY_CURRENT_USER;
  return root == TRegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CLASSES_ROOT;
}

DWORD Attributes(const std::string& path) { return GetFileAttributesW(win::Wide(path).c_str()); }

}  // namespace

std::string SystemErrorText(DWORD error) {
  wchar_t buffer[512] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                                512, nullptr);
  std::string text = win::Utf8(std::wstring_view(buffer, length));
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.pop_back();
  if (text.empty()) text = "system error " + std::to_string(error);
  return text;
}

bool TWindowsSystem::FileExists(const std::string& path) {
  const DWORD attributes = Attributes(path);
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

TWindowsSystem::TWindowsSystem() : files_(std::make_unique<TWin32NoFollowFiles>()) {}
TWindowsSystem::~TWindowsSystem() = default;

void TWindowsSystem::SetPlaces(const TInstallPlaces& places) { confined_ = std::make_unique<TConfinedFiles>(*files_, places); }

std::string TWindowsSystem::RemoveFile(const std::string& path) {
  return confined_ ? confined_->RemoveFile(path) : std::string("no place of the installation is known");
}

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

std::string TWindowsSystem::DeleteKey(TRegRoot root, const std::string& key) {
  const LONG status = RegDeleteKeyW(RootKey(root), win::Wide(key).c_str());
  return status == ERROR_SUCCESS ? std::string() : SystemErrorText(static_cast<DWORD>(status));
}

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

}  // namespace wendrix::unwend
