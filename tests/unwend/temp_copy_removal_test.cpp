// The command that deletes the uninstaller's temporary copy at the user's next logon.
#include <gtest/gtest.h>

#include "unwend/core/temp_copy_removal.h"

namespace wendrix::unwend {
namespace {

// Each case gives a command processor path and a copy path, with the expected command or nullptr
// when TempCopyDeleteCommand must return no value. Spaces, "&" and parentheses are allowed because
// both paths end up inside quotes. A "%" in either path, a quote, a line break or an empty string
// is refused.
TEST(TempCopyRemoval, CommandQuotesBothPathsAndRefusesWhatTheCommandProcessorWouldChange) {
  const char kCmd[] = "C:\\windows\\system32\\cmd.exe";
  struct Case {
    const char* processor;
    const char* path;
    const char* command;  // nullptr: none
  };
  const Case cases[] = {
      {kCmd, "C:\\Users\\Ann Lee\\AppData\\Local\\Temp\\unw1A2B.tmp",
       "\"C:\\windows\\system32\\cmd.exe\" /d /c del /f /q \"C:\\Users\\Ann Lee\\AppData\\Local\\Temp\\unw1A2B.tmp\""},
      {kCmd, "C:\\Users\\R&D (x)\\Temp\\unw1.tmp",
       "\"C:\\windows\\system32\\cmd.exe\" /d /c del /f /q \"C:\\Users\\R&D (x)\\Temp\\unw1.tmp\""},
      {kCmd, "C:\\Users\\%USERNAME%\\Temp\\unw1.tmp", nullptr},
      {kCmd, "C:\\Temp\\a\"b.tmp", nullptr},
      {kCmd, "C:\\Temp\\a\nb.tmp", nullptr},
      {kCmd, "", nullptr},
      {"", "C:\\Temp\\unw1.tmp", nullptr},
      {"C:\\%x%\\cmd.exe", "C:\\Temp\\unw1.tmp", nullptr},
  };
  for (const Case& c : cases) {
    const auto command = TempCopyDeleteCommand(c.processor, c.path);
    if (c.command) {
      ASSERT_TRUE(command.has_value()) << c.path;
      EXPECT_EQ(*command, c.command);
    } else {
      // value_or("") puts the command that should not have been built into the failure message, so
      // a wrongly accepted path shows what it would have run.
      EXPECT_FALSE(command.has_value()) << c.path << " -> " << command.value_or("");
    }
  }
}

// The name uses the product name and only the copy's file name, not its folder.
TEST(TempCopyRemoval, RunOnceNameNamesTheProductAndTheCopy) {
  EXPECT_EQ(TempCopyRunOnceName("Quillo", "C:\\Users\\me\\Temp\\unw1A2B.tmp"), "Uninstall Quillo (unw1A2B.tmp)");
}

}  // namespace
}  // namespace wendrix::unwend
