// The registry step: the uninstall entry, the App Paths entry and, when asked, the ftp handler.
#include <algorithm>
#include <cstdint>
#include <exception>

#include "app/core/install_log_lines.h"
#include "app/core/product_id.h"
#include "app/core/installation.h"
#include "app/core/setup_constants.h"

namespace wendrix {

namespace {

// Command lines quote their paths: a path with blanks, unquoted, would let the system try
// "C:\Program.exe" first.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

}  // namespace

void TInstallation::WriteRegistryEntries(const std::string& destDir) {
  const TRegistryRoot root = ScopeRegistry(Scope()).entries;
  const std::string uninstallKey = kUninstallKey + ProductId(setup_);
  const std::string program = destDir + setup_.ExeName;
  system_.WriteRegistryString(root, uninstallKey, "DisplayName", setup_.ProgramName, true);
  system_.WriteRegistryString(root, uninstallKey, kUninstallStringValue,
                              Quoted(UninstallerPath(destDir)) + " " + Quoted(destDir + kInstallLogName),
                              true);
  WriteUninstallDetails(uninstallKey, destDir);

  const std::string appPathsKey = kAppPathsKey + setup_.ExeName;
  system_.WriteRegistryString(root, appPathsKey, "", program, true);
  system_.WriteRegistryString(root, appPathsKey, "Path",
                              destDir.substr(0, destDir.empty() ? 0 : destDir.size() - 1), true);

  std::string lastKey = appPathsKey;
  if (setup_.RegisterExt) {
    // Only keys that the machine already has are updated; none is created.
    WriteExistingClassesKey(kFtpIconKey, program + ",0");
    if (system_.RegistryKeyExists(TRegistryRoot::ClassesRoot, kFtpCommandKey)) {
      KeepPreviousFtpCommand(uninstallKey);
      WriteExistingClassesKey(kFtpCommandKey, Quoted(program) + " \"%1\"");
    }
    lastKey = kFtpCommandKey;
  }
  Log(RegKeyLine(lastKey));
}

// What the software list shows of the product, and what fleet tools match a package by.
void TInstallation::WriteUninstallDetails(const std::string& uninstallKey, const std::string& destDir) {
  const TRegistryRoot root = ScopeRegistry(Scope()).entries;
  auto text = [&](const char* name, const std::string& value) {
    if (!value.empty()) system_.WriteRegistryString(root, uninstallKey, name, value, true);
  };
  auto number = [&](const char* name, uint32_t value) {
    system_.WriteRegistryDword(root, uninstallKey, name, value);
  };
  text(kQuietUninstallStringValue,
       Quoted(UninstallerPath(destDir)) + " /S " + Quoted(destDir + kInstallLogName));
  text("DisplayVersion", setup_.ProgramVersion);
  text("Publisher", setup_.Publisher);
  text("URLInfoAbout", setup_.PublisherURL);
  text(kInstallLocationValue, destDir.substr(0, destDir.empty() ? 0 : destDir.size() - 1));
  // The builder lets UninstallDisplayIcon name the destination ({app}) only.
  TConstantFolders app;
  app.app = destDir.substr(0, destDir.empty() ? 0 : destDir.size() - 1);
  text("DisplayIcon", setup_.UninstallDisplayIcon.empty() ? destDir + setup_.ExeName
                                                          : ExpandConstants(setup_.UninstallDisplayIcon, app));
  text("InstallDate", system_.DateStamp());
  constexpr int64_t kKilobyte = 1024;
  const int64_t kilobytes = (installedBytes_ + kKilobyte - 1) / kKilobyte;
  number("EstimatedSize", static_cast<uint32_t>(std::min<int64_t>(kilobytes, UINT32_MAX)));
  number("NoModify", 1);
  number("NoRepair", 1);
}

// The first installation keeps the handler it replaces; a reinstall must not keep its own.
// One user replaces only their own handler: without one, the machine's shows through again
// once ours is deleted, so what is kept is that there was none.
void TInstallation::KeepPreviousFtpCommand(const std::string& uninstallKey) {
  const TScopeRegistry registry = ScopeRegistry(Scope());
  const TRegistryRoot root = registry.entries;
  if (system_.ReadRegistryString(root, uninstallKey, kPreviousFtpCommandValue)) return;
  if (registry.classes == TRegistryRoot::ClassesRoot) {
    const std::string previous = system_.ReadRegistryString(TRegistryRoot::ClassesRoot, kFtpCommandKey, "").value_or("");
    system_.WriteRegistryString(root, uninstallKey, kPreviousFtpCommandValue, previous, true);
    return;
  }
  if (system_.ReadRegistryString(root, uninstallKey, kFtpKeysMadeValue)) return;
  const std::string userCommandKey = registry.classesPrefix + std::string(kFtpCommandKey);
  if (const auto own = system_.ReadRegistryString(registry.classes, userCommandKey, ""))
    system_.WriteRegistryString(root, uninstallKey, kPreviousFtpCommandValue, *own, true);
  else
    system_.WriteRegistryString(root, uninstallKey, kFtpKeysMadeValue, "1", true);
}

// The ftp keys are a courtesy: a failure there never stops the installation. Only a protocol
// the machine knows is taken over; one user's handler goes into the user's own classes, which
// override the machine's for that user.
void TInstallation::WriteExistingClassesKey(const std::string& key, const std::string& value) {
  if (!system_.RegistryKeyExists(TRegistryRoot::ClassesRoot, key)) return;
  const TScopeRegistry registry = ScopeRegistry(Scope());
  try {
    system_.WriteRegistryString(registry.classes, registry.classesPrefix + key, "", value,
                                registry.classes == TRegistryRoot::CurrentUser);
  } catch (const std::exception&) {
  }
}

}  // namespace wendrix
