// Running copies of the product: which programs are closed, what the switches and the wizard's
// answer make of that, and the exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/running_programs.h"

namespace wendrix {
namespace {

// Keeps the ids in the order ProgramsToClose returns them, so each EXPECT_EQ below checks that
// order as well as which programs are chosen.
std::vector<uint32_t> Ids(const std::vector<TRunningProgram>& programs) {
  std::vector<uint32_t> ids;
  for (const TRunningProgram& p : programs) ids.push_back(p.processId);
  return ids;
}

// Below the destination at any depth, in any letter case and with either slash; a file to be
// replaced elsewhere; never a folder of the same name's prefix, or a process
// whose image could not be read, nor the processes excluded (the setup and its parent).
TEST(RunningProgramsTest, ProgramsToCloseHoldTheDestinationOrAFileToReplace) {
  // Ids 1 to 3 lie under the destination, 2 in lower case and 3 with forward slashes; 4 sits in a
  // sibling folder whose name merely starts with the destination's, 5 is the destination path
  // itself, and 8 has no image path.
  const std::vector<TRunningProgram> running = {
      {1, "C:\\Program Files\\Zorbit\\zorbit.exe", ""},
      {2, "c:\\program files\\zorbit\\bin\\helper.exe", ""},
      {3, "C:/Program Files/Zorbit/tool.exe", ""},
      {4, "C:\\Program Files\\Zorbit Extra\\other.exe", ""},
      {5, "C:\\Program Files\\Zorbit", ""},
      {6, "C:\\Windows\\zorbit-service.exe", ""},
      {7, "C:\\Windows\\notepad.exe", ""},
      {8, "", ""},
      {9, "C:\\Program Files\\Zorbit\\setup.exe", ""},
  };
  // Here 3 and 9 drop out as excluded ids, and 6 is kept only because it matches the file to
  // replace despite its different letter case, giving 1, 2 and 6.
  EXPECT_EQ(Ids(ProgramsToClose(running, "C:\\Program Files\\Zorbit", {"C:\\WINDOWS\\Zorbit-Service.exe"}, {9, 3})),
            (std::vector<uint32_t>{1, 2, 6}));
  // A trailing backslash on the destination changes nothing: with no exclusions 3 and 9 come back,
  // while 4 and 5 stay out.
  EXPECT_EQ(Ids(ProgramsToClose(running, "C:\\Program Files\\Zorbit\\", {}, {})),
            (std::vector<uint32_t>{1, 2, 3, 9}));
  // An empty destination with no files to replace matches nothing rather than every path.
  EXPECT_TRUE(ProgramsToClose(running, "", {}, {}).empty());
  EXPECT_TRUE(ProgramsToClose({}, "C:\\Program Files\\Zorbit", {}, {}).empty());
}

TEST(RunningProgramsTest, PlanFollowsSwitchesConfigurationAndAnswer) {
  // Each row gives the inputs and the expected close, force and restart: a LeaveThem answer clears
  // all three even under ForceClose, force is set only with ForceClose, and restart needs the
  // switch, the configuration and some closing.
  const struct {
    TCloseApplications closing;
    bool restartSwitch;  // false: /NORESTARTAPPLICATIONS
    bool restartConfigured;
    std::optional<TCloseAnswer> answer;  // nullopt: quiet
    bool close, force, restart;
  } cases[] = {
      {TCloseApplications::Close, true, true, std::nullopt, true, false, true},
      {TCloseApplications::DoNotClose, true, true, std::nullopt, false, false, false},
      {TCloseApplications::ForceClose, true, true, std::nullopt, true, true, true},
      {TCloseApplications::Close, false, true, std::nullopt, true, false, false},
      {TCloseApplications::Close, true, false, std::nullopt, true, false, false},
      {TCloseApplications::Close, true, true, TCloseAnswer::CloseThem, true, false, true},
      {TCloseApplications::Close, true, true, TCloseAnswer::LeaveThem, false, false, false},
      {TCloseApplications::ForceClose, true, true, TCloseAnswer::LeaveThem, false, false, false},
      {TCloseApplications::ForceClose, false, true, TCloseAnswer::CloseThem, true, true, false},
  };
  for (const auto& c : cases) {
    TSetupCommandLine commandLine;
    commandLine.closeApplications = c.closing;
    commandLine.restartApplications = c.restartSwitch;
    const TClosePlan plan = PlanClosing(commandLine, c.restartConfigured, c.answer);
    // Labels a failing row with its inputs, enums printed as numbers and a missing answer as
    // quiet, because the loop gives no other trace of which row broke.
    const std::string row = std::to_string(static_cast<int>(c.closing)) + " " + std::to_string(c.restartSwitch) +
                            " " + std::to_string(c.restartConfigured) + " " +
                            (c.answer ? std::to_string(static_cast<int>(*c.answer)) : "quiet");
    EXPECT_EQ(plan.close, c.close) << row;
    EXPECT_EQ(plan.force, c.force) << row;
    EXPECT_EQ(plan.restart, c.restart) << row;
  }
}

TEST(RunningProgramsTest, CloseTimeoutIsWholeSecondsInRange) {
  // An empty setting gives the built-in default; otherwise plain digits from 1 to 3600 are taken.
  EXPECT_EQ(CloseTimeoutSeconds(""), kDefaultCloseTimeoutSeconds);
  EXPECT_EQ(CloseTimeoutSeconds("1"), 1);
  EXPECT_EQ(CloseTimeoutSeconds("3600"), 3600);
  // Each of these yields an empty result: out of range, signed, padded, suffixed, in exponent
  // form, or too large to fit.
  for (const char* bad : {"0", "3601", "-1", "+5", " 5", "5 ", "5s", "1e3", "99999999999999999999"})
    EXPECT_FALSE(CloseTimeoutSeconds(bad)) << bad;
}

TEST(RunningProgramsTest, RestartReplacementAndExitCode) {
  TFileEntry flagged, plain;
  flagged.RestartReplace = true;
  // With an empty setting the entry's own RestartReplace flag decides; kReplaceInUseNo refuses
  // even without an entry, and kReplaceInUseRestart allows it for an entry without the flag.
  EXPECT_TRUE(MayReplaceAtRestart("", &flagged));
  EXPECT_FALSE(MayReplaceAtRestart("", &plain));
  EXPECT_FALSE(MayReplaceAtRestart(kReplaceInUseNo, nullptr));
  EXPECT_TRUE(MayReplaceAtRestart(kReplaceInUseRestart, &plain));
  EXPECT_EQ(InstalledExitCode(false), 0);
  EXPECT_EQ(InstalledExitCode(true), 3010);
}

}  // namespace
}  // namespace wendrix
