// Files coded on several threads: the archive, the records, the progress calls and the errors
// are those of adding the files one after another on the caller's thread.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "archive_test_support.h"
#include "compress/archive/archive_pipeline.h"
#include "compress/archive/archive_writer.h"
#include "compress/archive/archiver.h"
#include "compress/exceptions.h"

namespace wendrix::test {
namespace {

namespace fs = std::filesystem;

Bytes Mixed(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525 + 1013904223;
    // Runs of text-like bytes broken by noise, so that every method finds some matches.
    b[i] = (seed >> 28) < 3 ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>("wendrix setup "[i % 14]);
  }
  return b;
}

void WriteFile(const fs::path& p, const Bytes& b) {
  TFileStream f(p.string(), TFileMode::fmCreate);
  if (!b.empty()) f.Write(b.data(), static_cast<int32_t>(b.size()));
}

// One call seen: 'B' before file a, 'P' a progress percentage a, 'A' after file a with its
// record's compressed size b, checksum c and method d.
struct Call {
  char kind;
  int64_t a, b = 0, c = 0, d = 0;
  bool operator==(const Call&) const = default;
};

void PrintTo(const Call& c, std::ostream* os) { *os << c.kind << ' ' << c.a << ' ' << c.b << ' ' << c.c << ' ' << c.d; }

// What a run gives: the archive, every call seen in order, and the error text if one ended it.
struct AddRun {
  Bytes archive;
  std::vector<Call> calls;
  std::string error;
};

AddRun AddAll(const std::vector<TDiskFileToAdd>& files, uint8_t method, int32_t key, unsigned threads, bool oneByOne,
              int64_t aheadBudget = 0) {
  AddRun run;
  TArchiver archiver;
  archiver.Key = key;
  archiver.OnShowProgress = [&](int32_t& percent) { run.calls.push_back({'P', percent}); };
  TMemoryStream out;
  TArchiveWriter writer(archiver, out, method);
  const auto before = [&](size_t i) { run.calls.push_back({'B', static_cast<int64_t>(i)}); };
  const auto after = [&](size_t i, const TFileRecord& r) {
    run.calls.push_back({'A', static_cast<int64_t>(i), r.CompressedSize, r.Checksum, r.Method});
  };
  try {
    if (oneByOne) {
      for (size_t i = 0; i < files.size(); ++i) {
        before(i);
        after(i, writer.AddDiskFile(files[i].StoredName, files[i].Path));
      }
    } else {
      AddDiskFiles(writer, files, threads, before, after, aheadBudget);
    }
    writer.Finish();
  } catch (const Exception& e) {
    run.error = e.Message();
  }
  run.archive = out.Bytes();
  return run;
}

TEST(ArchivePipeline, GivesWhatAddingOneByOneGives) {
  ScratchDir dir;
  std::vector<TDiskFileToAdd> files;
  const std::vector<size_t> sizes = {0, 1, 5000, 70000, 300000, 8192, 12, 1200000, 40000, 3};
  for (size_t i = 0; i < sizes.size(); ++i) {
    const fs::path p = dir.path() / ("f" + std::to_string(i));
    Bytes b = Mixed(sizes[i], static_cast<uint32_t>(i));
    if (i == 4) b = Bytes(sizes[i], 0);  // runs
    if (i == 8)                          // noise: stored
      for (size_t k = 0; k < b.size(); ++k) b[k] = static_cast<uint8_t>((k * 2654435761u) >> 13);
    WriteFile(p, b);
    files.push_back({"dir\\f" + std::to_string(i), p.string()});
  }
  // Budgets: the default (everything coded ahead), one that makes files wait for the ones before
  // them to be put out, and one that codes the two largest in turn on the caller's thread.
  struct Case {
    uint8_t method;
    int32_t key;
    std::vector<unsigned> threads;
    int64_t budget = 0;
  };
  const Case cases[] = {{kMethodLH5, 0, {1, 2, 3, 8}}, {kMethodLH5, 0x5EED1234, {2}}, {kMethodStore, 0x5EED1234, {2}},
                        {kMethodRle, 0, {2}}, {kMethodLzh, 0, {2}}, {kMethodLH5, 0, {2, 3}, 350000},
                        {kMethodLH5, 0, {2, 4}, 200000}};
  for (const Case& c : cases) {
    const AddRun want = AddAll(files, c.method, c.key, 1, true);
    ASSERT_TRUE(want.error.empty()) << want.error;
    for (unsigned threads : c.threads) {
      const AddRun got = AddAll(files, c.method, c.key, threads, false, c.budget);
      const std::string what =
          "method " + std::to_string(c.method) + ", " + std::to_string(threads) + " threads, budget " + std::to_string(c.budget);
      EXPECT_TRUE(got.error.empty()) << got.error;
      EXPECT_TRUE(got.archive == want.archive) << what;
      EXPECT_EQ(got.calls, want.calls) << what;
    }
  }
}

TEST(ArchivePipeline, RaisesTheFirstErrorAfterTheFilesBeforeIt) {
  ScratchDir dir;
  std::vector<TDiskFileToAdd> files;
  for (int i = 0; i < 12; ++i) {
    const fs::path p = dir.path() / ("f" + std::to_string(i));
    WriteFile(p, Mixed(20000 + 1000 * i, static_cast<uint32_t>(i)));
    files.push_back({"f" + std::to_string(i), p.string()});
  }
  struct Case {
    const char* what;
    std::function<void(std::vector<TDiskFileToAdd>&)> spoil;
  };
  const std::vector<Case> cases = {
      {"missing file", [&](auto& f) { f[5].Path = (dir.path() / "none").string(); }},
      {"two missing files", [&](auto& f) { f[3].Path = f[9].Path = (dir.path() / "none").string(); }},
      {"name too long", [&](auto& f) { f[7].StoredName = std::string(40000, 'n'); }},
      {"error at the first file", [&](auto& f) { f[0].Path = (dir.path() / "none").string(); }},
  };
  for (const auto& c : cases) {
    std::vector<TDiskFileToAdd> spoilt = files;
    c.spoil(spoilt);
    const AddRun want = AddAll(spoilt, kMethodLH5, 0, 1, true);
    ASSERT_FALSE(want.error.empty()) << c.what;
    for (unsigned threads : {2u, 4u}) {
      const AddRun got = AddAll(spoilt, kMethodLH5, 0, threads, false);
      EXPECT_EQ(got.error, want.error) << c.what;
      EXPECT_EQ(got.calls, want.calls) << c.what;
      EXPECT_TRUE(got.archive == want.archive) << c.what;  // the files before it, nothing of it
    }
  }
}

}  // namespace
}  // namespace wendrix::test
