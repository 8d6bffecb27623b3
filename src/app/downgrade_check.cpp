/*
 * Decides before installing whether this setup's version is older than the installed product's,
 * read from the DisplayVersion of the product's uninstall key in HKCU for a per-user scope and in
 * HKLM otherwise. The quiet path and the wizard both go through RefusableDowngrade, which reads
 * the shared flag CommandLineAllowsDowngrade; main sets that flag from the command line before
 * either is called. A refused quiet run logs, prints the reason and returns an exit code; the
 * wizard asks and logs the answer.
 */
#include "app/downgrade_check.h"

#include <windows.h>

#include <string>

#include "app/console.h"
#include "app/core/downgrade.h"
#include "app/core/install_registry_names.h"
#include "app/core/install_scope.h"
#include "app/core/product_id.h"
#include "app/core/setup_command_line.h"
#include "app/core/setup_log.h"
#include "win32/message_dlg.h"
#include "win32/types.h"
#include "win32/registry.h"

namespace wendrix {

bool CommandLineAllowsDowngrade = false;

namespace {

constexpr char kDisplayVersionValue[] = "DisplayVersion";

// The uninstall entry's DisplayVersion of the product in the setup's scope; "" without one.
std::string InstalledVersion(const TSetupControl& setup) {
  // TScopeSwitch::None adds no switch, so only the scope already held in setup.Scope picks the
  // hive.
  const HKEY root = ResolveScope(setup.Scope, TScopeSwitch::None) == TInstallScope::User ? HKEY_CURRENT_USER
                                                                                          : HKEY_LOCAL_MACHINE;
  return win::ReadRegistryString(root, kUninstallKey + ProductId(setup), kDisplayVersionValue).value_or("");
}

// The installed version when this setup is older and /ALLOWDOWNGRADE does not let it go on;
// nothing when it may go on (a downgrade so allowed is logged).
std::optional<std::string> RefusableDowngrade(const TSetupControl& setup) {
  std::string installed = InstalledVersion(setup);
  if (!IsDowngrade(installed, setup.ProgramVersion)) return std::nullopt;
  // The allowed case is logged here, so the quiet and the wizard paths both record it.
  if (CommandLineAllowsDowngrade) {
    SetupLog(DowngradeLogLine(installed, setup.ProgramVersion, "allowed by /ALLOWDOWNGRADE"));
    return std::nullopt;
  }
  return installed;
}

}  // namespace

std::optional<int> QuietDowngradeRefusal(const TSetupControl& setup) {
  const std::optional<std::string> installed = RefusableDowngrade(setup);
  if (!installed) return std::nullopt;
  SetupLog(DowngradeLogLine(*installed, setup.ProgramVersion, "refused (quiet, no /ALLOWDOWNGRADE)"));
  ConsoleLine(DowngradeRefusal(setup.ProgramName, *installed, setup.ProgramVersion));
  return kQuietExitFailed;
}

bool WizardAcceptsDowngrade(const TSetupControl& setup) {
  const std::optional<std::string> installed = RefusableDowngrade(setup);
  if (!installed) return true;
  // mbNo is the default button, so a user who only presses Enter declines.
  const bool yes = win::MessageDlg(DowngradeQuestion(setup.ProgramName, *installed, setup.ProgramVersion),
                                   win::TMsgDlgType::mtWarning, win::mbYes | win::mbNo, win::mbNo) == win::mrYes;
  SetupLog(DowngradeLogLine(*installed, setup.ProgramVersion, yes ? "the user chose to install" : "the user declined"));
  return yes;
}

}  // namespace wendrix
