// Whom an installation is for: the whole machine (Program Files, HKEY_LOCAL_MACHINE, the
// machine's classes; administrator rights needed) or the user who runs the setup (the user's
// own programs folder, HKEY_CURRENT_USER; no rights needed). The configuration chooses, a
// switch on the command line overrides it.
#pragma once
#include <string>
#include <string_view>

namespace wendrix {

enum class TInstallScope { Machine, User };
enum class TScopeSwitch { None, CurrentUser, AllUsers };

// The configuration's Scope values; an empty value is the built-in machine scope.
inline constexpr char kScopeMachine[] = "machine";
inline constexpr char kScopeUser[] = "user";

enum class TRegistryRoot { LocalMachine, ClassesRoot, CurrentUser };

// The user's classes, where a per-user protocol handler goes.
inline constexpr char kUserClassesKey[] = "Software\\Classes\\";

// `configured` is the configuration's value (already checked: "", machine or user).
TInstallScope ResolveScope(std::string_view configured, TScopeSwitch commandLine);

// Where the scope's registry values go: the uninstall entry and App Paths under `entries`; the
// ftp handler under `classes`, its keys prefixed by `classesPrefix`.
struct TScopeRegistry {
  TRegistryRoot entries;
  TRegistryRoot classes;
  const char* classesPrefix;
};
TScopeRegistry ScopeRegistry(TInstallScope scope);

// The destination before any installed version is looked for: the configured target path
// (its first character stands for the base folder) below Program Files for the machine, below
// the user's programs folder (%LOCALAPPDATA%\Programs) for one user.
std::string ScopeDefaultDestination(TInstallScope scope, const std::string& programFilesDir,
                                    const std::string& userProgramsDir, const std::string& targetPath);

// Whether the uninstaller may go into the Windows directory as configured: never for one user,
// who cannot write there.
bool UninstallerGoesToWindows(TInstallScope scope, bool configured);

// Only a machine-wide install by a user without administrator rights restarts elevated.
bool NeedsElevation(TInstallScope scope, bool isAdministrator);

}  // namespace wendrix
