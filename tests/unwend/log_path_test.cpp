// The path rule for what the install log may name, and path comparison as Windows does it.
#include <gtest/gtest.h>

#include <string>

#include "unwend/core/log_path.h"

namespace wendrix::unwend {
namespace {

TEST(LocalPath, AcceptsOnlyAbsolutePathsOnALocalDriveWithoutParentSteps) {
  struct Case {
    const char* path;
    bool good;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Wendrix\\Wendrix.exe", true},
      {"d:\\x", true},
      {"C:\\Program Files\\Wendrix\\\\wendrix.ini", true},  // a destination chosen with a trailing backslash
      {"C:\\a\\..b\\c..\\d", true},                         // dots inside a name are fine
      {"C:\\a\\.hidden", true},
      {"C:\\a\\..\\Windows\\x.dll", false},
      {"C:\\a\\..", false},
      {"C:\\a\\.\\b", false},
      {"C:\\a\\. .\\b", false},   // Windows drops trailing dots and blanks
      {"C:\\a\\...\\b", false},
      {"C:\\a/../b", false},      // '/' separates too
      {"\\\\server\\share\\x", false},
      {"\\\\?\\C:\\x", false},
      {"\\\\.\\PhysicalDrive0", false},
      {"\\Windows\\x", false},
      {"Wendrix.exe", false},
      {"C:Wendrix.exe", false},
      {"1:\\x", false},
      {"C:\\", false},            // a whole drive is no file of ours
      {"C:\\\\", false},
      {"C:\\a\\b:stream", false},
      {"C:\\a\\b*", false},
      {"C:\\a\\b?", false},
      {"C:\\a\\\"b\"", false},
      {"C:\\a\\b\rc", false},
      {"", false},
  };
  for (const Case& c : cases) {
    const std::string problem = LocalPathProblem(c.path);
    EXPECT_EQ(problem.empty(), c.good) << c.path << ": " << problem;
  }
}

TEST(LocalPath, CanonicalFormAndComparison) {
  EXPECT_EQ(CanonicalPath("C:\\Program Files\\Wendrix\\\\wendrix.ini"), "C:\\Program Files\\Wendrix\\wendrix.ini");
  EXPECT_EQ(CanonicalPath("C:/a//b/"), "C:\\a\\b");
  EXPECT_EQ(CanonicalPath("C:\\"), "C:\\");
  EXPECT_TRUE(SamePath("c:\\PROGRAM FILES\\wendrix\\", "C:\\Program Files\\Wendrix"));
  EXPECT_FALSE(SamePath("C:\\Program Files\\Wendrix2", "C:\\Program Files\\Wendrix"));
  // Only ASCII letters fold: 0xC4 and 0xE4 are different names here.
  EXPECT_FALSE(SamePath("C:\\\xC4", "C:\\\xE4"));
  EXPECT_EQ(ParentFolder("C:\\a\\b\\c.txt"), "C:\\a\\b");
  EXPECT_EQ(ParentFolder("C:\\install.log"), "C:\\");
  EXPECT_EQ(ParentFolder("C:\\"), "");
  EXPECT_EQ(LastName("C:\\a\\\\Wendrix.exe"), "Wendrix.exe");
  EXPECT_TRUE(IsInside("C:\\Menu\\Programs\\Wendrix", "c:\\menu\\programs\\"));
  EXPECT_FALSE(IsInside("C:\\Menu\\Programs", "C:\\Menu\\Programs"));
  EXPECT_FALSE(IsInside("C:\\Menu\\ProgramsX\\Wendrix", "C:\\Menu\\Programs"));
}

}  // namespace
}  // namespace wendrix::unwend
