// The lines an upgrade carries over from the older version's log.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/previous_install.h"

namespace wendrix {
namespace {

const std::string kDest = "C:\\Apps\\Zorbit\\";

TEST(PreviousInstallTest, CarriesOnlyFilesBelowTheDestinationOfTheSameProduct) {
  const std::vector<std::string> old = {
      "*** Install started: 1/2/2026 10:00:00 AM",
      "AppName: Zorbit",
      "Copy: C:\\Apps\\Zorbit\\zorbit.exe",
      "Copy: c:\\apps\\zorbit\\plugins\\old.dll",
      "Copy: C:\\Apps\\Zorbit\\..\\Other\\x.dll",
      "Copy: C:\\Apps\\Zorbit\\.\\x.dll",
      "Copy: C:\\Apps\\Zorbit\\a\\\\b.dll",
      "Copy: C:\\Apps\\Zorbit\\a/../../b.dll",
      "Copy: C:\\Apps\\Zorbit\\",
      "Copy: C:\\Apps\\Zorbit2\\x.dll",
      "Copy: C:\\Windows\\system32\\x.dll",
      "Copy: C:\\Apps\\Zorbit\\bad\x01name",
      "Copy: C:\\Apps\\Zorbit\\caf\xE9.txt",
      "RegKey: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\zorbit.exe",
      "CreateFile: C:\\Users\\me\\Desktop\\Zorbit.lnk",
      "CreateFile: C:\\Apps\\Zorbit\\zorbit.ini",
      "*** Install Completed: 1/2/2026 10:00:01 AM",
  };
  EXPECT_EQ(CarriedLogLines(old, "Zorbit", kDest),
            (std::vector<std::string>{"Copy: C:\\Apps\\Zorbit\\zorbit.exe", "Copy: c:\\apps\\zorbit\\plugins\\old.dll",
                                      "CreateFile: C:\\Apps\\Zorbit\\zorbit.ini"}));
  // Another product's log, or one without a name, gives nothing.
  EXPECT_TRUE(CarriedLogLines(old, "Zorbit Pro", kDest).empty());
  std::vector<std::string> nameless = old;
  nameless.erase(nameless.begin() + 1);
  EXPECT_TRUE(CarriedLogLines(nameless, "Zorbit", kDest).empty());
}

TEST(PreviousInstallTest, MissingLogHasNoLines) {
  EXPECT_TRUE(ReadLogLines("/nonexistent/folder/install.log").empty());
}

}  // namespace
}  // namespace wendrix
