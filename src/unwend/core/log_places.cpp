/*
 * Decides, for each line of a parsed install log, whether the path, key or name it points at lies
 * where an installation may write, and marks refused lines bad. Paths are tested against the
 * folders in TInstallPlaces. PlacedIn requires a path below a non-empty folder, with every name
 * below that folder passing NameProblem. The rules for each kind combine that test with the
 * scope's shell and data folders and keep out the Windows and system folders. Registry, file type
 * and variable lines get text checks instead. InstallPlaces builds the places, and ConfineToPlaces
 * or ReadConfinedLog applies PlaceProblem to every line; PlaceOf and AllPlaces later tell the
 * remover which place holds a path.
 */
#include "unwend/core/log_places.h"

#include <algorithm>
#include <array>

#include "app/core/install_registry_names.h"
#include "unwend/core/log_path.h"

namespace wendrix::unwend {

namespace {

// Needs more than the four characters, so a bare ".lnk" is not a shortcut name.
bool EndsWithLnk(std::string_view path) {
  return path.size() > 4 && SameText(path.substr(path.size() - 4), ".lnk");
}


// Canonical, and empty when it lies in a drive's root or names no local folder: such a folder
// is never a place.
std::string PlaceFolder(const std::string& folder) {
  // An empty or non-local folder yields an empty string, and every check below treats an empty
  // folder as holding nothing.
  return folder.empty() || !IsLocalPath(folder) ? std::string() : CanonicalPath(folder);
}

// Every name of `path` below `folder` must be one an installation makes.
std::string NamesBelowProblem(std::string_view path, std::string_view folder) {
  // Precondition: `path` lies inside `folder`, since only the canonical text after the folder's
  // length is split. Empty pieces from leading or doubled backslashes are skipped, and the first
  // bad name wins. For folder C:\App and path C:\App\sub\con.txt the pieces are "sub" and
  // "con.txt", and the second yields "a device name".
  const std::string canonical = CanonicalPath(path);
  const std::string rest = canonical.substr(CanonicalPath(folder).size());
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    if (end > start) {
      const std::string problem = NameProblem(std::string_view(rest).substr(start, end - start));
      if (!problem.empty()) return problem;
    }
    start = end + 1;
  }
  return {};
}

// Inside `folder` with names an installation makes.
bool PlacedIn(std::string_view path, std::string_view folder) {
  // IsInside is tested first, so NamesBelowProblem only ever cuts a path that lies below the
  // folder.
  return !folder.empty() && IsInside(path, folder) && NamesBelowProblem(path, folder).empty();
}

bool InOrIs(std::string_view path, std::string_view folder) {
  // Unlike PlacedIn, this also accepts the folder itself and checks no names, which suits the
  // Windows and system folders and working folders.
  return !folder.empty() && (SamePath(path, folder) || IsInside(path, folder));
}

// The folders shortcuts lie in, at any depth: the user's Desktop, SendTo and Programs, and all
// users' Desktop and Programs for the machine.
std::vector<const std::string*> ShellPlaces(const TShellFolders& folders, bool perUser) {
  // The pointers point into `folders`, so the vector must not outlive it. An installation for one
  // user gets these three only; one for the machine also gets the two common folders.
  std::vector<const std::string*> shell = {&folders.desktop, &folders.sendTo, &folders.programs};
  if (!perUser) shell.insert(shell.end(), {&folders.commonDesktop, &folders.commonPrograms});
  return shell;
}

bool IsShortcutPlace(std::string_view path, const TShellFolders& folders, bool perUser) {
  const auto shell = ShellPlaces(folders, perUser);
  // Both tests are needed: a .lnk outside the shell folders is refused, and so is any other file
  // inside them.
  return EndsWithLnk(path) &&
         std::any_of(shell.begin(), shell.end(), [&](const std::string* folder) { return PlacedIn(path, *folder); });
}

std::vector<const std::string*> DataFolders(const TShellFolders& folders, bool perUser) {
  std::vector<const std::string*> data = {&folders.appData, &folders.localAppData, &folders.documents};
  // Program Files and the common application data are places only for the machine.
  if (!perUser) data.insert(data.end(), {&folders.commonAppData, &folders.programFiles, &folders.programFilesX86});
  return data;
}

bool InSystemFolders(std::string_view path, const TShellFolders& folders) {
  return InOrIs(path, folders.windows) || InOrIs(path, folders.system);
}

// Below a data folder of the scope (or Program Files for the machine), never in Windows' own.
bool IsDataPlace(std::string_view path, const TShellFolders& folders, bool perUser) {
  // A path in the Windows or system folder is refused even when it also lies below a data folder.
  if (InSystemFolders(path, folders)) return false;
  const auto data = DataFolders(folders, perUser);
  return std::any_of(data.begin(), data.end(), [&](const std::string* folder) { return PlacedIn(path, *folder); });
}

// Why a file or folder outside the destination is not in its place (`what` names the line).
std::string OutsideProblem(std::string_view path, const TInstallPlaces& places, bool perUser, const std::string& what) {
  // Only reached for a path placed neither in the destination nor in a data place. The first data
  // folder that holds it explains the refusal: a system folder, or a bad name below that folder.
  for (const std::string* folder : DataFolders(places.folders, perUser)) {
    if (folder->empty() || !IsInside(path, *folder)) continue;
    if (InSystemFolders(path, places.folders)) return what + " in the Windows or system folder";
    return NamesBelowProblem(path, *folder);
  }
  // Only files the installation created get the shortcut wording; a copied .lnk falls through to
  // the general message.
  if (what == "a file" && EndsWithLnk(path)) return "a shortcut outside the Desktop, SendTo and Programs folders";
  return what + " outside the destination " + places.destination;
}

// A folder of the product's own: below the destination, a data folder or a shell folder.
std::string FolderProblem(std::string_view path, const TInstallPlaces& places, bool perUser) {
  const TShellFolders& folders = places.folders;
  // Folders are also accepted below a shell folder, such as a Programs subfolder, but not when
  // they lie in a system folder too.
  if (PlacedIn(path, places.destination) || IsDataPlace(path, folders, perUser)) return {};
  if (!InSystemFolders(path, folders))
    for (const std::string* shell : ShellPlaces(folders, perUser))
      if (PlacedIn(path, *shell)) return {};
  // A folder below the destination that was not placed there can only have failed on a name, so
  // that name's problem is given.
  if (IsInside(path, places.destination)) return NamesBelowProblem(path, places.destination);
  return OutsideProblem(path, places, perUser, "a folder");
}

// Names of a registry key: none empty, none made of dots only.
std::string KeyNamesProblem(std::string_view key, std::vector<std::string>& names) {
  std::size_t start = 0;
  while (true) {
    // find gives npos after the last backslash, and min turns it into the key's end. An empty key,
    // a leading or trailing backslash, or two in a row all give an empty name, so a key that
    // passes has at least one name.
    const std::size_t end = std::min(key.find('\\', start), key.size());
    const std::string_view name = key.substr(start, end - start);
    if (name.empty()) return "a key with an empty name in it";
    // Names made of dots only, such as "." or "...", are refused alongside empty ones.
    if (name.find_first_not_of('.') == std::string_view::npos) return "a key with a \".\" or \"..\" name in it";
    names.emplace_back(name);
    if (end == key.size()) return {};
    start = end + 1;
  }
}

std::string RootProblem(const std::string& root, bool perUser) {
  // The root must be spelled exactly "HKCU" for one user and "HKLM" for the machine; the
  // comparison is case-sensitive.
  if (perUser && root != "HKCU") return "a key of HKLM in an installation for one user";
  if (!perUser && root != "HKLM") return "a key of HKCU in an installation for the machine";
  return {};
}

// RegValue, RegTree, RegEmptyKey: a key of the product's own below Software of the scope's root.
std::string SettingsKeyProblem(const TLogLine& line, bool perUser) {
  if (std::string problem = RootProblem(line.fields[0], perUser); !problem.empty()) return problem;
  std::vector<std::string> names;
  if (std::string problem = KeyNamesProblem(line.fields[1], names); !problem.empty()) return problem;
  // names is never empty here, since KeyNamesProblem succeeded, so names[0] is safe before the
  // size test. The second name is then compared without case: "Software" alone and
  // "Software\microsoft\Windows" are refused, while "Software\MyApp\Settings" passes.
  if (!SameText(names[0], "Software") || names.size() < 2) return "not a key below Software";
  for (const char* system : {"Microsoft", "Policies", "Classes", "Wow6432Node"})
    if (SameText(names[1], system)) return "a key below Software\\" + names[1] + ", which is not a product's own";
  return {};
}

// The class store's own keys, which no file type's ProgId may name.
bool IsClassStoreKey(std::string_view progId) {
  static constexpr std::array<std::string_view, 15> kKeys = {
      "*",       "AllFilesystemObjects", "AppID",   "Applications", "CLSID",
      "Directory", "Drive",              "Folder",  "Installer",    "Interface",
      "MIME",    "Protocols",            "SystemFileAssociations", "TypeLib", "Unknown"};
  // Compared without case, so "clsid" is refused just as "CLSID" is.
  return std::any_of(kKeys.begin(), kKeys.end(), [&](std::string_view key) { return SameText(key, progId); });
}

std::string FileTypeProblem(const TLogLine& line) {
  const std::string& extension = line.fields[0];
  const std::string& progId = line.fields[1];
  // The extension must be a dot plus at least one more character, hold no backslash and not
  // consist of dots and blanks only. ".txt" passes; ".", ".." and ". " do not.
  if (extension.size() < 2 || extension[0] != '.' || extension.find('\\') != std::string::npos ||
      extension.find_first_not_of(". ") == std::string::npos)
    return "not a file name extension (\".name\")";
  // A ProgId is a single key name: not empty, not all blanks, without backslashes and not starting
  // with a dot.
  if (progId.empty() || progId.find('\\') != std::string::npos || progId[0] == '.' || progId.find_first_not_of(' ') == std::string::npos)
    return "not a ProgId";
  if (IsClassStoreKey(progId)) return "a ProgId that is a key of the class store itself";
  return {};
}

std::string VariableProblem(const std::string& name) {
  // A backslash, an equals sign or a name of blanks only rules the name out.
  if (name.empty() || name.find_first_of("\\=") != std::string::npos || name.find_first_not_of(' ') == std::string::npos)
    return "not the name of an environment variable";
  return {};
}

std::string RegKeyProblem(std::string_view key, const TInstallLog& log, const TInstallPlaces& places) {
  // The ftp handler's command key is the one fixed key accepted as written.
  if (SameText(key, kFtpCommandKey)) return {};
  const std::string base = kAppPathsKey;
  // Matched without case. The key must be longer than the App Paths base, so that a program name
  // follows it.
  if (key.size() > base.size() && SameText(key.substr(0, base.size()), base)) {
    // The App Paths key names the program that the installation copied.
    const std::string program = places.destination + "\\" + std::string(key.substr(base.size()));
    // The program is rebuilt under the destination and must be among the copied files. So only an
    // App Paths entry for a program this installation copied is accepted.
    if (IsLocalPath(program) && PlacedIn(program, places.destination) &&
        std::any_of(log.copied.begin(), log.copied.end(), [&](const std::string& c) { return SamePath(c, program); }))
      return {};
  }
  return "not a registry key that the installation writes";
}

// A program the uninstaller runs: below the destination or in the system folder, nowhere else.
std::string RunProblem(const TLogLine& line, const TInstallPlaces& places) {
  const std::string& program = line.fields[1];
  // The program must lie below the destination or the system folder. A non-empty working folder
  // may also be one of those folders itself.
  if (!PlacedIn(program, places.destination) && !PlacedIn(program, places.folders.system))
    return "a program outside the destination and the system folder";
  const std::string& folder = line.fields[2];
  if (!folder.empty() && !InOrIs(folder, places.destination) && !InOrIs(folder, places.folders.system))
    return "a working folder outside the destination and the system folder";
  return {};
}

}  // namespace

