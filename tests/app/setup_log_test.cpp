// The administrator's log (/LOG) as the setup writes it: the header from a made-up machine, the
// command line with a password masked, values as they read, and the lines an installation on
// the fake machine reports, installed and taken back; and the lock's name that keeps two
// setups of one product apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/core/installation.h"
#include "app/core/setup_command_line.h"
#include "app/core/setup_instance.h"
#include "app/core/setup_log.h"
#include "app/core/setup_log_lines.h"
#include "install_fakes.h"
#include "wendrix_setup.h"

namespace wendrix {
namespace {

using testing::TFakeInstallSystem;
using testing::TFakeInstallView;
using testing::TProductFile;
using testing::WriteProductArchive;
namespace fs = std::filesystem;

// The header is six lines in a fixed order: product and version, program, command line, Windows,
// scope, rights. An argument holding a blank is quoted whole, as "/DIR=C:\Apps\Zorbit 2" shows.
TEST(SetupLogLines, HeaderTellsProductCommandLineAndMachine) {
  const TSetupLogMachine machine{.windows = "10.0 build 19045, 64-bit", .administrator = true,
                                 .program = "C:\\Downloads\\Zorbit Setup.exe"};
  EXPECT_EQ(SetupLogHeader("Zorbit", "1.2", {"/SILENT", "/DIR=C:\\Apps\\Zorbit 2", "/LOG"}, TInstallScope::Machine,
                           machine),
            (std::vector<std::string>{"Setup of Zorbit 1.2", "Setup program: C:\\Downloads\\Zorbit Setup.exe",
                                      "Command line: /SILENT \"/DIR=C:\\Apps\\Zorbit 2\" /LOG",
                                      "Windows: 10.0 build 19045, 64-bit", "Scope: all users (the machine)",
                                      "Rights: administrator"}));
  // With an empty version, the first line drops both the version and its space. With no arguments,
  // "Command line: " keeps its trailing blank. A machine record with administrator left unset
  // reads as a standard user.
  const auto user = SetupLogHeader("Zorbit", "", {}, TInstallScope::User, TSetupLogMachine{.windows = "6.1 build 7601, 32-bit"});
  EXPECT_EQ(user[0], "Setup of Zorbit");
  EXPECT_EQ(user[2], "Command line: ");
  EXPECT_EQ(user[4], "Scope: the current user");
  EXPECT_EQ(user[5], "Rights: standard user");
}

// A switch whose name ends in "password", in any case, has its value replaced by ***. Masking
// happens before quoting, so "/ftppassword=a b" is written unquoted even though its real value
// holds a blank.
TEST(SetupLogLines, PasswordsOnTheCommandLineAreMasked) {
  EXPECT_EQ(LoggedCommandLine({"/S", "/PASSWORD=hunter2", "/ftppassword=a b", "/D=C:\\x"}),
            "/S /PASSWORD=*** /ftppassword=*** /D=C:\\x");
  // Only a switch's value is a secret; a path that happens to hold the word is not.
  EXPECT_EQ(LoggedCommandLine({"/D=C:\\PASSWORD"}), "/D=C:\\PASSWORD");
}

// Each value is rendered by its type. String types are quoted, and multi-string parts are joined
// by "|". Numbers are read little-endian: bytes 2a 01 00 00 give 0x012a = 298, and a 1 in the
// fifth of eight bytes gives 2^32 = 4294967296. Data whose length does not fit its type falls back
// to hex.
TEST(SetupLogLines, ValuesReadAsTheirType) {
  struct Case {
    uint32_t type;
    std::string data;
    std::string shown;
  };
  const Case cases[] = {
      {kRegSz, "C:\\Program Files\\Z\\z.exe", "\"C:\\Program Files\\Z\\z.exe\""},
      {kRegExpandSz, "%ProgramFiles%\\Z", "\"%ProgramFiles%\\Z\""},
      {kRegMultiSz, std::string("one\0two", 7), "\"one|two\""},
      {kRegDword, std::string("\x2a\x01\0\0", 4), "298"},
      {kRegQword, std::string("\0\0\0\0\x01\0\0\0", 8), "4294967296"},
      {kRegDword, std::string("\x01\x02", 2), "hex:01,02"},  // not a DWORD's size: as bytes
      {kRegBinary, std::string("\x00\xff", 2), "hex:00,ff"},
      {kRegBinary, std::string(65, 'A'), "hex:" + [] {
         // Builds the expected hex for 64 bytes of 'A' (0x41). The 65th byte appears only as
         // ",...", so binary data is cut after 64 bytes.
         std::string bytes;
         for (int i = 0; i < 64; ++i) bytes += i ? ",41" : "41";
         return bytes;
       }() + ",..."},
  };
  for (const Case& c : cases) EXPECT_EQ(LoggedValueData(c.type, c.data), c.shown) << c.shown;
}

// Known codes carry their meaning in parentheses, and an unknown code such as 7 carries none. The
// codes 3010 and 1618 match Windows Installer's codes for a needed restart and for another
// installation already running.
TEST(SetupLogLines, ExitCodesSayWhatTheyMean) {
  EXPECT_EQ(ExitCodeLine(0), "Exit code: 0 (installed)");
  EXPECT_EQ(ExitCodeLine(1), "Exit code: 1 (failed)");
  EXPECT_EQ(ExitCodeLine(2), "Exit code: 2 (bad command line or cancelled)");
  EXPECT_EQ(ExitCodeLine(3010), "Exit code: 3010 (installed, restart needed)");
  EXPECT_EQ(ExitCodeLine(1618), "Exit code: 1618 (another setup of the product is running)");
  EXPECT_EQ(ExitCodeLine(7), "Exit code: 7");
}

TEST(SetupInstance, OneLockPerProductAndScope) {
  const std::string machine = SetupInstanceLockName("Zorbit", TInstallScope::Machine);
  EXPECT_TRUE(machine.starts_with("Global\\WendrixSetup-")) << machine;
  EXPECT_TRUE(SetupInstanceLockName("Zorbit", TInstallScope::User).starts_with("Local\\WendrixSetup-"));
  // The uninstall key's name decides, without regard to case, as the registry compares it.
  EXPECT_EQ(SetupInstanceLockName("ZORBIT", TInstallScope::Machine), machine);
  EXPECT_NE(SetupInstanceLockName("Zorbit Pro", TInstallScope::Machine), machine);
  // Any name makes a valid object name: one backslash (the namespace's), a fixed length.
  const std::string odd = SetupInstanceLockName("a\\b/c:" + std::string(300, 'x'), TInstallScope::Machine);
  EXPECT_EQ(std::count(odd.begin(), odd.end(), '\\'), 1) << odd;
  EXPECT_EQ(odd.size(), machine.size());
}

// The lines an installation reports while a log is open.
class SetupLogInstallTest : public ::testing::Test {
 protected:
  // The folder name carries the process id and the test's name, so parallel runs and separate
  // tests never share a folder. Removing the folder first clears anything left by an earlier run
  // that crashed.
  void SetUp() override {
    root_ = (fs::temp_directory_path() / ("wendrix-setuplog-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
    fs::remove_all(root_);
    fs::create_directories(root_ + "/windows");
    fs::create_directories(root_ + "/Program Files");
    // The archive holds four files, one of them under data\, so the log must also report the
    // folder made for it.
    archive_ = WriteProductArchive(root_ + "/product.wpk", {{"Wendrix.exe", std::string(5000, 'w')},
                                                             {"unwend.exe", std::string(3000, 'u')},
                                                             {"data\\help.txt", "help"},
                                                             {"whatsnew.txt", "new"}});
    dest_ = root_ + "\\Program Files\\Wendrix";
    system_ = std::make_unique<TFakeInstallSystem>(archive_);
    // The writer collects every log line into lines_. Setting it is what turns logging on, as the
    // last test's check of SetupLogOn shows.
    SetSetupLogWriter([this](std::string_view line) { lines_.emplace_back(line); });
  }
  void TearDown() override {
    // The writer captures this. Clearing it before the fixture is destroyed keeps a later log line
    // from writing into a dead object.
    SetSetupLogWriter({});
    fs::remove_all(root_);
  }

  // Each call builds a fresh TInstallation over the same system_, so a second call finds what the
  // first one installed.
  TInstallOutcome Install() {
    view_.answers = {TConfirmAnswer::Yes};
    TStringList archiveFiles;
    // The installation gets a new, empty list of archive files on each call.
    TInstallation installation(setup_, root_ + "\\windows\\", view_, *system_, archiveFiles);
    return installation.Run(dest_, false);
  }

  bool Has(const std::string& line) const { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }
  bool HasStarting(const std::string& start) const {
    return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) { return l.starts_with(start); });
  }
  std::string All() const {
    std::string all;
    for (const std::string& line : lines_) all += line + "\n";
    return all;
  }

