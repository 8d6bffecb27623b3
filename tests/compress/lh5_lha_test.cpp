// The "LH5" stream is -lh5- of the LHA archiver: checked against two LHA programs we did not
// write. lhasa tests and prints our streams wrapped as archive members; our decoder expands the
// members of archives that jlha made (tests/data/lha, see its README).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "compress/method/run_method.h"
#include "support/coding.h"
#include "support/lha_archive.h"
#include "support/lha_member.h"

namespace wendrix::test {
namespace {

namespace fs = std::filesystem;

// lhasa by its own name: "lha" may be another program through Debian's alternatives.
constexpr const char* kLhasa = "lhasa";

// Runs the shell's "command -v" with its output discarded; a zero status from std::system means
// the shell found the tool.
bool OnPath(const std::string& tool) {
  return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

struct ToolRun {
  int exitCode = -1;
  std::string output;
};

// Appends "2>&1" so error messages land in the captured output too; exitCode stays -1 when popen
// fails or the child did not exit normally, for example when killed by a signal.
ToolRun RunTool(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buf[65536];
  // Reads 64 KiB at a time until fread returns 0, so output of any length is kept whole.
  for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) run.output.append(buf, n);
  int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// The bytes lhasa prints for one member (quiet mode: nothing but the bytes).
Bytes LhasaPrint(const fs::path& archive, const std::string& member) {
  // Because RunTool merges stderr into the output, any message lhasa writes on failure becomes
  // part of these bytes, and the caller sees it as a mismatch with the expected contents.
  ToolRun run = RunTool(std::string(kLhasa) + " pq '" + archive.string() + "' '" + member + "'");
  return Bytes(run.output.begin(), run.output.end());
}

class TempDir {
 public:
  // The process id in the name keeps test processes running at the same time from sharing a
  // directory; create_directories does nothing if it already exists.
  TempDir() : path_(fs::temp_directory_path() / ("lh5_lha_test_" + std::to_string(getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Concatenates regular files in sorted path order, so a machine gives the same sample on each run,
// and cuts the last file to reach the limit. Example: limit 100 with files of 60 and 70 bytes
// takes 60, then 40. A smaller directory yields fewer bytes.
Bytes FirstBytesOfDir(const std::string& dir, size_t limit) {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  Bytes out;
  for (const auto& f : files) {
    if (out.size() >= limit) break;
    Bytes b = ReadFileBytes(f.string());
    out.insert(out.end(), b.begin(), b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), limit - out.size())));
  }
  return out;
}

TEST(LH5Lha, LhasaAcceptsOurStreams) {
  if (!OnPath(kLhasa)) GTEST_SKIP() << "lhasa is not on PATH";
  struct Case {
    std::string name;
    Bytes source;
  };
  Bytes pattern;
  // Values stay in 0..6. For example, i = 16 gives 256 % 251 = 5, then 5 % 7 = 5.
  for (int i = 0; i < 5000; ++i) pattern.push_back(static_cast<uint8_t>((i * i) % 251 % 7));
  const Case cases[] = {
      {"one.txt", {'A'}},
      {"ten.txt", Bytes(10, 'a')},
      {"run.bin", Bytes(1000, 0xE5)},
      {"pattern.bin", pattern},
      {"text.txt", FirstBytesOfDir("/usr/include", 2'000'000)},
      {"programs.bin", FirstBytesOfDir("/usr/bin", 1'500'000)},
  };
  TempDir dir;
  for (const auto& c : cases) {
    Coded packed = Encode(kMethodLH5, c.source, 0, /*unlimited=*/true);
    const fs::path archive = dir.path() / (c.name + ".lzh");
    WriteFile(archive, WrapLhaMember("-lh5-", packed.bytes, c.source, c.name));
    // Both exit status 0 and the word "Tested" are required; then the printed bytes must equal the
    // source.
    ToolRun test = RunTool(std::string(kLhasa) + " t '" + archive.string() + "'");
    EXPECT_EQ(test.exitCode, 0) << c.name << ": " << test.output;
    EXPECT_NE(test.output.find("Tested"), std::string::npos) << c.name << ": " << test.output;
    EXPECT_TRUE(LhasaPrint(archive, c.name) == c.source) << c.name << ": lhasa expands other bytes";
  }
}

TEST(LH5Lha, LhasaRejectsADamagedStream) {
  // The check above can fail: one changed byte in the middle of a stream is a CRC error.
  if (!OnPath(kLhasa)) GTEST_SKIP() << "lhasa is not on PATH";
  Bytes source = FirstBytesOfDir("/usr/share/common-licenses", 60'000);
  Coded packed = Encode(kMethodLH5, source, 0, true);
  // Flips a single bit of the middle byte; lhasa's test must then end with a nonzero status.
  packed.bytes[packed.bytes.size() / 2] ^= 0x10;
  TempDir dir;
  const fs::path archive = dir.path() / "damaged.lzh";
  WriteFile(archive, WrapLhaMember("-lh5-", packed.bytes, source, "damaged.txt"));
  EXPECT_NE(RunTool(std::string(kLhasa) + " t '" + archive.string() + "'").exitCode, 0);
}

TEST(LH5Lha, ExpandsEveryMemberOfJlhaArchives) {
  const fs::path dir = fs::path(WENDRIX_SOURCE_DIR) / "tests" / "data" / "lha";
  const bool lhasa = OnPath(kLhasa);
  std::set<int> levels;
  size_t largest = 0;
  int lh5Members = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    // Skips anything that is not an archive, such as the directory's README.
    if (e.path().extension() != ".lzh") continue;
    std::vector<LhaMember> members = ReadLhaArchive(ReadFileBytes(e.path().string()));
    for (const LhaMember& m : members) {
      const std::string what = e.path().filename().string() + ":" + m.name;
      ASSERT_EQ(m.method, "-lh5-") << what;
      // The size from the member header is the size asked of the decoder; the CRC-16 of the result
      // must match the header's.
      Coded back = Decode(kMethodLH5, m.packed, static_cast<int32_t>(m.originalSize));
      ASSERT_EQ(back.bytes.size(), m.originalSize) << what;
      EXPECT_EQ(LhaCrc16(back.bytes.data(), back.bytes.size()), m.crc) << what;
      // Without lhasa, only our decoder and the header CRC check each member.
      if (lhasa) {
        EXPECT_TRUE(LhasaPrint(e.path(), m.name) == back.bytes) << what << ": lhasa expands other bytes";
      }
      levels.insert(m.level);
      largest = std::max<size_t>(largest, m.originalSize);
      ++lh5Members;
    }
  }
  // At least five members and all three header levels 0, 1 and 2 must have been seen, so every
  // header level is exercised.
  EXPECT_GE(lh5Members, 5);
  EXPECT_EQ(levels, (std::set<int>{0, 1, 2}));
  EXPECT_GT(largest, 100'000u);  // several blocks
}

}  // namespace
}  // namespace wendrix::test
