#include "unwend/self_removal.h"

#include <windows.h>

#include "unwend/core/log_path.h"
#include "unwend/windows_system.h"

namespace wendrix::unwend {

void ScheduleSelfRemoval(const TRemovalPlan& plan, TRemovalSystem& system, TRemovalReport& report) {
  char module[MAX_PATH] = {};
  char windows[MAX_PATH] = {};
  const DWORD moduleLength = GetModuleFileNameA(nullptr, module, MAX_PATH);
  const UINT windowsLength = GetWindowsDirectoryA(windows, MAX_PATH);
  if (moduleLength == 0 || moduleLength >= MAX_PATH || windowsLength == 0 || windowsLength >= MAX_PATH) return;
  if (!SamePath(ParentFolder(module), windows)) return;
  if (system.ReadString(TRegRoot::LocalMachine, plan.uninstallKey, kUninstallStringValue)) {
    report.kept.push_back({module, "another installation's uninstall entry still uses it"});
    return;
  }
  if (MoveFileExA(module, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT))
    report.removed.push_back(std::string(module) + " (at the next restart)");
  else
    report.leftovers.push_back({module, SystemErrorText(GetLastError())});
}

}  // namespace wendrix::unwend
