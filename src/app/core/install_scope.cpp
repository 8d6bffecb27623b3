/*
 * Maps the configured scope and the command-line switch to a scope, and a scope to its registry
 * roots, default destination, uninstaller place and need for elevation.
 */
#include "app/core/install_scope.h"

#include "app/core/default_destination.h"

namespace wendrix {

TInstallScope ResolveScope(std::string_view configured, TScopeSwitch commandLine) {
  if (commandLine == TScopeSwitch::CurrentUser) return TInstallScope::User;
  if (commandLine == TScopeSwitch::AllUsers) return TInstallScope::Machine;
  // Either switch overrides the configuration; without one only "user" gives the user scope, so ""
  // and "machine" both give Machine.
  return configured == kScopeUser ? TInstallScope::User : TInstallScope::Machine;
}

TScopeRegistry ScopeRegistry(TInstallScope scope) {
  if (scope == TInstallScope::User) return {TRegistryRoot::CurrentUser, TRegistryRoot::CurrentUser, kUserClassesKey};
  // For the machine the ftp handler goes under HKEY_CLASSES_ROOT itself, so its keys need no
  // prefix.
  return {TRegistryRoot::LocalMachine, TRegistryRoot::ClassesRoot, ""};
}

std::string ScopeDefaultDestination(TInstallScope scope, const std::string& programFilesDir,
                                    const std::string& userProgramsDir, const std::string& targetPath) {
  return DefaultDestination(scope == TInstallScope::User ? userProgramsDir : programFilesDir, targetPath);
}

bool UninstallerGoesToWindows(TInstallScope scope, bool configured) { return scope == TInstallScope::Machine && configured; }

bool NeedsElevation(TInstallScope scope, bool isAdministrator) {
  return scope == TInstallScope::Machine && !isAdministrator;
}

}  // namespace wendrix
