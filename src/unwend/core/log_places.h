// Where each kind of install-log line may point. An installation makes files only in its
// destination (the folder that holds the log), in the data folders of its scope and below
// Program Files, shortcuts only in the shell folders that the setup writes links to, registry
// keys only of its own below Software (never the system's, the policies' or the classes'), file
// types only in its scope's classes and environment variables only in its scope's environment;
// a log naming anything else is not an installation's log and is refused whole. Every reader
// that deletes what a log names (the uninstaller, a rollback, an upgrade) checks the log here
// first.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "unwend/core/install_log.h"

namespace wendrix::unwend {

// The shell folders of the installation's scope, as the system gives them (empty when unknown:
// then nothing can be placed there).
struct TShellFolders {
  std::string desktop;
  std::string sendTo;
  std::string programs;  // shortcuts may lie in it or in its subfolders (the product's folder)
  // All users' Desktop and Programs folders: shortcuts of an installation for the machine.
  std::string commonDesktop;
  std::string commonPrograms;
  // Files and folders of the product may lie below these (never the folders themselves).
  std::string appData;       // the user's roaming application data
  std::string localAppData;  // the user's local application data
  std::string documents;     // the user's documents
  std::string commonAppData;    // an installation for the machine only
  std::string programFiles;     // an installation for the machine only
  std::string programFilesX86;  // an installation for the machine only
  // Nothing below these is ever a place, whatever the folders above say.
  std::string windows;
  std::string system;
};

struct TInstallPlaces {
  std::string destination;  // canonical; the folder of the log
  TShellFolders folders;    // canonical
};

// Where the scope's file types lie (below its root: HKLM or HKCU), and its environment.
inline constexpr char kClassesKey[] = "Software\\Classes";
inline constexpr char kMachineEnvironmentKey[] = "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment";
inline constexpr char kUserEnvironmentKey[] = "Environment";

// Why a folder cannot be the destination of an installation that the uninstaller removes (a
// log lying in it would be refused whole): not a full path on a local drive, a drive's root, a
// name Windows does not keep as written; empty when it can. The setup's destination rule
// refuses at least these.
std::string DestinationPlaceProblem(std::string_view destination);
TInstallPlaces InstallPlaces(std::string_view logPath, const TShellFolders& folders);

// Why the line points outside its place; empty when it is in place or names no path or key.
// `log` gives the copied files, among which an App Paths key's program must be.
std::string PlaceProblem(const TLogLine& line, const TInstallLog& log, const TInstallPlaces& places);

// Marks every line outside its place bad, so that the log is no longer usable and the
// message names the line. A log lying in a drive's root has no place at all.
void ConfineToPlaces(TInstallLog& log, const TInstallPlaces& places);

// ReadInstallLog, then ConfineToPlaces.
TInstallLog ReadConfinedLog(std::string_view text, const TInstallPlaces& places);

// The place within which `path` is removed: the deepest of the destination, the shell folders
// and the data folders that holds it (or is it); empty when none does.
std::string PlaceOf(std::string_view path, const TInstallPlaces& places);

// The destination, the shell folders and the data folders: every folder that something is
// removed within (some may be empty).
std::vector<std::string> AllPlaces(const TInstallPlaces& places);

// Why a name below a place is not one that an installation makes: trailing dots or blanks
// (Windows drops them, so the name means another), a device name (CON, NUL, COM1...); empty
// when it is fine.
std::string NameProblem(std::string_view name);

}  // namespace wendrix::unwend
