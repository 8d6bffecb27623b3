// Our "LZH" streams are the -lh1- method of LHA archives: an LHA tool we did not write must
// expand them and find every member's CRC right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "compress/method/run_method.h"
#include "support/coding.h"
#include "support/lha_member.h"

namespace wendrix::test {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct ToolRun {
  int status = -1;
  std::string output;
};

ToolRun RunCommand(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

class LhaPeer : public ::testing::Test {
 protected:
  void SetUp() override {
    // Debian installs lhasa as "lhasa"; "lha" may be another tool by the alternatives system.
    for (const char* candidate : {"lhasa", "lha"})
      if (OnPath(candidate)) {
        tool_ = candidate;
        break;
      }
    if (tool_.empty()) GTEST_SKIP() << "no lha on PATH";
    dir_ = fs::temp_directory_path() / ("lzh-lha-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs "TOOL t" on an archive holding packed as the member for original.
  ToolRun Test(const Bytes& packed, const Bytes& original, const std::string& name) {
    const fs::path archive = dir_ / (name + ".lzh");
    const Bytes bytes = WrapLhaMember("-lh1-", packed, original, "member.bin");
    std::ofstream(archive, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
    return RunCommand("cd '" + dir_.string() + "' && " + tool_ + " t '" + archive.filename().string() + "'");
  }

  std::string tool_;
  fs::path dir_;
};

Bytes ConcatenatedHeaders(size_t limit) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator("/usr/include/c++/12/bits"))
    if (entry.path().extension() == ".h") names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  Bytes all;
  for (const auto& name : names) {
    if (all.size() > limit) break;
    const Bytes b = ReadFileBytes(name.string());
    all.insert(all.end(), b.begin(), b.end());
  }
  return all;
}

TEST_F(LhaPeer, ExpandsOurStreamsOfRealFilesWithTheRightCrc) {
  // Control: the tool must notice a member whose bytes do not match the recorded CRC.
  const Bytes license = ReadFileBytes("/usr/share/common-licenses/GPL-3");
  Bytes damaged = Encode(kMethodLzh, license, 0, true).bytes;
  damaged[damaged.size() / 2] ^= 0x10;
  ASSERT_NE(Test(damaged, license, "control").status, 0) << tool_ << " does not check CRCs, so it proves nothing";

  const Bytes longRun(5000, 'q');
  Bytes allValues;
  for (int b = 0; b < 256 * 20; ++b) allValues.push_back(static_cast<uint8_t>(b * 7 + b / 256));
  const struct {
    std::string name;
    Bytes bytes;
  } corpus[] = {
      {"license", license},  // starts with spaces: a match into the initial window
      {"headers", ConcatenatedHeaders(2'000'000)},
      {"bash", ReadFileBytes("/usr/bin/bash")},
      {"libc", ReadFileBytes("/usr/lib/x86_64-linux-gnu/libc.so.6")},
      {"one-byte", {'A'}},
      {"eight-spaces", Bytes(8, ' ')},
      {"run", longRun},
      {"all-values", allValues},
  };
  for (const auto& file : corpus) {
    if (file.bytes.empty()) continue;
    const Bytes packed = Encode(kMethodLzh, file.bytes, 0, true).bytes;
    const ToolRun result = Test(packed, file.bytes, file.name);
    EXPECT_EQ(result.status, 0) << file.name << ": " << result.output;
    EXPECT_NE(result.output.find("Tested"), std::string::npos) << file.name << ": " << result.output;
    EXPECT_EQ(result.output.find("CRC error"), std::string::npos) << file.name << ": " << result.output;
  }
}

}  // namespace
}  // namespace wendrix::test