  std::string root_, archive_, dest_;
  TSetupControl setup_ = WendrixSetup();
  std::unique_ptr<TFakeInstallSystem> system_;
  TFakeInstallView view_;
  std::vector<std::string> lines_;
};

// Checks that every kind of change leaves its own line. The run must end with "Installation
// complete", and no line may hold a CR or LF, so each log entry stays on one line.
TEST_F(SetupLogInstallTest, EveryChangeHasItsLine) {
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  // The uninstall key is expected under HKLM because the setup from WendrixSetup installs for the
  // machine here.
  const std::string uninstall = std::string("HKLM\\") + kUninstallKey + setup_.ProgramName;
  EXPECT_TRUE(Has("Installing into " + dest_)) << All();
  EXPECT_TRUE(Has("Folder made: " + dest_)) << All();
  EXPECT_TRUE(Has("Folder made: " + dest_ + "\\data")) << All();
  EXPECT_TRUE(Has("File written: " + dest_ + "\\install.log")) << All();
  EXPECT_TRUE(Has("File written: " + dest_ + "\\Wendrix.exe")) << All();
  EXPECT_TRUE(Has("File written: " + dest_ + "\\data\\help.txt")) << All();
  EXPECT_TRUE(HasStarting("Registry key made: " + uninstall)) << All();
  EXPECT_TRUE(Has("Registry value: " + uninstall + " [InstallLocation] = \"" + dest_ + "\"")) << All();
  EXPECT_TRUE(HasStarting("Registry value: " + uninstall + " [EstimatedSize] = ")) << All();
  EXPECT_TRUE(HasStarting("Shortcut: ")) << All();
  EXPECT_EQ(lines_.back(), "Installation complete");
  for (const std::string& line : lines_) EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
}

TEST_F(SetupLogInstallTest, AReinstallTellsWhatItSetAside) {
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  // Clearing the lines first means only the second run's lines are checked.
  lines_.clear();
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  // On reinstall, the existing Wendrix.exe is first renamed with the ".~old" suffix. Once the
  // installation succeeds, that renamed copy is deleted, and both steps are logged.
  EXPECT_TRUE(Has("Set aside: " + dest_ + "\\Wendrix.exe as " + dest_ + "\\Wendrix.exe.~old")) << All();
  EXPECT_TRUE(Has("Replaced file dropped: " + dest_ + "\\Wendrix.exe.~old")) << All();
}

TEST_F(SetupLogInstallTest, AFailureTellsTheErrorAndTheRollback) {
  // Some way into the installation: files are written by then.
  system_->failAt = 60;
  // The injected failure escapes Run as an exception. Its text, along with the rollback, must
  // still have been logged by then.
  EXPECT_THROW(Install(), std::exception);
  EXPECT_TRUE(HasStarting("Failed: Injected failure: ")) << All();
  const auto rollback = std::find_if(lines_.begin(), lines_.end(),
                                     [](const std::string& l) { return l.starts_with("Rollback: "); });
  ASSERT_NE(rollback, lines_.end()) << All();
  EXPECT_TRUE(rollback->ends_with(" changes taken back")) << *rollback;
  // "Rollback: " is 10 characters and " changes taken back" is 19. Cutting both off leaves a text
  // such as "12 of 12", which must hold two equal counts that are not zero.
  const std::string counts = rollback->substr(10, rollback->size() - 10 - 19);
  const size_t of = counts.find(" of ");
  ASSERT_NE(of, std::string::npos) << *rollback;
  EXPECT_EQ(counts.substr(0, of), counts.substr(of + 4)) << "everything put back: " << *rollback;
  EXPECT_NE(counts.substr(0, of), "0") << *rollback;
  EXPECT_FALSE(HasStarting("Installation complete"));
}

// With the writer cleared, logging is off. The installation must still succeed with nothing
// logged.
TEST_F(SetupLogInstallTest, NothingIsReportedWithoutALog) {
  SetSetupLogWriter({});
  EXPECT_FALSE(SetupLogOn());
  ASSERT_EQ(Install(), TInstallOutcome::Installed);
  EXPECT_TRUE(lines_.empty());
}

}  // namespace
}  // namespace wendrix
