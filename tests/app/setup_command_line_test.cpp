// The setup's command line: the wizard, quiet installs and what is refused.
#include <gtest/gtest.h>

#include "app/core/setup_command_line.h"

namespace wendrix {
namespace {

TEST(SetupCommandLineTest, Accepted) {
  const struct {
    std::vector<std::string> arguments;
    bool quiet;
    std::optional<std::string> destination;
    bool backup;
    TScopeSwitch scope = TScopeSwitch::None;
  } cases[] = {
      {{}, false, std::nullopt, false},
      {{"/S"}, true, std::nullopt, false},
      {{"/s", "/D=C:\\Program Files\\Acme Viewer"}, true, "C:\\Program Files\\Acme Viewer", false},
      {{"/d=D:\\x", "/S", "/Backup"}, true, "D:\\x", true},
      {{"/BACKUP", "/S"}, true, std::nullopt, true},
      // The scope switches serve the wizard too.
      {{"/CURRENTUSER"}, false, std::nullopt, false, TScopeSwitch::CurrentUser},
      {{"/allusers"}, false, std::nullopt, false, TScopeSwitch::AllUsers},
      {{"/S", "/CurrentUser", "/D=D:\\x"}, true, "D:\\x", false, TScopeSwitch::CurrentUser},
  };
  for (const auto& c : cases) {
    const TSetupCommandLine line = ParseSetupCommandLine(c.arguments);
    EXPECT_EQ(line.quiet, c.quiet) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.destination, c.destination) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.backup, c.backup) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.scope, c.scope) << testing::PrintToString(c.arguments);
  }
}

TEST(SetupCommandLineTest, Refused) {
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"/X"}, "unknown argument /X"},
      {{"/S", "C:\\dir"}, "unknown argument C:\\dir"},
      {{"/S", "/S"}, "/S is given twice"},
      {{"/S", "/D=a", "/D=b"}, "/D= is given twice"},
      {{"/S", "/D="}, "/D= needs a directory"},
      {{"/D=C:\\x"}, "/D=, /BACKUP and /TASKS= go with /S"},
      {{"/BACKUP"}, "/D=, /BACKUP and /TASKS= go with /S"},
      {{"/TASKS=a"}, "/D=, /BACKUP and /TASKS= go with /S"},
      {{"/S", "/TASKS=a", "/tasks=b"}, "/TASKS= is given twice"},
      {{"/S", "/TASKS=a,"}, "/TASKS= holds \"\", which is no task's name"},
      {{"/S", "/TASKS=,a"}, "/TASKS= holds \"\", which is no task's name"},
      {{"/S", "/TASKS=a,!"}, "/TASKS= holds \"!\", which is no task's name"},
      {{"/S", "/TASKS=desk icon"}, "/TASKS= holds \"desk icon\", which is no task's name"},
      {{"/S", "/TASKS=!!a"}, "/TASKS= holds \"!!a\", which is no task's name"},
      {{"-S"}, "unknown argument -S"},
      {{"/CURRENTUSER", "/ALLUSERS"}, "/CURRENTUSER and /ALLUSERS exclude each other"},
      {{"/S", "/allusers", "/CurrentUser"}, "/CURRENTUSER and /ALLUSERS exclude each other"},
      {{"/CURRENTUSER", "/currentuser"}, "/currentuser is given twice"},
      {{"/S", "/ALLUSERS", "/ALLUSERS"}, "/ALLUSERS is given twice"},
      {{"/USER"}, "unknown argument /USER"},
      {{"/CURRENTUSER=1"}, "unknown argument /CURRENTUSER=1"},
  };
  for (const auto& c : cases) {
    try {
      ParseSetupCommandLine(c.arguments);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.arguments);
    } catch (const ESetupCommandLineError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The list as the command line gives it, quoted or not; blanks around items do not count.
TEST(SetupCommandLineTest, TaskLists) {
  const struct {
    std::string argument;
    std::vector<std::string> items;
  } cases[] = {
      {"/TASKS=desktopicon", {"desktopicon"}},
      {"/tasks=\"desktopicon,!docs\"", {"desktopicon", "!docs"}},
      {"/TASKS=a, !b ,c_2", {"a", "!b", "c_2"}},
      {"/TASKS=", {}},
      {"/TASKS=\"\"", {}},
  };
  for (const auto& c : cases) {
    const TSetupCommandLine line = ParseSetupCommandLine({"/S", c.argument});
    EXPECT_EQ(line.tasks, c.items) << c.argument;
  }
}

}  // namespace
}  // namespace wendrix
