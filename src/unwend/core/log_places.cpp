#include "unwend/core/log_places.h"

#include <algorithm>
#include <array>

#include "app/core/install_registry_names.h"
#include "unwend/core/log_path.h"

namespace wendrix::unwend {

namespace {

bool EndsWithLnk(std::string_view path) {
  return path.size() > 4 && SameText(path.substr(path.size() - 4), ".lnk");
}

bool IsDriveRoot(std::string_view path) { return CanonicalPath(path).size() <= 3; }

// Every name of `path` below `folder` must be one an installation makes.
std::string NamesBelowProblem(std::string_view path, std::string_view folder) {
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
  return !folder.empty() && IsInside(path, folder) && NamesBelowProblem(path, folder).empty();
}

bool IsShortcutPlace(std::string_view path, const TShellFolders& links) {
  if (!EndsWithLnk(path)) return false;
  const std::string parent = ParentFolder(path);
  const bool direct = (!links.desktop.empty() && SamePath(parent, links.desktop)) ||
                      (!links.sendTo.empty() && SamePath(parent, links.sendTo));
  return (direct && NameProblem(LastName(path)).empty()) || PlacedIn(path, links.programs);
}

std::string RegKeyProblem(std::string_view key, const TInstallLog& log, const TInstallPlaces& places) {
  if (SameText(key, kFtpCommandKey)) return {};
  const std::string base = kAppPathsKey;
  if (key.size() > base.size() && SameText(key.substr(0, base.size()), base)) {
    // The App Paths key names the program that the installation copied.
    const std::string program = places.destination + "\\" + std::string(key.substr(base.size()));
    if (IsLocalPath(program) && PlacedIn(program, places.destination) &&
        std::any_of(log.copied.begin(), log.copied.end(), [&](const std::string& c) { return SamePath(c, program); }))
      return {};
  }
  return "not a registry key that the installation writes";
}

}  // namespace

std::string NameProblem(std::string_view name) {
  if (name.empty()) return {};
  if (name.back() == '.' || name.back() == ' ') return "a name ending in a dot or blank";
  // Windows takes these as devices in any folder, with any extension.
  std::string base = AsciiLower(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::array<std::string_view, 6> kDevices = {"con", "prn", "aux", "nul", "conin$", "conout$"};
  bool device = std::find(kDevices.begin(), kDevices.end(), base) != kDevices.end();
  if (base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) && base[3] >= '0' && base[3] <= '9')
    device = true;
  return device ? "a device name" : std::string();
}

TInstallPlaces InstallPlaces(std::string_view logPath, const TShellFolders& folders) {
  TInstallPlaces places;
  places.destination = ParentFolder(logPath);
  const auto canonical = [](const std::string& folder) { return folder.empty() ? folder : CanonicalPath(folder); };
  places.links = {canonical(folders.desktop), canonical(folders.sendTo), canonical(folders.programs)};
  return places;
}

std::string PlaceProblem(const TLogLine& line, const TInstallLog& log, const TInstallPlaces& places) {
  const std::string& value = line.value;
  switch (line.kind) {
    case TLogLineKind::Copy:
      if (PlacedIn(value, places.destination)) return {};
      if (IsInside(value, places.destination)) return NamesBelowProblem(value, places.destination);
      return "a copied file outside the destination " + places.destination;
    case TLogLineKind::CreateFile:
      if (PlacedIn(value, places.destination) || IsShortcutPlace(value, places.links)) return {};
      if (IsInside(value, places.destination)) return NamesBelowProblem(value, places.destination);
      if (EndsWithLnk(value)) return "a shortcut outside the Desktop, SendTo and Programs folders";
      return "a file outside the destination " + places.destination;
    case TLogLineKind::RegKey:
      return RegKeyProblem(value, log, places);
    default:
      return {};
  }
}

void ConfineToPlaces(TInstallLog& log, const TInstallPlaces& places) {
  if (places.destination.empty() || IsDriveRoot(places.destination)) {
    log.lines.push_back(TLogLine{.number = 0, .kind = TLogLineKind::Bad, .text = {}, .value = {},
                                 .reason = "the install log lies in the root of a drive"});
    return;
  }
  for (TLogLine& line : log.lines) {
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

std::string PlaceOf(std::string_view path, const TInstallPlaces& places) {
  std::string best;
  for (const std::string* place : {&places.destination, &places.links.desktop, &places.links.sendTo,
                                   &places.links.programs}) {
    if (place->empty() || !(SamePath(path, *place) || IsInside(path, *place))) continue;
    if (place->size() > best.size()) best = *place;
  }
  return best;
}

}  // namespace wendrix::unwend
