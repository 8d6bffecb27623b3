// The install log file: CR LF after every line, each line on disk as soon as it is written,
// an older log replaced, and the system's text in its errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <unistd.h>

#include "app/core/install_log.h"
#include "compress/exceptions.h"

namespace wendrix {
namespace {

// Reads in binary so CR LF compares exactly; a missing file gives "".
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class InstallLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps separate test processes out of each other's folder.
    dir_ = std::filesystem::temp_directory_path() / ("wendrix-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

// Each line is read back while the log is still open, which matches only if it was already written
// out. After Close, a write must throw.
TEST_F(InstallLogTest, EachLineIsOnDiskWhenWritten) {
  const std::filesystem::path path = dir_ / "install.log";
  // Older content longer than the new lines shows the file was truncated, not overwritten in
  // place.
  std::ofstream(path) << "an older log, longer than the new one will be";
  TInstallLog log(path.string());
  EXPECT_EQ(ReadAll(path), "") << "an older log is replaced";
  log.WriteLine("*** Install started: 1/2/2003 4:05:06 AM");
  EXPECT_EQ(ReadAll(path), "*** Install started: 1/2/2003 4:05:06 AM\r\n");
  log.WriteLine("AppName: Wendrix");
  EXPECT_EQ(ReadAll(path), "*** Install started: 1/2/2003 4:05:06 AM\r\nAppName: Wendrix\r\n");
  log.Close();
  EXPECT_THROW(log.WriteLine("late"), EInOutError);
}

// The folder "missing" is never created, so creation fails, and the message must carry the path
// and the system's text.
TEST_F(InstallLogTest, ALogThatCannotBeCreatedSaysWhereAndWhy) {
  const std::string path = (dir_ / "missing" / "install.log").string();
  try {
    TInstallLog log(path);
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Could not create " + path + ": No such file or directory");
  }
}

TEST_F(InstallLogTest, AFullDiskIsAnError) {
  // /dev/full opens but fails every write for lack of space, so the error appears on the write.
  // The test is skipped where it is absent.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TInstallLog log("/dev/full");
  try {
    log.WriteLine("AppName: Wendrix");
    FAIL() << "no error";
  } catch (const EInOutError& e) {
    EXPECT_EQ(std::string(e.what()), "Could not write /dev/full: No space left on device");
  }
}

}  // namespace
}  // namespace wendrix
