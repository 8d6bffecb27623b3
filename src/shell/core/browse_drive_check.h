// The browser's check of a drive picked in its drive list: an inaccessible drive never
// reaches the directory list; the user retries until it can be read or goes back to the
// drive the list showed before.
#pragma once
#include <string>

#include "shell/core/directories.h"

namespace wendrix {

// Answers of the "Unable to access" box (error icon, Cancel and Retry, Retry the default,
// Escape answering Cancel). Any answer but Cancel retries.
enum class TDriveAccessAnswer { Retry, Cancel, Neither };

// The drive's root directory, "L:\".
std::string DriveRoot(char drive);

// "Unable to access L:\".
std::string DriveAccessMessage(char drive);

// What the drive test does to the dialog.
class TDriveTestDialog {
 public:
  virtual ~TDriveTestDialog() = default;
  // The drive of the directory list's directory.
  virtual char DirectoryListDrive() const = 0;
  // Switches the directory list to the drive's current directory (refreshing the path field).
  virtual void SwitchDirectoryList(char drive) = 0;
  // Sets the drive list's letter from code; when it differs, the list reports a change,
  // which runs the drive test again for that letter.
  virtual void SetDriveListLetter(char drive) = 0;
  virtual TDriveAccessAnswer AskDriveAccess(const std::string& message) = 0;
};

// The drive list now shows `drive`; `lastDrive` is the letter it showed before the user's
// latest pick. Either the directory list follows `drive` (left alone when it is on that drive
// already, letters compared without case), or, on Cancel, the drive list is set back to
// lastDrive and the directory list, which never left that drive, stays where it is.
void TestPickedDrive(char drive, char lastDrive, const TDirectoryAccess& directories, TDriveTestDialog& dialog);

}  // namespace wendrix
