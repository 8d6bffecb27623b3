/*
 * Deals with the running uninstaller's own file. MoveOutOfDestination, called before the removal,
 * renames the file out of the destination to a temporary file. It arranges that copy's deletion at
 * the next restart, or for a per-user plan at the user's next logon through a RunOnce value. It
 * returns items that AddSelfRemoval later sorts into the report. ScheduleSelfRemoval handles a
 * program running from the Windows directory, marking it for restart deletion unless an uninstall
 * entry still names it.
 */
#include "unwend/self_removal.h"

#include <windows.h>

#include "unwend/core/log_path.h"
#include "unwend/core/temp_copy_removal.h"
#include "unwend/windows_system.h"
#include "win32/wide_text.h"

namespace wendrix::unwend {
namespace {

// A length of MAX_PATH or more means the path was cut short, so it fails rather than use a
// truncated path.
bool ModulePath(std::wstring& wide, std::string& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  wide.assign(buffer, length);
  path = win::Utf8(wide);
  return true;
}

constexpr wchar_t kRunOnceKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";

// The user's RunOnce entry that deletes the copy at the next logon; empty when written, else why not.
std::string DeleteAtNextLogon(const TRemovalPlan& plan, const std::wstring& copy) {
  wchar_t system[MAX_PATH] = {};
  const UINT systemLength = GetSystemDirectoryW(system, MAX_PATH);
  if (systemLength == 0 || systemLength >= MAX_PATH) return SystemErrorText(GetLastError());
  const std::string path = win::Utf8(copy);
  // The command calls cmd.exe by its full path in the system folder. TempCopyDeleteCommand gives
  // nothing when the copy's path cannot be put on its command line.
  const auto command = TempCopyDeleteCommand(win::Utf8(std::wstring_view(system, systemLength)) + "\\cmd.exe", path);
  if (!command) return "its path cannot be given to the command processor";
  HKEY key = nullptr;
  // Creates the user's RunOnce key when it is absent, asking only for the right to set values.
  LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, kRunOnceKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) return SystemErrorText(static_cast<DWORD>(status));
  // The value's name is derived from the product's name and the copy's path.
  const std::wstring name = win::Wide(TempCopyRunOnceName(plan.appName, path));
  const std::wstring data = win::Wide(*command);
  // The size in bytes counts the terminating zero: for example, 40 characters make 82 bytes.
  status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? std::string() : SystemErrorText(static_cast<DWORD>(status));
}

}  // namespace

std::vector<TRemovalItem> MoveOutOfDestination(const TRemovalPlan& plan) {
  std::wstring wideModule;
  std::string module;
  // Does nothing unless the program runs directly from the destination folder. A module path that
  // cannot be read also ends here with nothing.
  if (!ModulePath(wideModule, module) || !SamePath(ParentFolder(module), plan.destination)) return {};
  wchar_t tempFolder[MAX_PATH] = {};
  wchar_t tempFile[MAX_PATH] = {};
  const DWORD tempLength = GetTempPathW(MAX_PATH, tempFolder);
  // GetTempFileNameW with a zero number creates an empty file of a unique name, which the move
  // then replaces.
  if (tempLength > 0 && tempLength < MAX_PATH && GetTempFileNameW(tempFolder, L"unw", 0, tempFile) != 0) {
    if (MoveFileExW(wideModule.c_str(), tempFile, MOVEFILE_REPLACE_EXISTING)) {
      // For the whole machine, the copy joins the restart's deletion list. The program counts as
      // removed from the destination once it has moved.
      if (!plan.perUser) {
        MoveFileExW(tempFile, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        return {TRemovalItem{module, {}}};
      }
      // One user has no rights to the restart's list; the user's own logon deletes the copy.
      const std::string copy = win::Utf8(tempFile);
      std::string error = DeleteAtNextLogon(plan, tempFile);
      // Per user there are two items: the program gone from the destination, and the copy,
      // carrying the reason when its logon deletion could not be written.
      if (error.empty()) return {TRemovalItem{module, {}}, TRemovalItem{copy + " (at the next logon)", {}}};
      return {TRemovalItem{module, {}}, TRemovalItem{copy, std::move(error)}};
    }
    // The move failed, so the empty temporary file made for it is deleted before the program is
    // marked where it is.
    DeleteFileW(tempFile);
  }
  // Another volume: the file goes where it is, at the next restart, and keeps the folder till then.
  if (MoveFileExW(wideModule.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    return {TRemovalItem{module + " (at the next restart)", {}}};
  // Neither moved nor marked: the program stays, with the system's reason.
  return {TRemovalItem{module, SystemErrorText(GetLastError())}};
}

// An item without a reason is removed; any other is a leftover, reason included.
void AddSelfRemoval(const std::vector<TRemovalItem>& moved, TRemovalReport& report) {
  for (const TRemovalItem& item : moved) {
    if (item.reason.empty()) report.removed.push_back(item.item);
    else report.leftovers.push_back(item);
  }
}

// Handles only a program directly in the Windows directory. Any other place, or a path too long to
// read, leaves the report unchanged.
void ScheduleSelfRemoval(const TRemovalPlan& plan, TRemovalSystem& system, TRemovalReport& report) {
  wchar_t wideModule[MAX_PATH] = {};
  wchar_t wideWindows[MAX_PATH] = {};
  const DWORD moduleLength = GetModuleFileNameW(nullptr, wideModule, MAX_PATH);
  const UINT windowsLength = GetWindowsDirectoryW(wideWindows, MAX_PATH);
  if (moduleLength == 0 || moduleLength >= MAX_PATH || windowsLength == 0 || windowsLength >= MAX_PATH) return;
  const std::string module = win::Utf8(std::wstring_view(wideModule, moduleLength));
  const std::string windows = win::Utf8(std::wstring_view(wideWindows, windowsLength));
  if (!SamePath(ParentFolder(module), windows)) return;
  // While the uninstall string is still present, another installation may call this file, so it is
  // kept on purpose rather than listed as a leftover.
  if (system.ReadString(EntriesRoot(plan), plan.uninstallKey, kUninstallStringValue)) {
    report.kept.push_back({module, "another installation's uninstall entry still uses it"});
    return;
  }
  if (MoveFileExW(wideModule, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    report.removed.push_back(module + " (at the next restart)");
  else
    report.leftovers.push_back({module, SystemErrorText(GetLastError())});
}

}  // namespace wendrix::unwend
