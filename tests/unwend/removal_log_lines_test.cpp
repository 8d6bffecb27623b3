// The lines of the uninstaller's administrator's log (/LOG).
#include <gtest/gtest.h>

#include "unwend/core/removal_log_lines.h"

namespace wendrix::unwend {
namespace {

// The header is four lines, each with a fixed prefix, and administrator false prints "standard
// user".
TEST(RemovalLogLines, HeaderPlanReportAndExitCode) {
  EXPECT_EQ(UninstallLogHeader({.program = "C:\\Zorbit\\Uninstall Zorbit.exe", .arguments = "/S /LOG C:\\Zorbit\\install.log",
                                .windows = "10.0 build 19045, 64-bit", .administrator = false}),
            (std::vector<std::string>{"Uninstaller: C:\\Zorbit\\Uninstall Zorbit.exe",
                                      "Command line: /S /LOG C:\\Zorbit\\install.log",
                                      "Windows: 10.0 build 19045, 64-bit", "Rights: standard user"}));
  // Only appName, destination and perUser are set. A per-user plan adds the scope line naming the
  // current user.
  TRemovalPlan plan;
  plan.appName = "Zorbit";
  plan.destination = "C:\\Users\\a\\AppData\\Local\\Programs\\Zorbit";
  plan.perUser = true;
  EXPECT_EQ(UninstallLogPlanLines(plan), (std::vector<std::string>{"Removing Zorbit from " + plan.destination,
                                                                    "Scope: the current user"}));
  // Report lines come grouped: removed items first, then leftovers and kept folders, each with its
  // reason in parentheses.
  TRemovalReport report;
  report.removed = {"C:\\Zorbit\\zorbit.exe", "HKLM\\Software\\Zorbit"};
  report.leftovers = {{"C:\\Zorbit\\zorbit.dll", "in use"}};
  report.kept = {{"C:\\Zorbit", "not empty"}};
  EXPECT_EQ(UninstallLogReportLines(report),
            (std::vector<std::string>{"Removed: C:\\Zorbit\\zorbit.exe", "Removed: HKLM\\Software\\Zorbit",
                                      "Not removed: C:\\Zorbit\\zorbit.dll (in use)", "Kept: C:\\Zorbit (not empty)"}));
  // Each of the three exit codes prints with its own fixed meaning.
  EXPECT_EQ(UninstallExitCodeLine(0), "Exit code: 0 (everything removed)");
  EXPECT_EQ(UninstallExitCodeLine(1), "Exit code: 1 (something left or cancelled)");
  EXPECT_EQ(UninstallExitCodeLine(2), "Exit code: 2 (bad command line or install log)");
}

}  // namespace
}  // namespace wendrix::unwend
