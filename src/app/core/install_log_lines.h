// The lines of the install log. The uninstaller reads this format: a fixed prefix joined to its
// value with nothing in between, paths as built (never quoted).
#pragma once
#include <string>
#include <vector>

namespace wendrix {

inline constexpr const char* kInstallLogName = "install.log";

// The line prefixes, which the uninstaller's reader takes from here too.
inline constexpr char kStartedPrefix[] = "*** Install started: ";
inline constexpr char kAppNamePrefix[] = "AppName: ";
// Only an installation for one user has this line, after the AppName line: "Scope: user".
inline constexpr char kScopePrefix[] = "Scope: ";
inline constexpr char kCopyPrefix[] = "Copy: ";
inline constexpr char kRegKeyPrefix[] = "RegKey: ";
inline constexpr char kCreateFilePrefix[] = "CreateFile: ";
inline constexpr char kCompletedPrefix[] = "*** Install Completed: ";

std::string InstallStartedLine(const std::string& dateTime);
std::string AppNameLine(const std::string& programName);
std::string ScopeLine(const std::string& scope);
std::string CopyLine(const std::string& path);
std::string RegKeyLine(const std::string& keyPath);
std::string CreateFileLine(const std::string& path);
std::string InstallCompletedLine(const std::string& dateTime);

// One "CreateFile: " line per data file that the product creates later, in the given order.
std::vector<std::string> DataFileLines(const std::string& destDir, const std::vector<std::string>& dataFiles);

}  // namespace wendrix
