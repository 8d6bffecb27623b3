// Where each kind of install-log line may point. An installation makes files only in its
// destination (the folder that holds the log), shortcuts only in the shell folders that the
// setup writes links to, and registry keys only of its own; a log naming anything else is not
// an installation's log and is refused whole. Every reader that deletes what a log names (the
// uninstaller, a rollback, an upgrade) checks the log here first.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "unwend/core/install_log.h"

namespace wendrix::unwend {

// The shell folders of the installation's scope, as the Shell Folders key gives them (empty
// when unknown: then no shortcut line can be placed there).
struct TShellFolders {
  std::string desktop;
  std::string sendTo;
  std::string programs;  // shortcuts may lie in it or in its subfolders (the product's folder)
};

struct TInstallPlaces {
  std::string destination;  // canonical; the folder of the log
  TShellFolders links;      // canonical
};

TInstallPlaces InstallPlaces(std::string_view logPath, const TShellFolders& folders);

// Why the line points outside its place; empty when it is in place or names no path or key.
// `log` gives the copied files, among which an App Paths key's program must be.
std::string PlaceProblem(const TLogLine& line, const TInstallLog& log, const TInstallPlaces& places);

// Marks every line outside its place bad, so that the log is no longer usable and the
// message names the line. A log lying in a drive's root has no place at all.
void ConfineToPlaces(TInstallLog& log, const TInstallPlaces& places);

// ReadInstallLog, then ConfineToPlaces.
TInstallLog ReadConfinedLog(std::string_view text, const TInstallPlaces& places);

// The place within which `path` is removed: the deepest of the destination and the shell
// folders that holds it (or is it); empty when none does.
std::string PlaceOf(std::string_view path, const TInstallPlaces& places);

// Why a name below a place is not one that an installation makes: trailing dots or blanks
// (Windows drops them, so the name means another), a device name (CON, NUL, COM1...); empty
// when it is fine.
std::string NameProblem(std::string_view name);

}  // namespace wendrix::unwend
