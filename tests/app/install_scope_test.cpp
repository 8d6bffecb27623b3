// Whom an installation is for: the configuration and the switches, and where each scope writes.
#include <gtest/gtest.h>

#include "app/core/install_scope.h"
#include "app/core/setup_command_line.h"

namespace wendrix {
namespace {

// The base folders ScopeDefaultDestination picks from by scope.
constexpr char kProgramFiles[] = "C:\\Program Files";
constexpr char kUserPrograms[] = "C:\\users\\ann\\AppData\\Local\\Programs";

// Each row pairs a configured scope and switches with the expected scope and its places. An empty
// configuration acts as machine, and the switches match in any letter case.
TEST(InstallScopeTest, ConfigurationAndSwitchesGiveTheScopeAndItsPlaces) {
  // In every row /S leaves the scope alone, while /CURRENTUSER and /ALLUSERS override the
  // configuration.
  const struct {
    const char* configured;
    std::vector<std::string> arguments;
    TInstallScope scope;
    const char* destination;
    TRegistryRoot entries;
    TRegistryRoot classes;
    const char* classesPrefix;
    bool uninstallerInWindows;  // as configured: true
    // Whether a non-administrator must restart elevated: the rows expect this only for machine
    // scope.
    bool elevateWithoutRights;
  } cases[] = {
      {"", {}, TInstallScope::Machine, "C:\\Program Files\\Zorbit", TRegistryRoot::LocalMachine,
       TRegistryRoot::ClassesRoot, "", true, true},
      {"machine", {"/S"}, TInstallScope::Machine, "C:\\Program Files\\Zorbit", TRegistryRoot::LocalMachine,
       TRegistryRoot::ClassesRoot, "", true, true},
      {"machine", {"/CURRENTUSER"}, TInstallScope::User, "C:\\users\\ann\\AppData\\Local\\Programs\\Zorbit",
       TRegistryRoot::CurrentUser, TRegistryRoot::CurrentUser, "Software\\Classes\\", false, false},
      {"", {"/S", "/currentuser"}, TInstallScope::User, "C:\\users\\ann\\AppData\\Local\\Programs\\Zorbit",
       TRegistryRoot::CurrentUser, TRegistryRoot::CurrentUser, "Software\\Classes\\", false, false},
      {"user", {}, TInstallScope::User, "C:\\users\\ann\\AppData\\Local\\Programs\\Zorbit",
       TRegistryRoot::CurrentUser, TRegistryRoot::CurrentUser, "Software\\Classes\\", false, false},
      {"user", {"/S", "/AllUsers"}, TInstallScope::Machine, "C:\\Program Files\\Zorbit",
       TRegistryRoot::LocalMachine, TRegistryRoot::ClassesRoot, "", true, true},
      {"user", {"/ALLUSERS"}, TInstallScope::Machine, "C:\\Program Files\\Zorbit", TRegistryRoot::LocalMachine,
       TRegistryRoot::ClassesRoot, "", true, true},
      {"machine", {"/ALLUSERS", "/S"}, TInstallScope::Machine, "C:\\Program Files\\Zorbit",
       TRegistryRoot::LocalMachine, TRegistryRoot::ClassesRoot, "", true, true},
  };
  // SCOPED_TRACE labels each failure with the row's configuration and arguments.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.configured) + " " + testing::PrintToString(c.arguments));
    // The scope parsed from the switches is combined with the configured one by ResolveScope.
    const TInstallScope scope = ResolveScope(c.configured, ParseSetupCommandLine(c.arguments).scope);
    EXPECT_EQ(scope, c.scope);
    // Per the rows, "%" stands for the scope's base folder, so machine scope gives "C:\Program
    // Files\Zorbit".
    EXPECT_EQ(ScopeDefaultDestination(scope, kProgramFiles, kUserPrograms, "%\\Zorbit"), c.destination);
    const TScopeRegistry registry = ScopeRegistry(scope);
    EXPECT_EQ(registry.entries, c.entries);
    EXPECT_EQ(registry.classes, c.classes);
    // Compared as C strings by content, since classesPrefix is a character pointer.
    EXPECT_STREQ(registry.classesPrefix, c.classesPrefix);
    EXPECT_EQ(UninstallerGoesToWindows(scope, true), c.uninstallerInWindows);
    // An unconfigured uninstaller never goes to Windows, whatever the scope.
    EXPECT_FALSE(UninstallerGoesToWindows(scope, false));
    EXPECT_EQ(NeedsElevation(scope, false), c.elevateWithoutRights);
    // An administrator never restarts.
    EXPECT_FALSE(NeedsElevation(scope, true));
  }
}

// An empty target path gives the base folder unchanged, without a trailing backslash.
TEST(InstallScopeTest, AnEmptyTargetPathIsTheBaseFolderItself) {
  EXPECT_EQ(ScopeDefaultDestination(TInstallScope::User, kProgramFiles, kUserPrograms, ""), kUserPrograms);
  EXPECT_EQ(ScopeDefaultDestination(TInstallScope::Machine, kProgramFiles, kUserPrograms, ""), kProgramFiles);
}

}  // namespace
}  // namespace wendrix
