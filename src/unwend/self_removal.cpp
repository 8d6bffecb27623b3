#include "unwend/self_removal.h"

#include <windows.h>

#include "unwend/core/log_path.h"
#include "unwend/windows_system.h"
#include "win32/wide_text.h"

namespace wendrix::unwend {

void ScheduleSelfRemoval(const TRemovalPlan& plan, TRemovalSystem& system, TRemovalReport& report) {
  wchar_t wideModule[MAX_PATH] = {};
  wchar_t wideWindows[MAX_PATH] = {};
  const DWORD moduleLength = GetModuleFileNameW(nullptr, wideModule, MAX_PATH);
  const UINT windowsLength = GetWindowsDirectoryW(wideWindows, MAX_PATH);
  if (moduleLength == 0 || moduleLength >= MAX_PATH || windowsLength == 0 || windowsLength >= MAX_PATH) return;
  const std::string module = win::Utf8(std::wstring_view(wideModule, moduleLength));
  const std::string windows = win::Utf8(std::wstring_view(wideWindows, windowsLength));
  if (!SamePath(ParentFolder(module), windows)) return;
  if (system.ReadString(TRegRoot::LocalMachine, plan.uninstallKey, kUninstallStringValue)) {
    report.kept.push_back({module, "another installation's uninstall entry still uses it"});
    return;
  }
  if (MoveFileExW(wideModule, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    report.removed.push_back(module + " (at the next restart)");
  else
    report.leftovers.push_back({module, SystemErrorText(GetLastError())});
}

}  // namespace wendrix::unwend
