#include "unwend/self_removal.h"

#include <windows.h>

#include "unwend/core/log_path.h"
#include "unwend/windows_system.h"
#include "win32/wide_text.h"

namespace wendrix::unwend {
namespace {

bool ModulePath(std::wstring& wide, std::string& path) {
  wchar_t buffer[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return false;
  wide.assign(buffer, length);
  path = win::Utf8(wide);
  return true;
}

}  // namespace

std::optional<TRemovalItem> MoveOutOfDestination(const TRemovalPlan& plan) {
  std::wstring wideModule;
  std::string module;
  if (!ModulePath(wideModule, module) || !SamePath(ParentFolder(module), plan.destination)) return std::nullopt;
  wchar_t tempFolder[MAX_PATH] = {};
  wchar_t tempFile[MAX_PATH] = {};
  const DWORD tempLength = GetTempPathW(MAX_PATH, tempFolder);
  if (tempLength > 0 && tempLength < MAX_PATH && GetTempFileNameW(tempFolder, L"unw", 0, tempFile) != 0) {
    if (MoveFileExW(wideModule.c_str(), tempFile, MOVEFILE_REPLACE_EXISTING)) {
      MoveFileExW(tempFile, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
      return TRemovalItem{module, {}};
    }
    DeleteFileW(tempFile);
  }
  // Another volume: the file goes where it is, at the next restart, and keeps the folder till then.
  if (MoveFileExW(wideModule.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    return TRemovalItem{module + " (at the next restart)", {}};
  return TRemovalItem{module, SystemErrorText(GetLastError())};
}

void AddSelfRemoval(const std::optional<TRemovalItem>& moved, TRemovalReport& report) {
  if (!moved) return;
  if (moved->reason.empty()) report.removed.push_back(moved->item);
  else report.leftovers.push_back(*moved);
}

void ScheduleSelfRemoval(const TRemovalPlan& plan, TRemovalSystem& system, TRemovalReport& report) {
  wchar_t wideModule[MAX_PATH] = {};
  wchar_t wideWindows[MAX_PATH] = {};
  const DWORD moduleLength = GetModuleFileNameW(nullptr, wideModule, MAX_PATH);
  const UINT windowsLength = GetWindowsDirectoryW(wideWindows, MAX_PATH);
  if (moduleLength == 0 || moduleLength >= MAX_PATH || windowsLength == 0 || windowsLength >= MAX_PATH) return;
  const std::string module = win::Utf8(std::wstring_view(wideModule, moduleLength));
  const std::string windows = win::Utf8(std::wstring_view(wideWindows, windowsLength));
  if (!SamePath(ParentFolder(module), windows)) return;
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
