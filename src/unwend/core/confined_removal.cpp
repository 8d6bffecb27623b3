/*
 * Deletes logged files and folders only inside the installation's places. It walks one opened
 * entry per folder level, from the place down through TNoFollowFiles, and refuses any step that is
 * a link or leads elsewhere. TWalk closes all handles when each removal returns, on every path
 * out. Each result is Removed, Missing, Refused or Failed, with a reason; TConfinedFiles picks the
 * place for a path and passes on only the reason text.
 */
#include "unwend/core/confined_removal.h"

#include <optional>
#include <vector>

#include "unwend/core/log_path.h"

namespace wendrix::unwend {

namespace {

// Closes every handle of the walk, on every way out.
class TWalk {
 public:
  explicit TWalk(TNoFollowFiles& files) : files_(files) {}
  ~TWalk() { files_.CloseAll(); }
  TWalk(const TWalk&) = delete;
  TWalk& operator=(const TWalk&) = delete;

 private:
  TNoFollowFiles& files_;
};

std::vector<std::string> NamesBelow(std::string_view path, std::string_view place) {
  const std::string canonical = CanonicalPath(path);
  // Relies on path lying under place, which Walk checks first. The canonical place's length is cut
  // off: place "C:\App" with path "C:\App\bin\x.dll" gives "bin" and "x.dll".
  std::string rest = canonical.substr(CanonicalPath(place).size());
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < rest.size()) {
    std::size_t end = rest.find('\\', start);
    if (end == std::string::npos) end = rest.size();
    // end > start drops empty pieces, such as the one left by the backslash just after the cut or
    // by doubled backslashes.
    if (end > start) names.push_back(rest.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

TConfinedResult Refused(std::string reason) { return {TConfinedOutcome::Refused, std::move(reason)}; }
TConfinedResult Failed(std::string reason) { return {TConfinedOutcome::Failed, std::move(reason)}; }
TConfinedResult Missing() { return {TConfinedOutcome::Missing, {}}; }

TConfinedResult Delete(TNoFollowFiles& files) {
  std::string error = files.DeleteLast();
  if (error.empty()) return {TConfinedOutcome::Removed, {}};
  return Failed(std::move(error));
}

// Opens the folders from the place down to the parent of `path`, then `path` itself; nothing
// when the walk cannot go on (the reason in `result`).
std::optional<TOpenedEntry> Walk(TNoFollowFiles& files, std::string_view place, std::string_view path,
                                 TConfinedResult& result) {
  if (!IsInside(path, place)) {
    result = Refused("it lies outside " + std::string(place));
    return std::nullopt;
  }
  const TOpenedEntry top = files.OpenPlace(std::string(place), false);
  if (!top.exists || !top.folder) {
    result = top.error.empty() ? Missing() : Failed(top.error);
    return std::nullopt;
  }
  if (top.elsewhere) {
    result = Refused("the folder " + std::string(place) + " no longer leads where it did when the log was read");
    return std::nullopt;
  }
  const std::vector<std::string> names = NamesBelow(path, place);
  std::string walked = CanonicalPath(place);
  // Opens each intermediate folder relative to the previous one. walked keeps the text shown in a
  // refusal.
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    walked += "\\" + names[i];
    const TOpenedEntry step = files.OpenChild(names[i], false);
    if (!step.exists) {
      result = step.error.empty() ? Missing() : Failed(step.error);
      return std::nullopt;
    }
    // A link or redirected folder is refused before anything under it is opened, so the walk does
    // not leave the place through it.
    if (step.link || step.elsewhere) {
      result = Refused("the folder " + walked + " is a link; it was not entered");
      return std::nullopt;
    }
    // A file where a folder is expected counts as Missing, not Failed.
    if (!step.folder) {
      result = Missing();
      return std::nullopt;
    }
  }
  // Only the final entry is opened with true. Its flags decide what the callers go on to delete.
  TOpenedEntry last = files.OpenChild(names.back(), true);
  if (!last.exists) {
    result = last.error.empty() ? Missing() : Failed(last.error);
    return std::nullopt;
  }
  return last;
}

}  // namespace

TConfinedResult RemoveConfinedFile(TNoFollowFiles& files, std::string_view place, std::string_view path) {
  TWalk walk(files);
  TConfinedResult result;
  const std::optional<TOpenedEntry> entry = Walk(files, place, path, result);
  if (!entry) return result;
  // Where a link does not show as one, what the handle leads to is not ours to delete.
  if (entry->elsewhere) return Refused("it is a link to another place; it was not followed");
  // A folder that is also a link passes on to DeleteLast, so the link itself is removed.
  if (entry->folder && !entry->link) return Failed("it is a folder, not a file");
  TConfinedResult deleted = Delete(files);
  // Set only when an ordinary file, neither link nor folder, failed to delete. RemoveFile records
  // its path.
  deleted.plainFileRefusedBySystem = deleted.outcome == TConfinedOutcome::Failed && !entry->link && !entry->folder;
  return deleted;
}

TConfinedResult RemoveConfinedFolder(TNoFollowFiles& files, std::string_view place, std::string_view path) {
  TWalk walk(files);
  TOpenedEntry entry;
  // The place itself is opened directly, since Walk would find no names below it.
  if (SamePath(path, place)) {
    entry = files.OpenPlace(std::string(place), true);
    if (!entry.exists) return entry.error.empty() ? Missing() : Failed(entry.error);
  } else {
    TConfinedResult result;
    const std::optional<TOpenedEntry> found = Walk(files, place, path, result);
    if (!found) return result;
    entry = *found;
  }
  // Unlike RemoveConfinedFile, a folder link is refused here rather than deleted.
  if (entry.link || entry.elsewhere) return Refused("it is a link; it was not entered");
  if (!entry.folder) return Failed("it is a file, not a folder");
  return Delete(files);
}

TConfinedFiles::TConfinedFiles(TNoFollowFiles& files, TInstallPlaces places)
    : files_(files), places_(std::move(places)) {
  // Each non-empty place is remembered with the files object before any removal runs.
  for (const std::string& place : AllPlaces(places_))
    if (!place.empty()) files_.RememberPlace(place);
}

std::string TConfinedFiles::RemoveFile(const std::string& path) {
  const std::string place = PlaceOf(path, places_);
  // Cleared on every call, so failedPlainFile_ names only the latest refused plain file.
  failedPlainFile_.clear();
  if (place.empty()) return "it lies outside the places of the installation";
  const TConfinedResult result = RemoveConfinedFile(files_, place, path);
  if (result.plainFileRefusedBySystem) failedPlainFile_ = path;
  // Removed and Missing both give an empty reason.
  return result.reason;
}

std::string TConfinedFiles::RemoveFolder(const std::string& path) {
  const std::string place = PlaceOf(path, places_);
  if (place.empty()) return "it lies outside the places of the installation";
  // As with files, an empty reason means the folder was removed or was already gone.
  return RemoveConfinedFolder(files_, place, path).reason;
}

}  // namespace wendrix::unwend
