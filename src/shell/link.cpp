#include "shell/link.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "shell/core/directories.h"
#include "shell/core/link_folder.h"
#include "win32/registry.h"
#include "win32/wide_text.h"

namespace wendrix {

namespace {

constexpr int kMaxLinkPath = MAX_PATH;  // characters, the terminator included

// The shell link's class and interfaces, defined here instead of linking the import library of
// every GUID in the SDK (its one object adds some 46 KB of constants to the setup).
constexpr GUID kShellLinkClass = {0x00021401, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kShellLinkWInterface = {0x000214F9, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kPersistFileInterface = {0x0000010B, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Releases a COM interface at the end of the scope.
template <class Interface>
class TComPtr {
 public:
  TComPtr() = default;
  TComPtr(const TComPtr&) = delete;
  TComPtr& operator=(const TComPtr&) = delete;
  ~TComPtr() {
    if (p_) p_->Release();
  }
  Interface* operator->() const { return p_; }
  Interface* Get() const { return p_; }
  void** Out() { return reinterpret_cast<void**>(&p_); }

 private:
  Interface* p_ = nullptr;
};

std::optional<std::string> ShellFolderValue(const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, win::Wide(kShellFoldersKey + 1).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  RegCloseKey(key);
  return win::ReadRegistryString(HKEY_CURRENT_USER, kShellFoldersKey, name).value_or("");
}

}  // namespace

std::string TLink::GetShellFolder(const std::string& name) { return ShellFolderPath(name, ShellFolderValue); }

std::string TLink::LinkPath() const {
  return LinkFolderDirectory(LinkFolder, ShellFolderValue) + Description + ".lnk";
}

std::string TLink::CreateLink() {
  TLinkData data;
  const std::string folder = LinkFolderDirectory(LinkFolder, ShellFolderValue);
  data.Path = FileName;
  data.Description = Description;
  data.Options = Options;
  if (!Arguments.empty()) {
    data.Arguments = Arguments;
    data.Options |= LinkOptionBit(ldoUseArgs);
  } else {
    data.Options &= static_cast<TLinkDataOptions>(~LinkOptionBit(ldoUseArgs));
  }
  data.WorkDir = LinkWorkDir(FileName);
  // A folder that cannot be made shows as a shortcut that was not saved: no error of its own.
  if (!MachineDirectories().DirectoryExists(folder)) ForceDirectories(folder, MachineDirectories());
  const std::string linkPath = folder + Description + ".lnk";
  WriteShellLink(linkPath, data);
  return linkPath;
}

HRESULT TLink::WriteShellLink(const std::string& linkPath, const TLinkData& data) {
  TComPtr<IShellLinkW> link;
  HRESULT result = CoCreateInstance(kShellLinkClass, nullptr, CLSCTX_INPROC_SERVER, kShellLinkWInterface, link.Out());
  if (FAILED(result)) return result;
  TComPtr<IPersistFile> file;
  result = link->QueryInterface(kPersistFileInterface, file.Out());
  if (FAILED(result)) return result;
  result = link->SetPath(win::Wide(data.Path).c_str());
  if (FAILED(result)) return result;

  auto has = [&](TLinkDataOption option) { return (data.Options & LinkOptionBit(option)) != 0; };
  if (has(ldoUseDesc)) link->SetDescription(win::Wide(data.Description).c_str());
  if (has(ldoUseArgs)) link->SetArguments(win::Wide(data.Arguments).c_str());
  if (has(ldoUseIcon)) link->SetIconLocation(win::Wide(data.IconPath).c_str(), data.IconIndex);
  if (has(ldoUseWorkDir)) link->SetWorkingDirectory(win::Wide(data.WorkDir).c_str());
  if (has(ldoUseHotKey)) link->SetHotkey(data.HotKey);
  if (has(ldoUseShowCmd)) link->SetShowCmd(data.ShowCmd);

  // A name that does not fit fails here instead of saving under a shortened name.
  const std::wstring widePath = win::Wide(linkPath);
  if (widePath.size() >= kMaxLinkPath) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  return file->Save(widePath.c_str(), TRUE);
}

}  // namespace wendrix
