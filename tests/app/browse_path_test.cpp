// The browser's path field rule and the directory it opens on.
#include <gtest/gtest.h>

#include "shell/core/browse_path.h"
#include "app/core/wizard_texts.h"
#include "shell/fake_directories.h"

namespace wendrix {
namespace {

using testing::TFakeDirectories;

TEST(BrowsePathText, AppendsTheTargetFolderWithOneBackslash) {
  struct Case {
    const char* listDirectory;
    const char* appendFolder;
    const char* field;
  };
  const Case cases[] = {
      {"C:\\Program Files", "Wendrix", "C:\\Program Files\\Wendrix"},
      {"D:\\", "Wendrix", "D:\\Wendrix"},  // a root keeps its one backslash
      {"D:\\Apps", "Wendrix", "D:\\Apps\\Wendrix"},
      {"D:\\Apps", "", "D:\\Apps"},        // nothing to append: the list's text unchanged
      {"D:\\", "", "D:\\"},
      {"\\\\server\\share", "Acme FTP", "\\\\server\\share\\Acme FTP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.listDirectory) + " + " + c.appendFolder);
    EXPECT_EQ(BrowsePathText(c.listDirectory, c.appendFolder), c.field);
  }
}

TEST(BrowseStartDirectory, InitialDirWhenItExistsElseTheProgramsDirectory) {
  const TFakeDirectories dirs{"C:\\", "C:\\Program Files", "E:\\"};
  const std::string program = "E:\\Downloads\\setup.exe";
  struct Case {
    const char* initialDir;
    const char* start;
  };
  const Case cases[] = {
      {"C:\\Program Files\\", "C:\\Program Files\\"},
      {"C:\\Missing\\", "E:\\Downloads\\"},
      {"", "E:\\Downloads\\"},
      {"C:\\", "C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initialDir);
    EXPECT_EQ(BrowseStartDirectory(c.initialDir, program, dirs), c.start);
  }
}

// The wizard hands the browser the default destination's parent.
TEST(BrowseStartDirectory, DefaultDestinationOpensOnItsParent) {
  const TFakeDirectories dirs{"C:\\", "C:\\Program Files"};
  const std::string start = BrowseStartDirectory(BrowseInitialDir("C:\\Program Files\\Wendrix"), "E:\\setup.exe", dirs);
  EXPECT_EQ(start, "C:\\Program Files\\");
}

}  // namespace
}  // namespace wendrix
