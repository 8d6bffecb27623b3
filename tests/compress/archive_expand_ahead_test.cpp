// Files expanded ahead on worker threads: every archive, sound or damaged, gives the files, the
// error, the handler calls and the list that the one-thread walk gives.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "archive_test_support.h"
#include "compress/archive/archiver.h"

namespace wendrix::test {
namespace {

namespace fs = std::filesystem;

Bytes Sample(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525 + 1013904223;
    b[i] = (seed >> 29) == 0 ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>("ahead of the walk "[i % 18]);
  }
  return b;
}

// Everything one expansion shows: files on disk with their contents, the handler calls in
// order, the list afterwards and the error text.
struct Outcome {
  std::map<std::string, Bytes> files;
  std::vector<std::string> calls;
  std::vector<std::string> listed;
  std::string error;
};

Outcome Expand(const Bytes& archive, unsigned threads, int32_t key, const std::vector<std::string>& selection,
               const std::function<void(std::string&)>& check, int64_t aheadBytes = 0) {
  ScratchDir dir;
  Outcome o;
  TArchiver archiver;
  archiver.Key = key;
  archiver.ExpandThreads = threads;
  archiver.ExpandAheadBytes = aheadBytes;
  archiver.MakeDirectories = true;
  archiver.SetTargetPath(dir.str());
  archiver.OnCheckFile = [&](std::string& path, TCProcessMode) {
    o.calls.push_back("check " + path.substr(dir.str().size()));
    if (check) check(path);
  };
  archiver.OnShowProgress = [&](int32_t& percent) { o.calls.push_back("progress " + std::to_string(percent)); };
  TMemoryStream in(archive);
  TStringList list;
  for (const auto& s : selection) list.Add(s);
  try {
    archiver.ExpandArchive(&in, selection.empty() ? nullptr : &list);
    for (int i = 0; i < list.Count(); ++i) o.listed.push_back(list[i].substr(dir.str().size()));
  } catch (const Exception& e) {
    o.error = e.Message();
  }
  o.calls.push_back("stream at " + std::to_string(in.Position()));
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    TFileStream f(entry.path().string(), TFileMode::fmOpenRead);
    Bytes b(static_cast<size_t>(f.Size()));
    if (!b.empty()) f.ReadBuffer(b.data(), static_cast<int32_t>(b.size()));
    o.files[fs::relative(entry.path(), dir.path()).string()] = b;
  }
  return o;
}

void ExpectSame(const Outcome& got, const Outcome& want, const std::string& what) {
  EXPECT_EQ(got.error, want.error) << what;
  EXPECT_EQ(got.calls, want.calls) << what;
  EXPECT_EQ(got.listed, want.listed) << what;
  EXPECT_TRUE(got.files == want.files) << what << ": " << got.files.size() << " files, wanted " << want.files.size();
}

TEST(ExpandAhead, GivesWhatTheOneThreadWalkGives) {
  const int32_t key = 0x0BADC0DE;
  std::vector<ArchiveEntry> plain, locked;
  for (int i = 0; i < 9; ++i) {
    const Bytes b = Sample(static_cast<size_t>(i * 9000 + (i % 3) * 70000), static_cast<uint32_t>(i));
    const uint8_t method = static_cast<uint8_t>(std::vector<int>{kMethodLH5, kMethodLzh, kMethodRle, kMethodStore}[i % 4]);
    plain.push_back(CodeFile("d\\f" + std::to_string(i), b, method));
    locked.push_back(CodeFile("d\\f" + std::to_string(i), b, method, key));
  }
  const Bytes sound = ArchiveBytes(plain, "LH5");
  const Bytes lockedArchive = ArchiveBytes(locked, "LH5");

  struct Case {
    std::string what;
    Bytes archive;
    int32_t key = 0;
    std::vector<std::string> selection;
    std::function<void(std::string&)> check;
  };
  std::vector<Case> cases;
  cases.push_back({"sound", sound, 0, {}, nullptr});
  cases.push_back({"selection", sound, 0, {"D\\F2", "d\\f7"}, nullptr});
  cases.push_back({"handler skips and ends", sound, 0, {}, [](std::string& p) {
                     if (p.find("f3") != std::string::npos) p.clear();
                     if (p.find("f6") != std::string::npos) p = "*";
                   }});
  cases.push_back({"locked, with key", lockedArchive, key, {}, nullptr});
  cases.push_back({"locked, wrong key", lockedArchive, key + 1, {}, nullptr});
  cases.push_back({"locked, no key", lockedArchive, 0, {}, nullptr});
  for (size_t at : {sound.size() / 3, sound.size() / 2, sound.size() - 100}) {
    Bytes flipped = sound;
    for (size_t k = 0; k < 3; ++k) flipped[at + k] ^= 0x5A;
    cases.push_back({"flipped at " + std::to_string(at), flipped, 0, {}, nullptr});
    cases.push_back({"cut at " + std::to_string(at), Bytes(sound.begin(), sound.begin() + static_cast<long>(at)), 0, {}, nullptr});
  }
  // Memory for files ahead: plenty, or so little that files wait for the ones before them to be
  // taken and the largest are left to the walk.
  for (const auto& c : cases) {
    const Outcome want = Expand(c.archive, 1, c.key, c.selection, c.check);
    for (unsigned threads : {2u, 5u})
      for (int64_t aheadBytes : {0, 150000})
        ExpectSame(Expand(c.archive, threads, c.key, c.selection, c.check, aheadBytes), want,
                   c.what + " (threads, bytes ahead): " + std::to_string(threads) + " " + std::to_string(aheadBytes));
  }
}

// Files larger than the pieces a worker may keep waiting stream through: workers wait for the
// walk to write, and files passed by while their worker waits are dropped.
TEST(ExpandAhead, LargeFilesStreamThroughPieces) {
  std::vector<ArchiveEntry> entries;
  const std::vector<size_t> sizes = {1500000, 40000, 1300000, 0, 1400000, 3000};
  for (size_t i = 0; i < sizes.size(); ++i)
    entries.push_back(CodeFile(std::string(1, 'f') + std::to_string(i), Sample(sizes[i], static_cast<uint32_t>(i + 20)),
                               static_cast<uint8_t>(i % 2 ? kMethodLzh : kMethodLH5)));
  const Bytes sound = ArchiveBytes(entries, "LH5");
  Bytes flipped = sound;
  flipped[sound.size() / 2] ^= 0x21;
  const auto skip = [](const char* name) {
    return [name](std::string& p) {
      if (p.size() >= 2 && p.compare(p.size() - 2, 2, name) == 0) p.clear();
    };
  };
  struct Case {
    std::string what;
    const Bytes& archive;
    std::function<void(std::string&)> check;
  };
  const std::vector<Case> cases = {{"sound", sound, nullptr},
                                   {"the walk passes a large file by", sound, skip("f2")},
                                   {"the walk passes the first file by", sound, skip("f0")},
                                   {"damaged in a large file", flipped, nullptr}};
  for (const auto& c : cases) {
    const Outcome want = Expand(c.archive, 1, 0, {}, c.check);
    // Plenty of memory: files expand whole ahead of the walk. Little: a file keeps one piece
    // waiting, so its worker waits for the walk to write.
    for (int64_t aheadBytes : {0, 1000000})
      ExpectSame(Expand(c.archive, 2, 0, {}, c.check, aheadBytes), want, c.what + ", bytes ahead " + std::to_string(aheadBytes));
  }
}

}  // namespace
}  // namespace wendrix::test
