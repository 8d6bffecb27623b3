// All or nothing: a failure at any step of an installation, or a cancel at any progress
// report, leaves the machine exactly as it was, over an empty destination and over an earlier
// installation; the payload is checked and the free space measured before anything is
// written; a file held open asks Retry or Cancel; the user's own data files are not logged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

#include <unistd.h>

#include "app/core/install_journal.h"
#include "app/core/install_log_lines.h"
#include "app/core/installation.h"
#include "app/core/payload_stream.h"
#include "app/core/running_programs.h"
#include "app/core/sha256.h"
#include "compress/archive/archive_writer.h"
#include "install_fakes.h"
#include "wendrix_setup.h"

namespace wendrix {
namespace {

using testing::TFakeInstallSystem;
using testing::TFakeInstallView;
using testing::TProductFile;
using testing::WriteProductArchive;
namespace fs = std::filesystem;

constexpr uint8_t kMethodLzh = 2;

std::string Letters(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string text(size, ' ');
  for (char& c : text) c = static_cast<char>('a' + random() % 26);
  return text;
}

// A version of the product: its files differ from one version to the next. A file in a
// subfolder shows that the folders made are taken back too.
std::vector<TProductFile> Product(unsigned version) {
  return {{"Wendrix.exe", Letters(30000, version * 10 + 1)}, {"Wendrix.hlp", Letters(3000, version * 10 + 2)},
          {"SITES.INI", "[Sites]\r\n"},                      {"unwend.exe", Letters(9000, version * 10 + 3)},
          {"data\\help.txt", "Help " + std::to_string(version)}, {"whatsnew.txt", "New " + std::to_string(version)}};
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(HostPath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(HostPath(path), std::ios::binary) << bytes;
}

class InstallationRollbackTest : public ::testing::Test {
 protected:
  static std::string MakeArchive(unsigned version) {
    const std::string path =
        (fs::temp_directory_path() / ("wendrix-rollback-" + std::to_string(::getpid()) + "-" +
                                      std::to_string(version) + ".wpk"))
            .string();
    return WriteProductArchive(path, Product(version));
  }
  static void SetUpTestSuite() {
    older_ = MakeArchive(1);
    newer_ = MakeArchive(2);
  }
  static void TearDownTestSuite() {
    fs::remove(older_);
    fs::remove(newer_);
  }

  void SetUp() override {
    root_ = (fs::temp_directory_path() / ("wendrix-rollback-" + std::to_string(::getpid()) + "-" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                .string();
    fs::remove_all(root_);
    fs::create_directories(root_ + "/windows");
    fs::create_directories(root_ + "/Program Files");
    dirName = root_ + "\\Program Files\\Wendrix";
    windowsDir = root_ + "\\windows\\";
    system = NewSystem(newer_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::unique_ptr<TFakeInstallSystem> NewSystem(const std::string& archive) {
    auto fake = std::make_unique<TFakeInstallSystem>(archive);
    fake->registry[{TRegistryRoot::ClassesRoot, kFtpCommandKey}][""] = "C:\\windows\\winebrowser.exe \"%1\"";
    fake->registry[{TRegistryRoot::ClassesRoot, kFtpIconKey}][""] = "browser icon";
    return fake;
  }

  // Runs the setup on the fake machine as it stands; Yes to the shortcuts.
  TInstallOutcome Install(TFakeInstallSystem& machine, bool backupFiles = false) {
    view = TFakeInstallView();
    view.answers = {TConfirmAnswer::Yes};
    TStringList archiveFiles;
    TInstallation installation(setup, windowsDir, view, machine, archiveFiles);
    const TInstallOutcome outcome = installation.Run(dirName, backupFiles);
    left = installation.RollbackLeft();
    return outcome;
  }

  // The earlier version installed, with the user's data beside it.
  void InstallOlderVersion() {
    auto older = NewSystem(older_);
    ASSERT_EQ(Install(*older), TInstallOutcome::Installed);
    system->registry = older->registry;
    system->linkFiles = older->linkFiles;
    system->linkFolders = older->linkFolders;
    WriteAll(dirName + "\\wendrix.ini", "user settings");
  }

  std::string State() const { return system->State(root_); }

  // A new machine, with the earlier version on it when asked; returns the number of calls a
  // full installation makes on it (0: not measured).
  int Prepare(bool earlier, bool backup, int measure = 1) {
    fs::remove_all(HostPath(dirName));
    fs::remove_all(HostPath(windowsDir));
    fs::create_directories(HostPath(windowsDir));
    system = NewSystem(newer_);
    if (earlier) InstallOlderVersion();
    if (!measure) return 0;
    system->calls = 0;
    Install(*system, backup);
    const int calls = system->calls;
    Prepare(earlier, backup, 0);
    system->calls = 0;
    return calls;
  }

  // The lines of one state that the other lacks, shortened: empty when they are equal.
  static std::string Difference(const std::string& before, const std::string& after) {
    auto lines = [](const std::string& text) {
      std::multiset<std::string> set;
      size_t from = 0;
      for (size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
        set.insert(text.substr(from, end - from).substr(0, 160));
      return set;
    };
    const auto a = lines(before), b = lines(after);
    std::string difference;
    for (const std::string& line : a)
      if (!b.count(line)) difference += "- " + line + "\n";
    for (const std::string& line : b)
      if (!a.count(line)) difference += "+ " + line + "\n";
    return difference;
  }

  static inline std::string older_, newer_;
  std::string root_, dirName, windowsDir;
  TSetupControl setup = WendrixSetup();
  TFakeInstallView view;
  std::unique_ptr<TFakeInstallSystem> system;
  std::vector<std::string> left;
};

// Every call the installation makes to the machine is failed in turn: each run that fails
// must leave the machine as it found it. (A failure in the ftp keys, which are optional, lets
// the run go on; then it must be complete.)
TEST_F(InstallationRollbackTest, AFailureAtAnyStepLeavesTheMachineAsItWas) {
  struct Case {
    bool earlier, backup;
  };
  for (const Case c : {Case{false, false}, Case{true, false}, Case{true, true}}) {
    SCOPED_TRACE(std::string(c.earlier ? "over the earlier version" : "fresh") + (c.backup ? ", backups" : ""));
    const int steps = Prepare(c.earlier, c.backup);
    int failures = 0;
    for (int failAt = 1; failAt <= steps; ++failAt) {
      Prepare(c.earlier, c.backup, 0);
      const std::string before = State();
      system->failAt = failAt;
      try {
        Install(*system, c.backup);
      } catch (const std::exception& error) {
        ++failures;
        SCOPED_TRACE(system->failedCall);
        ASSERT_NE(system->failedCall, "") << "failed by itself: " << error.what();
        ASSERT_EQ(Difference(before, State()), "");
        ASSERT_TRUE(left.empty()) << left.front();
        continue;
      }
      // Got through: the new version is in place, with backups when asked for.
      ASSERT_EQ(ReadAll(dirName + "\\data\\help.txt"), "Help 2") << system->failedCall;
      // (A backup that could not be moved stays where it was set aside.)
      const bool backedUp = fs::exists(HostPath(dirName + "\\Backup\\data\\help.txt")) ||
                            fs::exists(HostPath(dirName + "\\data\\help.txt.~old"));
      if (c.backup && c.earlier) {
        ASSERT_TRUE(backedUp) << system->failedCall;
      } else {
        ASSERT_FALSE(fs::exists(HostPath(dirName + "\\Backup\\data\\help.txt")));
      }
    }
    EXPECT_GT(failures, steps * 3 / 4);
  }
}

// Which calls were failed above: every file, registry value and shortcut, and the log's end.
TEST_F(InstallationRollbackTest, TheFailuresCoverEveryKindOfChange) {
  const int steps = Prepare(false, false);
  std::vector<std::string> failed;
  for (int failAt = 1; failAt <= steps; ++failAt) {
    Prepare(false, false, 0);
    system->failAt = failAt;
    try {
      Install(*system);
    } catch (const std::exception&) {
      failed.push_back(system->failedCall);
    }
  }
  auto failedAt = [&](const std::string& call) {
    return std::find(failed.begin(), failed.end(), call) != failed.end();
  };
  for (const char* name : {"Wendrix.exe", "Wendrix.hlp", "SITES.INI", "data\\help.txt", "whatsnew.txt"})
    EXPECT_TRUE(failedAt("FileExists " + dirName + "\\" + name)) << name;
  EXPECT_TRUE(failedAt("FileExists " + windowsDir + "unwend.exe"));
  const std::string uninstall = std::string(kUninstallKey) + "Wendrix";
  for (const char* value : {"DisplayName", "UninstallString", "PreviousFtpCommand"})
    EXPECT_TRUE(failedAt("WriteRegistryString " + uninstall + " " + value)) << value;
  for (const char* link : {"Wendrix", "whatsnew", "Uninstall Wendrix"})
    EXPECT_TRUE(failedAt("CreateShortcut " + std::string(link))) << link;
  ASSERT_FALSE(failed.empty());
  EXPECT_EQ(failed.back(), "DateTimeText") << "the log's completion line is the last step";
}

// A confirmed Cancel at each progress report of a reinstall, with and without backups.
TEST_F(InstallationRollbackTest, CancelAtAnyProgressReportLeavesTheEarlierInstallation) {
  for (const bool backup : {false, true}) {
    Prepare(true, backup, 0);
    const std::string before = State();
    for (size_t at = 0;; ++at) {
      SCOPED_TRACE(std::to_string(at) + (backup ? " with backups" : ""));
      TFakeInstallView cancelling;
      size_t seen = 0;
      cancelling.onProgress = [&](const std::string&, int32_t) {
        if (seen++ == at) cancelling.cancelled = true;
      };
      TStringList archiveFiles;
      TInstallation installation(setup, windowsDir, cancelling, *system, archiveFiles);
      if (installation.Run(dirName, backup) == TInstallOutcome::Installed) {
        // Past the last report: nothing was cancelled.
        EXPECT_GT(at, 10u);
        EXPECT_EQ(seen, at);
        break;
      }
      ASSERT_EQ(Difference(before, State()), "");
      ASSERT_TRUE(installation.RollbackLeft().empty());
      EXPECT_EQ(installation.RollbackNote(), kNothingChangedText);
    }
  }
}

// One flipped bit anywhere in the payload, or a payload cut short, is refused before the
// destination is touched.
TEST_F(InstallationRollbackTest, ADamagedPayloadIsRefusedBeforeAnythingIsWritten) {
  const std::string good = ReadAll(newer_);
  const std::string goodHash = TFakeInstallSystem(newer_).payloadHash.value();
  const std::string damagedPath = root_ + "/damaged.wpk";
  std::vector<std::string> damaged;
  for (size_t at = 0; at < good.size(); at += 211)
    for (int bit : {0, 7}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(bytes[at] ^ (1 << bit));
      damaged.push_back(bytes);
    }
  std::string lastBit = good;
  lastBit.back() = static_cast<char>(lastBit.back() ^ 1);
  damaged.push_back(lastBit);
  for (size_t length : {size_t{0}, size_t{10}, good.size() / 2, good.size() - 1}) damaged.push_back(good.substr(0, length));
  InstallOlderVersion();
  for (size_t i = 0; i < damaged.size(); ++i) {
    SCOPED_TRACE(i);
    WriteAll(damagedPath, damaged[i]);
    auto machine = NewSystem(damagedPath);
    machine->registry = system->registry;
    machine->linkFiles = system->linkFiles;
    machine->linkFolders = system->linkFolders;
    machine->payloadHash = goodHash;
    fs::remove(HostPath(damagedPath + ".state"));
    const std::string before = machine->State(root_);
    try {
      Install(*machine);
      FAIL() << "a damaged payload was installed";
    } catch (const ESetupDamaged& error) {
      EXPECT_STREQ(error.what(), kSetupDamagedText);
    }
    ASSERT_EQ(Difference(before, machine->State(root_)), "");
    ASSERT_TRUE(machine->writes.empty());
  }
  // No stored hash at all is no better than a wrong one.
  system->payloadHash.reset();
  EXPECT_THROW(Install(*system), ESetupDamaged);
}

// A payload in slices installs as one in the image does; a slice that is damaged is named in
// the refusal, before the destination is touched.
TEST_F(InstallationRollbackTest, APayloadInSlicesIsCheckedSliceBySliceBeforeAnythingIsWritten) {
  const std::string good = ReadAll(newer_);
  TPayloadLocator locator;
  constexpr size_t kSlice = 1000;
  for (size_t at = 0, n = 1; at < good.size(); at += kSlice, ++n) {
    const std::string bytes = good.substr(at, kSlice);
    locator.parts.push_back({"Setup-" + std::to_string(n) + ".bin", 0, static_cast<int64_t>(bytes.size()), ""});
    TSha256 hash;
    hash.Update(bytes.data(), bytes.size());
    locator.parts.back().sha256 = hash.HexDigest();
    WriteAll(root_ + "/" + locator.parts.back().file, bytes);
  }
  ASSERT_GE(locator.parts.size(), 3u);
  const auto sliced = [&](TFakeInstallSystem& machine) {
    machine.openPayload = [&] {
      return std::make_unique<TPayloadStream>(locator, root_ + "/Setup.exe", root_ + "/", nullptr);
    };
  };
  const std::string damagedName = locator.parts[1].file;
  std::string damaged = good.substr(kSlice, kSlice);
  damaged[kSlice / 2] = static_cast<char>(damaged[kSlice / 2] ^ 0x10);
  WriteAll(root_ + "/" + damagedName, damaged);
  sliced(*system);
  const std::string before = State();
  try {
    Install(*system);
    FAIL() << "a damaged slice was installed";
  } catch (const ESetupDamaged& error) {
    EXPECT_EQ(std::string(error.what()), "The setup's file " + damagedName +
                                             " is damaged: its data does not match the check stored with it. "
                                             "Please download it again.");
  }
  ASSERT_EQ(Difference(before, State()), "");
  ASSERT_TRUE(system->writes.empty());

  WriteAll(root_ + "/" + damagedName, good.substr(kSlice, kSlice));
  system = NewSystem(newer_);
  sliced(*system);
  ASSERT_EQ(Install(*system), TInstallOutcome::Installed);
  for (const TProductFile& f : Product(2))
    if (f.name != "unwend.exe") {
      EXPECT_EQ(ReadAll(dirName + "\\" + f.name), f.content) << f.name;
    }
}

TEST_F(InstallationRollbackTest, TheHashIsSha256) {
  struct Case {
    std::string text, digest;
  };
  const std::vector<Case> cases = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const Case& c : cases) {
    TSha256 hash;
    // In uneven pieces, so that the block buffer is exercised.
    for (size_t at = 0; at < c.text.size(); at += 37) hash.Update(c.text.data() + at, std::min<size_t>(37, c.text.size() - at));
    EXPECT_EQ(hash.HexDigest(), c.digest) << c.text.size();
  }
}

TEST_F(InstallationRollbackTest, TooLittleFreeSpaceIsRefusedWithBothFigures) {
  system->freeSpace = 20000;
  try {
    Install(*system);
    FAIL() << "installed into too little space";
  } catch (const ENotEnoughSpace& error) {
    EXPECT_EQ(std::string(error.what()), "There is not enough free space on the drive of " + dirName +
                                             ": the installation needs 52 KB, and 20 KB are free.");
  }
  EXPECT_FALSE(fs::exists(HostPath(dirName)));
  system->freeSpace = 10ull * 1024 * 1024 * 1024;
  EXPECT_EQ(Install(*system), TInstallOutcome::Installed);
}

// The program still running during a reinstall: the user is asked, with the file named,
// and Retry goes on once it is free; Cancel, and the quiet setup, take everything back.
TEST_F(InstallationRollbackTest, AFileInUseAsksRetryOrCancel) {
  InstallOlderVersion();
  const std::string before = State();
  const std::string program = dirName + "\\Wendrix.exe";
  system->inUse.insert(program);
  EXPECT_THROW(Install(*system), EFileInUse);
  ASSERT_EQ(view.retryQuestions.size(), 1u);
  EXPECT_NE(view.retryQuestions[0].find(program), std::string::npos) << view.retryQuestions[0];
  EXPECT_EQ(Difference(before, State()), "");

  int asked = 0;
  TFakeInstallView retrying;
  retrying.answers = {TConfirmAnswer::Yes};
  retrying.onRetry = [&] {
    if (++asked == 2) system->inUse.clear();  // closed after the second question
    return true;
  };
  TStringList archiveFiles;
  TInstallation installation(setup, windowsDir, retrying, *system, archiveFiles);
  EXPECT_EQ(installation.Run(dirName, false), TInstallOutcome::Installed);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ReadAll(program), Product(2)[0].content);
}

// A program that stays running where the configuration allows replacement at the next restart
// (ReplaceInUseFiles=restart): the new file is written beside it and its move recorded, last;
// the old file stays; the log names the new file for the uninstaller; nobody is asked. Where
// the system refuses the record (one user without administrator rights), everything is taken
// back, nothing left for the restart.
TEST_F(InstallationRollbackTest, AFileInUseIsReplacedAtTheNextRestartWhenAllowed) {
  InstallOlderVersion();
  const std::string before = State();
  const std::string program = dirName + "\\Wendrix.exe";
  const std::string beside = program + ".~new";
  const std::string olderProgram = ReadAll(program);
  system->inUse.insert(program);
  setup.ReplaceInUseFiles = kReplaceInUseRestart;

  system->refuseRestartReplace = true;
  view = TFakeInstallView();
  view.answers = {TConfirmAnswer::Yes};
  TStringList archiveFiles;
  {
    TInstallation installation(setup, windowsDir, view, *system, archiveFiles);
    EXPECT_THROW(installation.Run(dirName, false), EInOutError);
    EXPECT_FALSE(installation.RestartNeeded());
  }
  EXPECT_EQ(Difference(before, State()), "");
  EXPECT_TRUE(system->atRestart.empty());

  system->refuseRestartReplace = false;
  TInstallation installation(setup, windowsDir, view, *system, archiveFiles);
  ASSERT_EQ(installation.Run(dirName, false), TInstallOutcome::Installed);
  EXPECT_TRUE(installation.RestartNeeded());
  EXPECT_TRUE(view.retryQuestions.empty());
  ASSERT_EQ(system->atRestart.size(), 1u);
  EXPECT_EQ(system->atRestart[0], std::make_pair(beside, program));
  EXPECT_EQ(ReadAll(program), olderProgram);
  EXPECT_EQ(ReadAll(beside), Product(2)[0].content);
  const std::string log = ReadAll(dirName + "\\install.log");
  EXPECT_NE(log.find(CopyLine(program) + "\r\n"), std::string::npos);
  EXPECT_NE(log.find(CreateFileLine(beside) + "\r\n"), std::string::npos);
  EXPECT_EQ(log.find(CopyLine(beside)), std::string::npos);

  // The same program free on the next run: replaced now, no restart.
  system->inUse.clear();
  system->atRestart.clear();
  TInstallation again(setup, windowsDir, view, *system, archiveFiles);
  ASSERT_EQ(again.Run(dirName, false), TInstallOutcome::Installed);
  EXPECT_FALSE(again.RestartNeeded());
  EXPECT_TRUE(system->atRestart.empty());
}

// Data files the user had before the installation are not logged for the uninstaller; those
// an earlier installation logged stay logged through a reinstall.
TEST_F(InstallationRollbackTest, TheUsersOwnDataFilesAreNotLogged) {
  fs::create_directories(HostPath(dirName));
  WriteAll(dirName + "\\sites.ini", "user's sites");
  ASSERT_EQ(Install(*system), TInstallOutcome::Installed);
  const std::string destDir = dirName + "\\";
  auto logged = [&](const std::string& name) {
    return ReadAll(destDir + "install.log").find(CreateFileLine(destDir + name) + "\r\n") != std::string::npos;
  };
  EXPECT_FALSE(logged("sites.ini"));
  EXPECT_TRUE(logged("wendrix.ini")) << "made later by the product";
  EXPECT_EQ(ReadAll(destDir + "sites.ini"), "user's sites");

  // The product has made its settings meanwhile; a reinstall keeps them logged as its own,
  // and the user's site list as the user's.
  WriteAll(destDir + "wendrix.ini", "made by the product");
  ASSERT_EQ(Install(*system), TInstallOutcome::Installed);
  EXPECT_TRUE(logged("wendrix.ini"));
  EXPECT_FALSE(logged("sites.ini"));

  // A settings file that was there before any installation is the user's as well.
  fs::remove_all(HostPath(dirName));
  fs::create_directories(HostPath(dirName));
  WriteAll(destDir + "stats.dat", "user's statistics");
  ASSERT_EQ(Install(*system), TInstallOutcome::Installed);
  EXPECT_FALSE(logged("stats.dat"));
  EXPECT_TRUE(logged("sites.ini")) << "copied from the archive";
}

}  // namespace
}  // namespace wendrix
