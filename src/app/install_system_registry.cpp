// The Windows system's side of the product's own sections: typed registry values, whole keys,
// the shell's folders for the constants, the product's shortcuts with every field, and the
// notices that file types and the environment changed.
#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <cwchar>

#include "app/install_system.h"
#include "app/registry_key.h"
#include "compress/exceptions.h"
#include "compress/io/file_system.h"
#include "shell/core/link_folder.h"
#include "shell/link.h"
#include "win32/wide_text.h"

namespace wendrix {

namespace {

// How long a program that does not answer may hold up the environment notice.
constexpr UINT kSettingChangeTimeoutMs = 2000;

// These three types are UTF-16 in the registry and UTF-8 in TTypedValue::Data; every other type
// passes through as raw bytes.
bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The value's bytes as the registry stores them: strings in UTF-16 with their terminators.
std::string StoredBytes(const TTypedValue& value) {
  // One terminator ends a string and a multi-string gets a second that ends the list: "a\0b"
  // becomes a,0,b,0,0, ten bytes, and REG_SZ "ab" becomes a,b,0, six bytes.
  if (!IsStringType(value.Type)) return value.Data;
  std::wstring wide = win::Wide(value.Data);
  wide.push_back(L'\0');
  if (value.Type == REG_MULTI_SZ) wide.push_back(L'\0');
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

// An empty string when the shell gives no such folder; MAX_PATH is the buffer size
// SHGetFolderPathW requires.
std::string Folder(int csidl) {
  wchar_t path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
  return win::Utf8(path);
}

}  // namespace

std::optional<TTypedValue> TWindowsInstallSystem::ReadTypedValue(TRegistryRoot root, const std::string& key,
                                                                  const std::string& name) {
  const std::optional<TRegistryValue> raw = ReadRegistryValue(root, key, name);
  if (!raw) return std::nullopt;
  if (!IsStringType(raw->Type)) return TTypedValue{raw->Type, raw->Data};
  // The byte count divided by the character size; an odd last byte is dropped.
  std::wstring wide(raw->Data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), raw->Data.data(), wide.size() * sizeof(wchar_t));
  // Only trailing terminators go, so "a\0b\0\0" reads as "a\0b", which StoredBytes turns back into
  // the same bytes; the separating nulls stay.
  if (raw->Type == REG_MULTI_SZ) {
    while (!wide.empty() && wide.back() == L'\0') wide.pop_back();
  } else {
    // A single string ends at its first null, and wcsnlen stays inside the data when no terminator
    // was stored.
    wide.resize(wcsnlen(wide.c_str(), wide.size()));
  }
  return TTypedValue{raw->Type, win::Utf8(wide)};
}

void TWindowsInstallSystem::WriteTypedValue(TRegistryRoot root, const std::string& key, const std::string& name,
                                            const TTypedValue& value) {
  TOpenKey open;
  LONG result = RegCreateKeyExW(RootKey(root), win::Wide(key).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, open.Out(),
                                nullptr);
  // Any failure to create the key or to set the value throws with the value's name.
  const std::string bytes = StoredBytes(value);
  if (result == ERROR_SUCCESS)
    result = RegSetValueExW(open.Get(), win::Wide(name).c_str(), 0, value.Type,
                            reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
  if (result != ERROR_SUCCESS) throw Exception("Failed to set data for '" + name + "': " + SystemText(result));
}

bool TWindowsInstallSystem::CreateRegistryKey(TRegistryRoot root, const std::string& key) {
  TOpenKey open;
  // An existing key counts as created.
  return RegCreateKeyExW(RootKey(root), win::Wide(key).c_str(), 0, nullptr, 0, KEY_QUERY_VALUE, nullptr, open.Out(),
                         nullptr) == ERROR_SUCCESS;
}

std::vector<std::string> TWindowsInstallSystem::RegistrySubkeys(TRegistryRoot root, const std::string& key) {
  std::vector<std::string> names;
  TOpenKey open;
  if (RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, KEY_ENUMERATE_SUB_KEYS, open.Out()) != ERROR_SUCCESS)
    return names;
  wchar_t name[256];  // a key's name has at most 255 characters
  for (DWORD index = 0;; ++index) {
    // length is reset each pass because RegEnumKeyExW overwrites it with the name's length; the
    // loop ends at the first error, normally when the index passes the last subkey.
    DWORD length = 256;
    if (RegEnumKeyExW(open.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(win::Utf8(std::wstring_view(name, length)));
  }
  return names;
}

std::vector<std::string> TWindowsInstallSystem::RegistryValueNames(TRegistryRoot root, const std::string& key) {
  std::vector<std::string> names;
  TOpenKey open;
  if (RegOpenKeyExW(RootKey(root), win::Wide(key).c_str(), 0, KEY_QUERY_VALUE, open.Out()) != ERROR_SUCCESS)
    return names;
  DWORD longest = 0;
  if (RegQueryInfoKeyW(open.Get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &longest, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  // The longest name length excludes the terminator, hence one more character.
  std::wstring name(longest + 1, L'\0');
  for (DWORD index = 0;; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    if (RegEnumValueW(open.Get(), index, name.data(), &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    names.push_back(win::Utf8(std::wstring_view(name.data(), length)));
  }
  return names;
}

void TWindowsInstallSystem::DeleteRegistryTree(TRegistryRoot root, const std::string& key) {
  // A missing key is not an error here nor in the RegDeleteKeyW below; any other failure throws
  // with the key's name.
  const LONG result = RegDeleteTreeW(RootKey(root), win::Wide(key).c_str());
  if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
    throw Exception("Failed to delete key '" + key + "': " + SystemText(result));
  }
  // RegDeleteTree empties the key; the key itself goes with RegDeleteKey.
  const LONG deleted = RegDeleteKeyW(RootKey(root), win::Wide(key).c_str());
  if (deleted != ERROR_SUCCESS && deleted != ERROR_FILE_NOT_FOUND)
    throw Exception("Failed to delete key '" + key + "': " + SystemText(deleted));
}

TConstantFolders TWindowsInstallSystem::MachineFolders(TInstallScope scope) {
  // User and common folders are filled whatever the scope; each the shell cannot give stays empty.
  TConstantFolders f;
  f.userdesktop = Folder(CSIDL_DESKTOPDIRECTORY);
  f.commondesktop = Folder(CSIDL_COMMON_DESKTOPDIRECTORY);
  f.userprograms = Folder(CSIDL_PROGRAMS);
  f.commonprograms = Folder(CSIDL_COMMON_PROGRAMS);
  f.userappdata = Folder(CSIDL_APPDATA);
  f.localappdata = Folder(CSIDL_LOCAL_APPDATA);
  f.commonappdata = Folder(CSIDL_COMMON_APPDATA);
  f.userdocs = Folder(CSIDL_PERSONAL);
  f.sys = Folder(CSIDL_SYSTEM);
  f.win = Folder(CSIDL_WINDOWS);
  f.pf = Folder(CSIDL_PROGRAM_FILES);
  f.sendto = Folder(CSIDL_SENDTO);
  f.scope = scope;
  return f;
}

void TWindowsInstallSystem::NotifyAssociationsChanged() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

void TWindowsInstallSystem::BroadcastEnvironmentChange() {
  DWORD_PTR answer = 0;
  // SMTO_ABORTIFHUNG does not wait on windows that have stopped answering; the answer and the
  // result are not used.
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"), SMTO_ABORTIFHUNG,
                      kSettingChangeTimeoutMs, &answer);
}

// A shortcut of the product's [Icons], at its full path; a failure is the installation's.
std::string CreateSectionShortcut(const TShortcut& shortcut) {
  TLinkData data;
  data.Path = shortcut.FileName;
  data.Options = LinkOptionBit(ldoUseWorkDir);
  // Without a given working directory, the folder LinkWorkDir derives from the target is used.
  data.WorkDir = shortcut.WorkingDir.empty() ? LinkWorkDir(shortcut.FileName) : shortcut.WorkingDir;
  // The target's folder as a folder is written, without a backslash after it (a drive's root keeps it).
  if (data.WorkDir.size() > 3 && data.WorkDir.back() == '\\') data.WorkDir.pop_back();
  // Each optional field sets its option bit only when given, so an empty description, argument
  // list or icon file stays out of the link.
  if (!shortcut.Description.empty()) {
    data.Options |= LinkOptionBit(ldoUseDesc);
    data.Description = shortcut.Description;
  }
  if (!shortcut.Arguments.empty()) {
    data.Options |= LinkOptionBit(ldoUseArgs);
    data.Arguments = shortcut.Arguments;
  }
  if (!shortcut.IconFile.empty()) {
    data.Options |= LinkOptionBit(ldoUseIcon);
    data.IconPath = shortcut.IconFile;
    data.IconIndex = shortcut.IconIndex;
  }
  const HRESULT result = TLink::WriteShellLink(shortcut.Path, data);
  if (FAILED(result)) {
    // The HRESULT is stored as the last error so that LastSystemError can describe it in the
    // message.
    SetLastError(static_cast<DWORD>(result));
    throw Exception("Could not create the shortcut " + shortcut.Path + ": " + LastSystemError());
  }
  return shortcut.Path;
}

}  // namespace wendrix
