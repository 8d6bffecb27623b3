// The drive test of the browser, with a fake dialog whose drive list behaves like the real
// one: setting a different letter from code reports a change, which runs the test again.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "shell/core/browse_drive_check.h"
#include "shell/fake_directories.h"

namespace wendrix {
namespace {

using testing::TFakeDirectories;

class TFakeBrowseDialog : public TDriveTestDialog {
 public:
  TFakeBrowseDialog(TFakeDirectories& dirs, char listDrive) : directoryListDrive(listDrive), dirs_(dirs) {}

  // The user picks a drive: the drive list remembers its old letter (the click comes first),
  // takes over the new one and reports the change.
  void UserPicks(char drive) {
    lastDrive = driveListLetter;
    driveListLetter = drive;
    TestPickedDrive(drive, lastDrive, dirs_, *this);
  }

  char DirectoryListDrive() const override { return directoryListDrive; }
  void SwitchDirectoryList(char drive) override {
    directoryListDrive = drive;
    switches.push_back(drive);
  }
  void SetDriveListLetter(char drive) override {
    if (drive == driveListLetter) return;  // no change, no report
    driveListLetter = drive;
    TestPickedDrive(drive, lastDrive, dirs_, *this);
  }
  TDriveAccessAnswer AskDriveAccess(const std::string& message) override {
    messages.push_back(message);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected box: " << message;
      return TDriveAccessAnswer::Cancel;
    }
    const TDriveAccessAnswer answer = answers.front();
    answers.pop_front();
    // The user puts the medium in before answering.
    if (mediumInsertedAfterBox != 0 && messages.size() == mediumInsertedAfterBox) dirs_.Add(DriveRoot(slowDrive));
    return answer;
  }

  char driveListLetter = 'C';
  char lastDrive = 0;
  char directoryListDrive;
  std::deque<TDriveAccessAnswer> answers;
  std::vector<std::string> messages;
  std::vector<char> switches;
  size_t mediumInsertedAfterBox = 0;
  char slowDrive = 0;

 private:
  TFakeDirectories& dirs_;
};

TEST(DriveCheck, ReadableDriveTakesTheDirectoryList) {
  TFakeDirectories dirs{"C:\\", "D:\\"};
  TFakeBrowseDialog dialog(dirs, 'C');
  dialog.UserPicks('D');
  EXPECT_TRUE(dialog.messages.empty());
  EXPECT_EQ(dialog.switches, std::vector<char>{'D'});
  EXPECT_EQ(dialog.lastDrive, 'C');
  EXPECT_EQ(dialog.driveListLetter, 'D');
}

TEST(DriveCheck, CancelGoesBackToTheLastDriveAndKeepsTheList) {
  TFakeDirectories dirs{"C:\\", "D:\\"};
  TFakeBrowseDialog dialog(dirs, 'C');
  dialog.answers = {TDriveAccessAnswer::Cancel};
  dialog.UserPicks('E');
  EXPECT_EQ(dialog.messages, std::vector<std::string>{"Unable to access E:\\"});
  EXPECT_EQ(dialog.driveListLetter, 'C');
  EXPECT_EQ(dialog.directoryListDrive, 'C');
  EXPECT_TRUE(dialog.switches.empty()) << "the directory list never left its drive";
}

// Retry, and any answer that is not Cancel, asks again until the medium is in.
TEST(DriveCheck, RetryRepeatsUntilTheDriveCanBeRead) {
  struct Case {
    std::deque<TDriveAccessAnswer> answers;
    size_t insertedAfter;
  };
  const std::vector<Case> cases = {
      {{TDriveAccessAnswer::Retry}, 1},
      {{TDriveAccessAnswer::Retry, TDriveAccessAnswer::Retry, TDriveAccessAnswer::Retry}, 3},
      {{TDriveAccessAnswer::Neither, TDriveAccessAnswer::Retry}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.insertedAfter);
    TFakeDirectories dirs{"C:\\"};
    TFakeBrowseDialog dialog(dirs, 'C');
    dialog.answers = c.answers;
    dialog.slowDrive = 'A';
    dialog.mediumInsertedAfterBox = c.insertedAfter;
    dialog.UserPicks('A');
    EXPECT_EQ(dialog.messages, std::vector<std::string>(c.insertedAfter, "Unable to access A:\\"));
    EXPECT_EQ(dialog.switches, std::vector<char>{'A'});
    EXPECT_EQ(dialog.driveListLetter, 'A');
  }
}

TEST(DriveCheck, RetriesThenCancelStillGoesBack) {
  TFakeDirectories dirs{"C:\\", "D:\\"};
  TFakeBrowseDialog dialog(dirs, 'D');
  dialog.driveListLetter = 'D';
  dialog.answers = {TDriveAccessAnswer::Retry, TDriveAccessAnswer::Retry, TDriveAccessAnswer::Cancel};
  dialog.UserPicks('E');
  EXPECT_EQ(dialog.messages.size(), 3u);
  EXPECT_EQ(dialog.driveListLetter, 'D');
  EXPECT_TRUE(dialog.switches.empty());
}

// The drive to go back to has lost its medium as well: it is asked about once, and a second
// Cancel leaves the drive list on it instead of going round for ever.
TEST(DriveCheck, CancelToAnUnreadableLastDriveEnds) {
  TFakeDirectories dirs{"C:\\"};
  TFakeBrowseDialog dialog(dirs, 'C');
  dialog.driveListLetter = 'A';
  dialog.answers = {TDriveAccessAnswer::Cancel, TDriveAccessAnswer::Cancel};
  dialog.UserPicks('E');
  const std::vector<std::string> expected = {"Unable to access E:\\", "Unable to access A:\\"};
  EXPECT_EQ(dialog.messages, expected);
  EXPECT_EQ(dialog.driveListLetter, 'A');
  EXPECT_EQ(dialog.directoryListDrive, 'C');
  EXPECT_TRUE(dialog.switches.empty());
}

// The list is already on the picked drive (say after a Cancel put the drive list back): it
// keeps its place; letters compare without case.
TEST(DriveCheck, PickingTheListsOwnDriveKeepsItsPlace) {
  TFakeDirectories dirs{"C:\\", "D:\\"};
  TFakeBrowseDialog dialog(dirs, 'c');
  dialog.driveListLetter = 'D';
  dialog.UserPicks('C');
  EXPECT_TRUE(dialog.switches.empty());
  EXPECT_TRUE(dialog.messages.empty());
}

}  // namespace
}  // namespace wendrix
