// The setup's command line: the wizard, quiet installs and what is refused.
#include <gtest/gtest.h>

#include "app/core/setup_command_line.h"

namespace wendrix {
namespace {

TEST(SetupCommandLineTest, Accepted) {
  // Rows leave out scope when it is None, through the default member initializer; the rows show
  // switches matched in any letter case and any order, with /BACKUP before /S still accepted.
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
    // PrintToString shows the whole argument vector, so a failure names the row that broke.
    EXPECT_EQ(line.quiet, c.quiet) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.destination, c.destination) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.backup, c.backup) << testing::PrintToString(c.arguments);
    EXPECT_EQ(line.scope, c.scope) << testing::PrintToString(c.arguments);
  }
}

// Task names are judged one by one: an empty item from a leading or trailing comma, a lone or
// doubled '!', or a blank inside a name is refused, and /D=, /BACKUP and /TASKS= are refused
// without /S.
TEST(SetupCommandLineTest, Refused) {
  // A switch is echoed as typed, so the repeated /norestart is quoted in lower case; /D= and /DIR=
  // count as one switch, quotes are removed before a value is found empty, a scope switch takes no
  // value, and a dash does not mark a switch.
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"/X"}, "unknown argument /X"},
      {{"/S", "C:\\dir"}, "unknown argument C:\\dir"},
      {{"/S", "/S"}, "/S, /VERYSILENT and /SILENT: one of them, once"},
      {{"/VERYSILENT", "/SILENT"}, "/S, /VERYSILENT and /SILENT: one of them, once"},
      {{"/S", "/D=a", "/DIR=b"}, "/D= (or /DIR=) is given twice"},
      {{"/S", "/DIR=\"\""}, "/DIR= needs a directory"},
      {{"/LOG", "/LOG=x.txt"}, "/LOG is given twice"},
      {{"/LOG="}, "/LOG= needs a file"},
      {{"/NOCLOSEAPPLICATIONS", "/FORCECLOSEAPPLICATIONS"},
       "/NOCLOSEAPPLICATIONS and /FORCECLOSEAPPLICATIONS: one of them, once"},
      {{"/SUPPRESSMSGBOXES"}, "/SUPPRESSMSGBOXES and /POSTINSTALL go with /S, /VERYSILENT or /SILENT"},
      {{"/POSTINSTALL"}, "/SUPPRESSMSGBOXES and /POSTINSTALL go with /S, /VERYSILENT or /SILENT"},
      {{"/NORESTART", "/norestart"}, "/norestart is given twice"},
      {{"/LOGFILE"}, "unknown argument /LOGFILE"},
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
  // ADD_FAILURE records an accepted line without leaving the loop, so every row is checked even
  // after one fails.
  for (const auto& c : cases) {
    try {
      ParseSetupCommandLine(c.arguments);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.arguments);
    } catch (const ESetupCommandLineError& e) {
      // EXPECT_STREQ compares the whole text, so any change of wording in a message breaks its
      // row.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The deployment switches and their aliases.
TEST(SetupCommandLineTest, DeploymentSwitches) {
  // /SILENT makes a quiet install that still shows progress; the quotes around the /DIR= and /LOG=
  // values are stripped while the blank inside the log path stays.
  const TSetupCommandLine silent = ParseSetupCommandLine(
      {"/SILENT", "/DIR=\"C:\\Program Files\\Zorbit\"", "/SuppressMsgBoxes", "/NOCANCEL", "/NORESTART",
       "/LOG=\"C:\\logs\\setup log.txt\"", "/FORCECLOSEAPPLICATIONS", "/NORESTARTAPPLICATIONS",
       "/ALLOWDOWNGRADE", "/POSTINSTALL"});
  EXPECT_TRUE(silent.quiet);
  EXPECT_TRUE(silent.showProgress);
  EXPECT_EQ(silent.destination, "C:\\Program Files\\Zorbit");
  EXPECT_TRUE(silent.suppressMessageBoxes);
  EXPECT_TRUE(silent.noCancel);
  EXPECT_TRUE(silent.noRestart);
  EXPECT_EQ(silent.log, "C:\\logs\\setup log.txt");
  EXPECT_EQ(silent.closeApplications, TCloseApplications::ForceClose);
  EXPECT_FALSE(silent.restartApplications);
  EXPECT_TRUE(silent.allowDowngrade);
  EXPECT_TRUE(silent.runPostInstall);

  // /LOG with no value gives an empty log name, unlike leaving /LOG out, which gives nullopt;
  // /NOCLOSEAPPLICATIONS leaves restartApplications at its default of true.
  const TSetupCommandLine verySilent = ParseSetupCommandLine({"/verysilent", "/LOG", "/NOCLOSEAPPLICATIONS"});
  EXPECT_TRUE(verySilent.quiet);
  EXPECT_FALSE(verySilent.showProgress);
  EXPECT_EQ(verySilent.log, "");
  EXPECT_EQ(verySilent.closeApplications, TCloseApplications::DoNotClose);
  EXPECT_TRUE(verySilent.restartApplications);

  // The wizard takes the switches that do not depend on a quiet install.
  const TSetupCommandLine wizard = ParseSetupCommandLine({"/NOCANCEL", "/LOG=x.txt", "/ALLOWDOWNGRADE"});
  // Without a quiet switch, /NOCANCEL, /LOG= and /ALLOWDOWNGRADE are still accepted.
  EXPECT_FALSE(wizard.quiet);
  EXPECT_EQ(wizard.log, "x.txt");
  EXPECT_EQ(ParseSetupCommandLine({}).log, std::nullopt);
  // With no switches, running copies are closed by default.
  EXPECT_EQ(ParseSetupCommandLine({}).closeApplications, TCloseApplications::Close);
}

// The list as the command line gives it, quoted or not; blanks around items do not count.
TEST(SetupCommandLineTest, TaskLists) {
  // Each row is parsed after /S, since /TASKS= alone is refused; quotes are removed and blanks
  // trimmed around each item, and an empty value, quoted or not, gives an empty list, while an
  // empty item inside a list is refused.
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
