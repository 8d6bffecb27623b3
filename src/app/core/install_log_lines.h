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
// The product's id (product_id.h), right after the AppName line, where it is not the name itself;
// the uninstaller takes the uninstall entry's key from it: "AppId: Zorbit Works/Zorbit".
inline constexpr char kAppIdPrefix[] = "AppId: ";
// Only an installation for one user has this line, after the AppName line: "Scope: user".
inline constexpr char kScopePrefix[] = "Scope: ";
inline constexpr char kCopyPrefix[] = "Copy: ";
inline constexpr char kRegKeyPrefix[] = "RegKey: ";
inline constexpr char kCreateFilePrefix[] = "CreateFile: ";
inline constexpr char kCompletedPrefix[] = "*** Install Completed: ";

// The lines of the configuration's own sections. ROOT is HKLM or HKCU; "|" never stands in a
// key path, an extension, a ProgId or a variable's name (the builder refuses it there), so the
// first "|" of a line ends such a field.
// The tasks chosen, comma-separated, after the Scope line: "Tasks: desktopicon,docs".
inline constexpr char kTasksPrefix[] = "Tasks: ";
// A folder the installation made outside the destination, removed when empty.
inline constexpr char kFolderPrefix[] = "Folder: ";
// A value written with uninsdeletevalue: "RegValue: HKCU\Software\Zorbit Works\Zorbit|Path".
inline constexpr char kRegValuePrefix[] = "RegValue: ";
// A key removed whole (uninsdeletekey): "RegTree: HKCU\Software\Zorbit Works\Zorbit".
inline constexpr char kRegTreePrefix[] = "RegTree: ";
// A key removed when it holds nothing (uninsdeletekeyifempty, and every key the installation
// created for a value): "RegEmptyKey: HKCU\Software\Zorbit Works".
inline constexpr char kRegEmptyKeyPrefix[] = "RegEmptyKey: ";
// A file type in the scope's Software\Classes: EXT|PROGID|MADE|FORMER, MADE the letters of what
// the installation created ("E" the extension's key, "P" the ProgId's key), FORMER the
// extension's default value before ("" none): "FileType: .zrb|ZorbitWorks.Zorbit.Document|EP|".
inline constexpr char kFileTypePrefix[] = "FileType: ";
// One entry appended to a ";"-list variable: "EnvAppend: Path|C:\Program Files\Zorbit\bin".
inline constexpr char kEnvAppendPrefix[] = "EnvAppend: ";
// A variable set: NAME alone when it did not exist before (removed), NAME|FORMER otherwise
// (FORMER written back): "EnvValue: ZORBIT_HOME".
inline constexpr char kEnvValuePrefix[] = "EnvValue: ";
// A program the uninstaller runs before it removes anything, in the log's order:
// FLAGS|PROGRAM|WORKINGDIR|PARAMETERS, FLAGS the letters below, PROGRAM a full path below the
// destination or in the system folder, WORKINGDIR "" for the program's folder, PARAMETERS the
// rest of the line: "UninstallRun: H|C:\Program Files\Zorbit\zorbit.exe||--remove-caches".
inline constexpr char kUninstallRunPrefix[] = "UninstallRun: ";
inline constexpr char kUninstallRunNoWait = 'N';
inline constexpr char kUninstallRunHidden = 'H';
inline constexpr char kUninstallRunIgnoreExitCode = 'I';

std::string InstallStartedLine(const std::string& dateTime);
std::string AppNameLine(const std::string& programName);
std::string AppIdLine(const std::string& productId);
// The id of the product that made a log: its AppId line's, or its AppName line's without one;
// "" without either.
std::string LoggedProductId(const std::vector<std::string>& lines);
std::string ScopeLine(const std::string& scope);
std::string CopyLine(const std::string& path);
std::string RegKeyLine(const std::string& keyPath);
std::string CreateFileLine(const std::string& path);
std::string InstallCompletedLine(const std::string& dateTime);

// One "CreateFile: " line per data file that the product creates later, in the given order.
std::vector<std::string> DataFileLines(const std::string& destDir, const std::vector<std::string>& dataFiles);

}  // namespace wendrix
