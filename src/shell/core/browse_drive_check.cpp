#include "shell/core/browse_drive_check.h"

namespace wendrix {

namespace {
char UpperLetter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::string DriveRoot(char drive) { return std::string(1, drive) + ":\\"; }

std::string DriveAccessMessage(char drive) { return "Unable to access " + DriveRoot(drive); }

void TestPickedDrive(char drive, char lastDrive, const TDirectoryAccess& directories, TDriveTestDialog& dialog) {
  // A drive without a medium often comes readable after a Retry, so ask until it does.
  while (!directories.DirectoryExists(DriveRoot(drive))) {
    if (dialog.AskDriveAccess(DriveAccessMessage(drive)) == TDriveAccessAnswer::Cancel) {
      dialog.SetDriveListLetter(lastDrive);
      return;
    }
  }
  // Switching to the drive it shows would lose the list's place on that drive.
  if (UpperLetter(dialog.DirectoryListDrive()) != UpperLetter(drive)) dialog.SwitchDirectoryList(drive);
}

}  // namespace wendrix
