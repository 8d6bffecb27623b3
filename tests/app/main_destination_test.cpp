#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/core/default_destination.h"

namespace wendrix {
namespace {

TEST(DefaultDestination, ReplacesThePlaceholderWithTheProgramFilesDirectory) {
  struct Case {
    std::optional<std::string> stored;  // the registry value, if it could be read
    std::string targetPath;
    std::string expected;
  } cases[] = {
      {"C:\\Program Files", "%\\Wendrix", "C:\\Program Files\\Wendrix"},
      {"D:\\Apps", "%\\Wendrix", "D:\\Apps\\Wendrix"},
      {std::nullopt, "%\\Wendrix", "C:\\Program Files\\Wendrix"},
      {"D:\\Apps", "", "D:\\Apps"},
      // The first character goes whatever it is, also a backslash.
      {std::nullopt, "\\Wendrix", "C:\\Program FilesWendrix"},
      {"D:\\Apps", "#", "D:\\Apps"},
      // The stored text is used as it is, even empty.
      {"", "%\\Wendrix", "\\Wendrix"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DefaultDestination(ProgramFilesDirOr(c.stored), c.targetPath), c.expected)
        << (c.stored ? *c.stored : "<none>") << " + " << c.targetPath;
}

// An installed version's folder wins; an entry without one (or an empty one) does not.
TEST(DefaultDestination, InstalledVersionsFolderComesFirst) {
  EXPECT_EQ(InstalledOrDefault(std::string("D:\\Apps\\Zorbit"), "C:\\Program Files\\Zorbit"), "D:\\Apps\\Zorbit");
  EXPECT_EQ(InstalledOrDefault(std::nullopt, "C:\\Program Files\\Zorbit"), "C:\\Program Files\\Zorbit");
  EXPECT_EQ(InstalledOrDefault(std::string(), "C:\\Program Files\\Zorbit"), "C:\\Program Files\\Zorbit");
}

}  // namespace
}  // namespace wendrix
