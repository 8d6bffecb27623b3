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
      {{"/D=C:\\x"}, "/D= and /BACKUP go with /S"},
      {{"/BACKUP"}, "/D= and /BACKUP go with /S"},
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

}  // namespace
}  // namespace wendrix
