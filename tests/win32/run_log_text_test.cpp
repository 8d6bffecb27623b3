// The administrator's log file's default names and the form of its lines, shared by the setup
// and the uninstaller.
#include <gtest/gtest.h>

#include "win32/core/run_log_text.h"

namespace wendrix {
namespace {

TEST(RunLogText, DefaultNamesCountFromOneInThreeDigits) {
  EXPECT_EQ(RunLogFileName("Setup Log", "2026-12-18", 1), "Setup Log 2026-12-18 #001.txt");
  EXPECT_EQ(RunLogFileName("Uninstall Log", "2026-01-02", 42), "Uninstall Log 2026-01-02 #042.txt");
  EXPECT_EQ(RunLogFileName("Setup Log", "2026-12-18", kRunLogMaxNumber), "Setup Log 2026-12-18 #999.txt");
}

TEST(RunLogText, EveryStepIsOneTimedLine) {
  EXPECT_EQ(RunLogLine("2026-12-18 01:02:03.004", "Folder made: C:\\Zorbit"),
            "2026-12-18 01:02:03.004   Folder made: C:\\Zorbit\r\n");
  // An error text's line breaks (and any other control character) would start a line that has
  // no time: they become blanks.
  EXPECT_EQ(RunLogLine("t", "Failed: disk full.\r\n\r\nNothing was changed.\t\x1b"),
            "t   Failed: disk full.    Nothing was changed.  \r\n");
  // UTF-8 passes as it is.
  EXPECT_EQ(RunLogLine("t", "Datei: C:\\Zörbit\\ü.txt"), "t   Datei: C:\\Zörbit\\ü.txt\r\n");
}

}  // namespace
}  // namespace wendrix
