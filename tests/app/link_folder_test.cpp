// The shortcut writer's folder rule: the shell folder named before the first backslash, the
// sub-path after it, the two registry messages, and the working directory of a target.
#include <gtest/gtest.h>

#include <map>

#include "shell/core/link_folder.h"

namespace wendrix {
namespace {

// Builds a lookup from a fixed map. A name absent from the map yields an empty string, not
// std::nullopt, so it stands for a readable Shell Folders key that lacks that item; nullopt is
// kept for the key itself being missing (see noKey below).
TShellFolderLookup Folders(std::map<std::string, std::string> values) {
  return [values](const std::string& name) -> std::optional<std::string> {
    auto it = values.find(name);
    return it == values.end() ? std::string() : it->second;
  };
}

// Only the first backslash splits. "Programs\\Wendrix\\Tools" looks up "Programs" and appends
// "Wendrix\\Tools\\". A leading backslash looks up the empty name, hence the "" entry, and every
// result ends with a backslash.
TEST(LinkFolderTest, SplitsAtTheFirstBackslash) {
  const TShellFolderLookup lookup =
      Folders({{"Desktop", "C:\\Users\\u\\Desktop"}, {"Programs", "C:\\Menu\\Programs"}, {"", "C:\\Unnamed"}});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Desktop", "C:\\Users\\u\\Desktop\\"},
      {"Programs\\Wendrix", "C:\\Menu\\Programs\\Wendrix\\"},
      {"Programs\\Wendrix\\Tools", "C:\\Menu\\Programs\\Wendrix\\Tools\\"},
      {"\\Wendrix", "C:\\Unnamed\\Wendrix\\"},
  };
  for (const auto& [linkFolder, expected] : cases) EXPECT_EQ(LinkFolderDirectory(linkFolder, lookup), expected) << linkFolder;
}

TEST(LinkFolderTest, MissingKeyAndMissingValueRaiseTheirMessages) {
  // Returns nullopt for every name, so the key message comes out whatever folder is asked for.
  const TShellFolderLookup noKey = [](const std::string&) { return std::optional<std::string>(); };
  const TShellFolderLookup some = Folders({{"Desktop", "C:\\Desktop"}});
  struct Case {
    std::string linkFolder;
    // Points at the two locals above, which live until the end of the test.
    const TShellFolderLookup* lookup;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"Desktop", &noKey,
       "Folder key \"\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\" not found"},
      {"SendTo", &some, "\"SendTo\" item not found in registry"},
      {"Programs\\Wendrix", &some, "\"Programs\" item not found in registry"},
      {"\\Wendrix", &some, "\"\" item not found in registry"},
  };
  for (const Case& c : cases) {
    try {
      LinkFolderDirectory(c.linkFolder, *c.lookup);
      // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
      ADD_FAILURE() << "no error for " << c.linkFolder;
    } catch (const ERegistryException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// The directory part keeps its trailing backslash, a drive-relative name keeps just "C:", and a
// bare name or empty text gives "".
TEST(LinkFolderTest, WorkDirIsTheTargetsDirectoryPart) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"C:\\Program Files\\Wendrix\\Wendrix.exe", "C:\\Program Files\\Wendrix\\"},
      {"C:Wendrix.exe", "C:"},
      {"Wendrix.exe", ""},
      {"", ""},
  };
  for (const auto& [fileName, expected] : cases) EXPECT_EQ(LinkWorkDir(fileName), expected) << fileName;
}

}  // namespace
}  // namespace wendrix
