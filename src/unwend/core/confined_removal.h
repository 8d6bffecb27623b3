// Deleting a file or an empty folder that the install log names without ever passing through
// a link (junction, symbolic link, mount point). The walk goes from the line's place down one
// name at a time; each folder on the way is opened without following it, checked on that
// handle and kept open, so that nobody can rename or delete it until the deletion, which goes
// through the handle of the entry itself; what each handle really leads to is checked against
// the folder opened before it, so that a folder made a link meanwhile is found.
#pragma once
#include <string>
#include <string_view>

#include "unwend/core/log_places.h"

namespace wendrix::unwend {

inline constexpr char kFolderNotEmpty[] = "the folder is not empty";

// What the system found on the handle it opened.
struct TOpenedEntry {
  bool exists = false;
  bool folder = false;
  bool link = false;       // a reparse point: opened as itself, not followed
  bool elsewhere = false;  // the handle leads somewhere other than the name below its folder
  std::string error;       // the system's reason when the entry exists but could not be opened
};

// Handles opened one below the other; all stay open until CloseAll.
class TNoFollowFiles {
 public:
  virtual ~TNoFollowFiles() = default;
  // Notes where `place` leads now (links in its path followed), before the log is read; a walk
  // that later finds it leading elsewhere (a folder swapped for a link meanwhile) stops.
  virtual void RememberPlace(const std::string& place) = 0;
  // The place the walk starts from, `elsewhere` when it no longer leads where it led when
  // remembered. Links in the place's own path are followed (the place is
  // where the installation went); with `asEntry` the place itself is opened without following
  // it, to be deleted.
  virtual TOpenedEntry OpenPlace(const std::string& place, bool asEntry) = 0;
  // `name` inside the entry opened last, without following it; `toDelete` asks for the right
  // to delete it.
  virtual TOpenedEntry OpenChild(const std::string& name, bool toDelete) = 0;
  // Deletes the entry opened last through its own handle (a link goes as the link); empty
  // when done, kFolderNotEmpty for a folder with something in it, else the system's reason.
  virtual std::string DeleteLast() = 0;
  virtual void CloseAll() = 0;
};

enum class TConfinedOutcome { Removed, Missing, Refused, Failed };

struct TConfinedResult {
  TConfinedOutcome outcome = TConfinedOutcome::Missing;
  std::string reason;  // for Refused and Failed
  // Failed at the deletion itself, of a plain file reached without a link on the way (a file
  // in use): the one failure a removal at the next restart may take over.
  bool plainFileRefusedBySystem = false;
};

// Deletes the file `path` within `place` (a link in its place goes as the link).
TConfinedResult RemoveConfinedFile(TNoFollowFiles& files, std::string_view place, std::string_view path);

// Deletes the folder `path` within `place`, or the place itself, when it is empty; a folder
// that is a link is left alone, never entered.
TConfinedResult RemoveConfinedFolder(TNoFollowFiles& files, std::string_view place, std::string_view path);

// The removal's file operations for paths of a log confined to `places`.
class TConfinedFiles {
 public:
  // Remembers the places: make it before the log is read.
  TConfinedFiles(TNoFollowFiles& files, TInstallPlaces places);
  // Empty when removed or already gone, else why not.
  std::string RemoveFile(const std::string& path);
  // Empty when removed or already gone, else why not (kFolderNotEmpty among others).
  std::string RemoveFolder(const std::string& path);
  // True when the path lies in one of the places of the installation.
  bool Within(const std::string& path) const { return !PlaceOf(path, places_).empty(); }
  // True when the last RemoveFile was of path, a plain file reached without a link on the way,
  // and the system refused to delete it (in use): only such a file may be left for the restart,
  // never one refused for a link in its path or for leading elsewhere.
  bool LastFailedPlainFile(const std::string& path) const { return !path.empty() && path == failedPlainFile_; }

 private:
  TNoFollowFiles& files_;
  TInstallPlaces places_;
  std::string failedPlainFile_;
};

}  // namespace wendrix::unwend
