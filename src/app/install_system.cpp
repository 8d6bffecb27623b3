/*
 * Carries out the installation's file, folder, disk, resource, date, registry and shortcut
 * requests on Windows. Each path, key and value name arrives as UTF-8 and becomes UTF-16 through
 * win::Wide at the call, and text read back goes through win::Utf8. Registry methods map
 * TRegistryRoot to a hive with RootKey and hold the opened key in a TOpenKey. Most failures come
 * back as false or an empty optional; the string and DWORD writers throw Exception with the
 * system's error text instead.
 */
#include "app/install_system.h"
#include "app/registry_key.h"

#include <windows.h>

#include "app/payload_source.h"
#include "compress/exceptions.h"
#include "compress/io/file_system.h"
#include "shell/link.h"
#include "win32/registry.h"
#include "win32/wide_text.h"

namespace wendrix {

namespace {

// The format functions return the character count including the terminator, or 0 on failure: 9
// gives 8 characters, and 0 gives an empty string.
std::string TextOf(const wchar_t* buffer, int length) {
  return length > 0 ? win::Utf8(std::wstring_view(buffer, static_cast<size_t>(length - 1))) : std::string();
}

}  // namespace

std::unique_ptr<TStream> TWindowsInstallSystem::OpenArchive(TArchiver& archiver) {
  return OpenSetupPayload(archiver);
}

bool TWindowsInstallSystem::FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
  // A folder of that name is not a file; any error, such as a missing path, also gives false.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool TWindowsInstallSystem::MoveFileReplacing(const std::string& from, const std::string& to) {
  return MoveFileExW(win::Wide(from).c_str(), win::Wide(to).c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

void TWindowsInstallSystem::DeleteExistingFile(const std::string& path) {
  const std::wstring wide = win::Wide(path);
  // A read-only file (as an archive may have written it) is deleted all the same.
  SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(wide.c_str());
}

// A running program can be renamed but not replaced: asking for write access with no sharing
// fails exactly while another program holds the file.
bool TWindowsInstallSystem::FileInUse(const std::string& path) {
  // Share mode 0 asks for exclusive use. A missing file or a denied access also fails here but
  // gives false, since only the sharing and lock errors count as in use.
  HANDLE file = CreateFileW(win::Wide(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    CloseHandle(file);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

// The system's list of moves at the next start, which only an administrator may add to.
bool TWindowsInstallSystem::ReplaceFileAtRestart(const std::string& from, const std::string& to) {
  // Only schedules the move; false when the system does not record it.
  return MoveFileExW(win::Wide(from).c_str(), win::Wide(to).c_str(),
                     MOVEFILE_DELAY_UNTIL_REBOOT | MOVEFILE_REPLACE_EXISTING) != 0;
}

bool TWindowsInstallSystem::FolderExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool TWindowsInstallSystem::CreateFolder(const std::string& path) {
  return CreateDirectoryW(win::Wide(path).c_str(), nullptr) != 0;
}

// The result is whether the path is gone afterwards, so a folder that still holds entries gives
// false and a path that never existed gives true.
bool TWindowsInstallSystem::RemoveEmptyFolder(const std::string& path) {
  RemoveDirectoryW(win::Wide(path).c_str());
  return GetFileAttributesW(win::Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::optional<uint64_t> TWindowsInstallSystem::FreeSpace(const std::string& folder) {
  std::string existing = folder;
  while (!existing.empty() && !FolderExists(existing)) {
    const size_t slash = existing.find_last_of('\\');
    if (slash == std::string::npos) return std::nullopt;
    existing.resize(slash);
  }
  ULARGE_INTEGER free{};
  if (existing.empty() || !GetDiskFreeSpaceExW(win::Wide(existing + "\\").c_str(), &free, nullptr, nullptr))
    return std::nullopt;
  return free.QuadPart;
}

// The builder stores the hash as the resource WPAK HASH: 64 hex digits.
std::optional<std::string> TWindowsInstallSystem::StoredPayloadHash() {
  // Any step failing gives nothing; the text is taken by the resource's size, so no terminator is
  // needed.
  HRSRC info = FindResourceW(nullptr, L"HASH", L"WPAK");
  HGLOBAL loaded = info ? LoadResource(nullptr, info) : nullptr;
  const char* data = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (!data) return std::nullopt;
  return std::string(data, SizeofResource(nullptr, info));
}

std::string TWindowsInstallSystem::DateTimeText() {
  wchar_t date[128] = {};
  wchar_t time[128] = {};
  // A part that fails to format is left empty, leaving only the space and the other part.
  const int dateLength = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, 128);
  const int timeLength = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, 128);
  return TextOf(date, dateLength) + " " + TextOf(time, timeLength);
}

std::string TWindowsInstallSystem::DateStamp() {
  wchar_t date[16] = {};
  // The invariant locale with this picture gives eight digits, year first, whatever the user's
  // settings; 16 characters hold them and the terminator.
  const int length = GetDateFormatW(LOCALE_INVARIANT, 0, nullptr, L"yyyyMMdd", date, 16);
  return TextOf(date, length);
}

bool TWindowsInstallSystem::RegistryKeyExists(TRegistryRoot root, const std::string& key) {
  TOpenKey open;
  // KEY_READ is asked for, so a key that exists but may not be read reports false.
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
  // createKey chooses between making the key and requiring it to exist; with false, a missing key
  // throws.
  LONG result = createKey ? RegCreateKeyExW(RootKey(root), wideKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                            open.Out(), nullptr)
                          : RegOpenKeyExW(RootKey(root), wideKey.c_str(), 0, KEY_SET_VALUE, open.Out());
  const std::wstring wideValue = win::Wide(value);
  // The byte count includes the terminator: "abc" is 4 wide characters, 8 bytes.
  if (result == ERROR_SUCCESS)
    result = RegSetValueExW(open.Get(), win::Wide(name).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(wideValue.c_str()),
                            static_cast<DWORD>((wideValue.size() + 1) * sizeof(wchar_t)));
  if (result != ERROR_SUCCESS) throw Exception("Failed to set data for '" + name + "': " + SystemText(result));
}

std::optional<TRegistryValue> TWindowsInstallSystem::ReadRegistryValue(TRegistryRoot root, const std::string& key,
                                                                        const std::string& name) {
  TOpenKey open;
  if (RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, KEY_QUERY_VALUE, open.Out()) != ERROR_SUCCESS)
    return std::nullopt;
  const std::wstring wideName = win::Wide(name);
  DWORD type = 0;
  DWORD size = 0;
  // The first call asks only for the size; the second fills a buffer of that size and rewrites
  // size with the bytes it wrote, to which the data is trimmed. A value that grew between the
  // calls fails the second call and gives nothing.
  if (RegQueryValueExW(open.Get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  TRegistryValue value{type, std::string(size, '\0')};
  if (RegQueryValueExW(open.Get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value.Data.data()),
                       &size) != ERROR_SUCCESS)
    return std::nullopt;
  value.Data.resize(size);
  return value;
}

bool TWindowsInstallSystem::RestoreRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name,
                                                 const TRegistryValue& value) {
  TOpenKey open;
  // Only an existing key is opened, so a deleted key makes the restore fail; type and bytes go
  // back as ReadRegistryValue read them.
  if (RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, KEY_SET_VALUE, open.Out()) != ERROR_SUCCESS) return false;
  return RegSetValueExW(open.Get(), win::Wide(name).c_str(), 0, value.Type,
                        reinterpret_cast<const BYTE*>(value.Data.data()), static_cast<DWORD>(value.Data.size())) ==
         ERROR_SUCCESS;
}

bool TWindowsInstallSystem::DeleteRegistryValue(TRegistryRoot root, const std::string& key, const std::string& name) {
  TOpenKey open;
  const LONG opened = RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, KEY_SET_VALUE, open.Out());
  // A missing key or value counts as done, so deleting twice succeeds.
  if (opened == ERROR_FILE_NOT_FOUND) return true;
  if (opened != ERROR_SUCCESS) return false;
  const LONG result = RegDeleteValueW(open.Get(), win::Wide(name).c_str());
  return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

bool TWindowsInstallSystem::DeleteEmptyRegistryKey(TRegistryRoot root, const std::string& key) {
  {
    TOpenKey open;
    const LONG opened = RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, KEY_QUERY_VALUE, open.Out());
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    DWORD subkeys = 0;
    DWORD values = 0;
    // A key with any subkey or value, or one that cannot be opened or queried, is kept and gives
    // false.
    if (opened != ERROR_SUCCESS || RegQueryInfoKeyW(open.Get(), nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr,
                                                    &values, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS ||
        subkeys != 0 || values != 0)
      return false;
  }
  return RegDeleteKeyW(RootKey(root), win::Wide(key).c_str()) == ERROR_SUCCESS;
}

std::string TWindowsInstallSystem::ShortcutPath(const TShortcut& shortcut) {
  // Without a full path, the same folder and description that CreateShortcut hands TLink give the
  // path, so both name the same file.
  if (!shortcut.Path.empty()) return shortcut.Path;
  TLink link;
  link.LinkFolder = shortcut.LinkFolder;
  link.Description = shortcut.Description;
  return link.LinkPath();
}

void TWindowsInstallSystem::WriteRegistryDword(TRegistryRoot root, const std::string& key, const std::string& name,
                                               uint32_t value) {
  TOpenKey open;
  // The key is created when missing, unlike WriteRegistryString with createKey false.
  LONG result = RegCreateKeyExW(RootKey(root), win::Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                open.Out(), nullptr);
  const DWORD data = value;
  if (result == ERROR_SUCCESS)
    result = RegSetValueExW(open.Get(), win::Wide(name).c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data),
                            sizeof(data));
  if (result != ERROR_SUCCESS) throw Exception("Failed to set data for '" + name + "': " + SystemText(result));
}

std::string TWindowsInstallSystem::CreateShortcut(const TShortcut& shortcut) {
  // A full path sends every field through CreateSectionShortcut; otherwise TLink places the link
  // by folder and description.
  if (!shortcut.Path.empty()) return CreateSectionShortcut(shortcut);
  TLink link;
  link.Options = LinkOptionBit(ldoUseDesc) | LinkOptionBit(ldoUseIcon) | LinkOptionBit(ldoUseWorkDir);
  link.LinkFolder = shortcut.LinkFolder;
  link.Description = shortcut.Description;
  link.FileName = shortcut.FileName;
  link.Arguments = shortcut.Arguments;
  return link.CreateLink();
}

}  // namespace wendrix