std::string NameProblem(std::string_view name) {
  // Empty names come from doubled backslashes and are skipped, not refused.
  if (name.empty()) return {};
  if (name.back() == '.' || name.back() == ' ') return "a name ending in a dot or blank";
  // Windows takes these as devices in any folder, with any extension.
  std::string base = AsciiLower(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::array<std::string_view, 6> kDevices = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  // The test looks at the text before the first dot, lower-cased and with trailing blanks cut.
  // "NUL.txt" gives "nul" and "Com1 .log" gives "com1", both devices.
  bool device = std::find(kDevices.begin(), kDevices.end(), base) != kDevices.end();
  // COM or LPT followed by one digit, zero included, is a device; "com10" has five characters and
  // is not.
  if (base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '0' && base[3] <= '9')
    device = true;
  return device ? "a device name" : std::string();
}

std::string DestinationPlaceProblem(std::string_view destination) {
  if (std::string problem = LocalPathProblem(destination); !problem.empty()) {
    // The shared message for a whole drive is reworded to match the others of this file.
    return problem == "names a whole drive" ? "it is the root of a drive" : problem;
  }
  const std::string canonical = CanonicalPath(destination);
  // The first three characters of the canonical path are taken as the drive root, so every name
  // from the drive down is checked. For C:\Program Files\App, both "Program Files" and "App" are
  // checked.
  return NamesBelowProblem(canonical, canonical.substr(0, 3));
}

TInstallPlaces InstallPlaces(std::string_view logPath, const TShellFolders& folders) {
  TInstallPlaces places;
  places.destination = ParentFolder(logPath);
  // Aggregate initialisation: these must stay in the member order of TShellFolders. Every member
  // is a string, so a reordering would still compile while swapping folders.
  places.folders = {PlaceFolder(folders.desktop),      PlaceFolder(folders.sendTo),
                    PlaceFolder(folders.programs),     PlaceFolder(folders.commonDesktop),
                    PlaceFolder(folders.commonPrograms), PlaceFolder(folders.appData),
                    PlaceFolder(folders.localAppData), PlaceFolder(folders.documents),
                    PlaceFolder(folders.commonAppData), PlaceFolder(folders.programFiles),
                    PlaceFolder(folders.programFilesX86), PlaceFolder(folders.windows),
                    PlaceFolder(folders.system)};
  return places;
}

std::string PlaceProblem(const TLogLine& line, const TInstallLog& log, const TInstallPlaces& places) {
  const std::string& value = line.value;
  const bool perUser = log.perUser;
  switch (line.kind) {
    case TLogLineKind::Copy:
      // Copied files may lie in the destination or a data place, never in a shell folder.
      if (PlacedIn(value, places.destination) || IsDataPlace(value, places.folders, perUser)) return {};
      if (IsInside(value, places.destination)) return NamesBelowProblem(value, places.destination);
      return OutsideProblem(value, places, perUser, "a copied file");
    case TLogLineKind::CreateFile:
      if (PlacedIn(value, places.destination) || IsDataPlace(value, places.folders, perUser)) return {};
      // Created files may also be shortcuts in the shell folders, unless they lie in a system
      // folder.
      if (!InSystemFolders(value, places.folders) && IsShortcutPlace(value, places.folders, perUser)) return {};
      if (IsInside(value, places.destination)) return NamesBelowProblem(value, places.destination);
      return OutsideProblem(value, places, perUser, "a file");
    case TLogLineKind::Folder:
      return FolderProblem(value, places, perUser);
    case TLogLineKind::RegKey:
      return RegKeyProblem(value, log, places);
    case TLogLineKind::RegValue:
    case TLogLineKind::RegTree:
    case TLogLineKind::RegEmptyKey:
      return SettingsKeyProblem(line, perUser);
    case TLogLineKind::FileType:
      return FileTypeProblem(line);
    case TLogLineKind::EnvAppend:
    case TLogLineKind::EnvValue:
      return VariableProblem(line.fields[0]);
    case TLogLineKind::UninstallRun:
      return RunProblem(line, places);
    // Other kinds, bad lines included, name nothing to check here.
    default:
      return {};
  }
}

void ConfineToPlaces(TInstallLog& log, const TInstallPlaces& places) {
  // An empty destination, as for a log in a drive's root, gets the same refusal as one that
  // DestinationPlaceProblem rejects.
  const std::string destinationProblem =
      places.destination.empty() ? std::string("it is the root of a drive") : DestinationPlaceProblem(places.destination);
  if (!destinationProblem.empty()) {
    // A single bad line, number 0, is appended instead of marking the others. The whole log is
    // refused, and its own lines are then not checked at all.
    log.lines.push_back(TLogLine{.number = 0, .kind = TLogLineKind::Bad, .text = {}, .value = {},
                                 .reason = "the install log's folder cannot be an installation's: " + destinationProblem,
                                 .fields = {}});
    return;
  }
  for (TLogLine& line : log.lines) {
    // Lines already bad keep their own reason.
    if (line.kind == TLogLineKind::Bad) continue;
    std::string problem = PlaceProblem(line, log, places);
    if (problem.empty()) continue;
    line.reason = std::move(problem);
    line.kind = TLogLineKind::Bad;
  }
}

TInstallLog ReadConfinedLog(std::string_view text, const TInstallPlaces& places) {
  TInstallLog log = ReadInstallLog(text);
  ConfineToPlaces(log, places);
  return log;
}

std::vector<std::string> AllPlaces(const TInstallPlaces& places) {
  const TShellFolders& folders = places.folders;
  // Twelve folders: the destination, the five shell folders and the six data folders. The Windows
  // and system folders are not among them.
  return {places.destination,   folders.desktop,   folders.sendTo,        folders.programs,
          folders.commonDesktop, folders.commonPrograms,
          folders.appData,      folders.localAppData, folders.documents, folders.commonAppData,
          folders.programFiles, folders.programFilesX86};
}

std::string PlaceOf(std::string_view path, const TInstallPlaces& places) {
  std::string best;
  for (const std::string& place : AllPlaces(places)) {
    if (place.empty() || !(SamePath(path, place) || IsInside(path, place))) continue;
    // Places that hold the same path are nested, so the longer one is the deeper. With destination
    // C:\Program Files\App and Program Files C:\Program Files, the path C:\Program Files\App\a.dll
    // gives the destination. On equal lengths the first in AllPlaces order stays.
    if (place.size() > best.size()) best = place;
  }
  return best;
}

}  // namespace wendrix::unwend
