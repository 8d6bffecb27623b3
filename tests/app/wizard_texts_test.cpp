// The wizard's texts and the path rules it builds on: parent directories, trailing
// backslashes and the creation of a destination with its missing parents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/core/directories.h"
#include "shell/core/path_text.h"
#include "app/core/wizard_texts.h"
#include "compress/exceptions.h"
#include "shell/fake_directories.h"

namespace wendrix {
namespace {

using testing::TFakeDirectories;

// The product name is filled in at both places in the welcome text, and the caption just appends "
// Setup" to the name it is given, version included.
TEST(WizardTexts, NameTheProductWhereverItAppears) {
  EXPECT_EQ(WelcomeText("Wendrix"),
            "Welcome to the Wendrix Setup program.  This program will install Wendrix on your computer.");
  EXPECT_EQ(WelcomeText("Acme FTP"),
            "Welcome to the Acme FTP Setup program.  This program will install Acme FTP on your computer.");
  EXPECT_EQ(FinishText("Acme FTP"),
            "Acme FTP has been successfully installed on your computer.  You can run it by double-clicking on its icon.");
  EXPECT_EQ(SetupCaption("Wendrix 2.71"), "Wendrix 2.71 Setup");
}

// The directory is framed by pairs of bare carriage returns with no line feed anywhere, so an
// empty directory leaves four carriage returns in a row.
TEST(WizardTexts, CreationQuestionFramesTheDirectoryWithCarriageReturns) {
  EXPECT_EQ(CreationQuestion("D:\\Apps\\Wendrix"),
            "The directory: \r\r" "D:\\Apps\\Wendrix" "\r\r does not exist.  Do you want to create it ? ");
  EXPECT_EQ(CreationQuestion(""), "The directory: \r\r\r\r does not exist.  Do you want to create it ? ");
  EXPECT_EQ(CreationQuestion("x").find('\n'), std::string::npos);
}

// Every case must split so that the directory part followed by the name part rebuilds the path
// exactly; the split falls after the last backslash or colon, as "C:\a:b\c" and "D:Wendrix" show.
TEST(PathText, DirectoryAndFileParts) {
  struct Case {
    const char* path;
    const char* directory;  // ExtractFilePath, also the browser's InitialDir for a destination
    const char* name;       // ExtractFileName
  };
  const Case cases[] = {
      {"C:\\Program Files\\Wendrix", "C:\\Program Files\\", "Wendrix"},
      {"D:\\Apps", "D:\\", "Apps"},
      {"C:\\", "C:\\", ""},
      {"D:Wendrix", "D:", "Wendrix"},                  // drive colon, no backslash
      {"C:\\a:b\\c", "C:\\a:b\\", "c"},                 // the last delimiter wins
      {"\\\\server\\share\\Wendrix", "\\\\server\\share\\", "Wendrix"},
      {"Wendrix", "", "Wendrix"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(ExtractFilePath(c.path), c.directory);
    // The browser's initial directory must match ExtractFilePath in every case, so a change to
    // either has to keep them in step.
    EXPECT_EQ(BrowseInitialDir(c.path), c.directory);
    EXPECT_EQ(ExtractFileName(c.path), c.name);
    EXPECT_EQ(ExtractFilePath(c.path) + ExtractFileName(c.path), c.path);
  }
}

// At most one backslash is added or removed: "D:\Apps\\" keeps both when including and loses just
// one when excluding, and excluding from "D:\" leaves the bare drive "D:".
TEST(PathText, TrailingBackslash) {
  struct Case {
    const char* path;
    const char* included;
    const char* excluded;
  };
  const Case cases[] = {
      {"D:\\Apps", "D:\\Apps\\", "D:\\Apps"},
      {"D:\\", "D:\\", "D:"},
      {"D:\\Apps\\\\", "D:\\Apps\\\\", "D:\\Apps\\"},  // only one is ensured or dropped
      {"", "\\", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(IncludeTrailingBackslash(c.path), c.included);
    EXPECT_EQ(ExcludeTrailingBackslash(c.path), c.excluded);
  }
}

// Expected lists follow creation order, outermost first; since "C:\" and "C:\Program Files"
// already exist, only deeper levels are made, and a doubled backslash makes its parent "C:\Program
// Files\Wendrix" while staying inside the inner name.
TEST(ForceDirectories, CreatesMissingLevelsOutermostFirst) {
  struct Case {
    const char* path;
    std::vector<std::string> created;
  };
  const std::vector<Case> cases = {
      {"C:\\Program Files\\Wendrix", {"C:\\Program Files\\Wendrix"}},
      {"C:\\Program Files\\Wendrix\\", {"C:\\Program Files\\Wendrix"}},
      {"C:\\Program Files\\Wendrix\\\\Backup", {"C:\\Program Files\\Wendrix", "C:\\Program Files\\Wendrix\\\\Backup"}},
      {"C:\\a\\b\\c", {"C:\\a", "C:\\a\\b", "C:\\a\\b\\c"}},
      {"C:\\Program Files", {}},  // exists
      {"C:\\", {}},
      {"C:", {}},
      {"\\top\\sub", {"\\top", "\\top\\sub"}},  // rooted on the current drive
      {"rel\\sub", {"rel", "rel\\sub"}},        // below the current directory
      {"ab", {"ab"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // A fresh fake for each case stops directories made in one case from already existing in the
    // next.
    TFakeDirectories dirs{"C:\\", "C:\\Program Files"};
    EXPECT_TRUE(ForceDirectories(c.path, dirs));
    EXPECT_EQ(dirs.created, c.created);
    EXPECT_TRUE(dirs.refusedCalls.empty());
  }
}

// After "C:\locked" is refused, no deeper level is tried and nothing counts as created; with no
// directories known at all, the first refused call is "Q:\x", not the drive itself.
TEST(ForceDirectories, StopsAtTheFirstRefusal) {
  TFakeDirectories dirs{"C:\\"};
  dirs.refused.insert("C:\\locked");
  EXPECT_FALSE(ForceDirectories("C:\\locked\\a\\b", dirs));
  EXPECT_TRUE(dirs.created.empty());
  EXPECT_EQ(dirs.refusedCalls, std::vector<std::string>{"C:\\locked"});

  TFakeDirectories noDrive;
  EXPECT_FALSE(ForceDirectories("Q:\\x\\y", noDrive));
  EXPECT_EQ(noDrive.refusedCalls, std::vector<std::string>{"Q:\\x"});
}

// An empty path throws EInOutError with the fixed message instead of returning false, and nothing
// is created before the throw.
TEST(ForceDirectories, EmptyPathIsThePlatformError) {
  TFakeDirectories dirs{"C:\\"};
  try {
    ForceDirectories("", dirs);
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_STREQ(e.what(), kMsgCannotCreateDir);
    EXPECT_STREQ(e.what(), "Unable to create directory");
  }
  EXPECT_TRUE(dirs.created.empty());
}

}  // namespace
}  // namespace wendrix
