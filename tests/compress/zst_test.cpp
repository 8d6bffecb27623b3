// The ZST method: raw streams, solid blocks of zstd in archives (the bench corpus and trees,
// threads, the worker that expands ahead, blocks larger than their window), damaged and hostile
// blocks and frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>

#include "archive_test_support.h"
#include "compress/archive/archive_check.h"
#include "compress/archive/archive_pipeline.h"
#include "compress/archive/archive_writer.h"
#include "compress/archive/archiver.h"
#include "compress/lzm/lzm.h"
#include "compress/lzm/solid_writer.h"
#include "compress/zst/zst.h"

namespace wendrix::test {
namespace {

namespace fs = std::filesystem;

Bytes Mixed(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525 + 1013904223;
    b[i] = (seed >> 28) < 3 ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>("zstd block "[i % 11]);
  }
  return b;
}

void WriteFile(const fs::path& p, const Bytes& b) {
  fs::create_directories(p.parent_path());
  TFileStream f(p.string(), TFileMode::fmCreate);
  if (!b.empty()) f.Write(b.data(), static_cast<int32_t>(b.size()));
}

struct Written {
  Bytes archive;
  std::vector<TFileRecord> records;
};

Written WriteZst(const std::vector<TDiskFileToAdd>& files, unsigned threads, int64_t blockBytes, int32_t key = 0,
                 uint32_t dictionary = 0) {
  TArchiver archiver;
  archiver.Key = key;
  TMemoryStream out;
  TArchiveWriter writer(archiver, out, kMethodZst);
  writer.SetBlockBytes(blockBytes);
  writer.SetDictionary(dictionary ? dictionary : static_cast<uint32_t>(std::max<int64_t>(blockBytes, 4096)));
  Written w;
  AddDiskFiles(writer, files, threads, nullptr, [&](size_t, const TFileRecord& r) { w.records.push_back(r); });
  writer.Finish();
  w.archive = out.Bytes();
  return w;
}

// Expands into a folder; the error text, or "" when every file came out.
std::string Expand(const Bytes& archive, const fs::path& into, bool ahead, int32_t key = 0) {
  TArchiver archiver;
  archiver.Key = key;
  archiver.MakeDirectories = true;
  archiver.RemoveFailedFiles = true;
  archiver.ExpandBlocksAhead = ahead;
  archiver.SetTargetPath(into.string());
  TMemoryStream in(archive);
  try {
    archiver.ExpandArchive(&in, nullptr);
  } catch (const Exception& e) {
    return e.what();
  }
  return "";
}

void ExpectTreeEqual(const fs::path& expanded, const std::vector<TDiskFileToAdd>& files) {
  for (const auto& f : files) {
    std::string rel = f.StoredName;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    ASSERT_EQ(ReadFileBytes((expanded / rel).string()), ReadFileBytes(f.Path)) << f.StoredName;
  }
}

TArchiveCheck Check(const Bytes& archive, std::map<std::string, std::string>* errors = nullptr, int32_t key = 0) {
  TArchiver archiver;
  archiver.Key = key;
  TMemoryStream in(archive);
  return CheckArchive(archiver, in, [&](const std::string& name, const TFileRecord&, const std::string& e) {
    if (errors) (*errors)[name] = e;
  });
}

std::vector<int64_t> DataOffsets(const Bytes& archive) {
  std::vector<int64_t> at;
  TMemoryStream in(archive);
  in.SetPosition(kArchiveHeaderSize);
  uint8_t record[kFileRecordSize];
  std::string name;
  while (ReadFileHeader(in, record, name)) {
    at.push_back(in.Position());
    in.Seek(DecodeFileRecord(record).CompressedSize, TSeekOrigin::soCurrent);
  }
  return at;
}

// Files of the bench's corpus (Debian files of every such machine) and trees of many files.
std::vector<TDiskFileToAdd> CorpusFiles() {
  std::vector<TDiskFileToAdd> files;
  for (const char* p : {"/usr/share/common-licenses/GPL-3", "/usr/share/common-licenses/Apache-2.0",
                        "/usr/share/man/man1/bash.1.gz", "/usr/include/sqlite3.h", "/usr/bin/bash",
                        WENDRIX_SOURCE_DIR "/tests/data/pe/tiny-x64.exe",
                        WENDRIX_SOURCE_DIR "/tests/data/pe/tiny-x86.exe"})
    if (fs::exists(p)) files.push_back({fs::path(p).filename().string(), p, std::nullopt});
  return files;
}

std::vector<TDiskFileToAdd> Tree() {
  std::vector<TDiskFileToAdd> files;
  for (const char* root : {"/usr/lib/python3.11/json", "/usr/lib/python3.11/email", WENDRIX_SOURCE_DIR "/src/compress"}) {
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file() || e.is_symlink()) continue;
      std::string name = fs::relative(e.path(), fs::path(root).parent_path()).string();
      std::replace(name.begin(), name.end(), '/', '\\');
      files.push_back({name, e.path().string(), std::nullopt});
    }
  }
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.StoredName);
  std::vector<TDiskFileToAdd> ordered;
  for (size_t i : SolidOrder(names)) ordered.push_back(files[i]);
  return ordered;
}

TEST(ZstStream, RoundTripsRawStreamsAndFailsWhenCutOrAskedForLess) {
  for (const Bytes& plain : {Bytes{}, Bytes{'z'}, Mixed(300'000, 7)}) {
    const Coded coded = Encode(kMethodZst, plain, 0, true);
    EXPECT_EQ(coded.bytes.empty(), plain.empty());
    EXPECT_EQ(Decode(kMethodZst, coded.bytes, static_cast<int32_t>(plain.size())).bytes, plain);
    if (plain.size() > 100) {
      const Bytes cut(coded.bytes.begin(), coded.bytes.end() - 1);
      EXPECT_THROW(Decode(kMethodZst, cut, static_cast<int32_t>(plain.size())), EDataEndsEarly);
      // A frame whose window is larger than the bytes asked for is refused, not allocated.
      EXPECT_THROW(Decode(kMethodZst, coded.bytes, 1000), EDamagedData);
    }
  }
}

TEST(ZstBlocks, CorpusAndTreesRoundTripTheSameBytesOnOneAndTwoThreads) {
  ScratchDir dir;
  const std::vector<TDiskFileToAdd> corpus = CorpusFiles();
  const std::vector<TDiskFileToAdd> tree = Tree();
  ASSERT_GT(corpus.size(), 2u);
  ASSERT_GT(tree.size(), 50u);
  struct Case {
    const std::vector<TDiskFileToAdd>* files;
    int64_t block;
    int32_t key;
  };
  int n = 0;
  for (const Case& c : {Case{&corpus, 1 << 20, 0}, Case{&tree, 256 << 10, 0}, Case{&tree, 256 << 10, 0x5EC2E7}}) {
    const Written one = WriteZst(*c.files, 1, c.block, c.key);
    const Written two = WriteZst(*c.files, 2, c.block, c.key);
    EXPECT_TRUE(one.archive == two.archive) << "one and two threads give different archives, case " << n;
    int blocks = 0;
    for (const auto& r : one.records) blocks += r.Method == kMethodZst && r.CompressedSize > 0;
    EXPECT_GT(blocks, 1) << n;
    for (bool ahead : {false, true}) {
      const fs::path out = dir.path() / ("out" + std::to_string(n) + (ahead ? "a" : ""));
      EXPECT_EQ(Expand(one.archive, out, ahead, c.key), "") << n;
      ExpectTreeEqual(out, *c.files);
    }
    const TArchiveCheck check = Check(one.archive, nullptr, c.key);
    EXPECT_EQ(check.Failed, 0) << n;
    EXPECT_EQ(check.Files, static_cast<int>(c.files->size())) << n;
    if (c.key != 0) EXPECT_EQ(Expand(one.archive, dir.path() / "nokey", false), kMsgInvalidKey);
    ++n;
  }
}

TEST(ZstBlocks, AFileLargerThanItsWindowGoesRoundTheBuffer) {
  ScratchDir dir;
  std::vector<TDiskFileToAdd> files;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "big" + std::to_string(i) + ".bin";
    WriteFile(dir.path() / "in" / name, Mixed(i == 1 ? 700'000 : 20'000, static_cast<uint32_t>(i)));
    files.push_back({name, (dir.path() / "in" / name).string(), std::nullopt});
  }
  // A 64 KB window: the 700,000-byte file is a block of its own, expanded round a buffer.
  const Written w = WriteZst(files, 2, 64 << 10, 0, 64 << 10);
  const int64_t dataAt = DataOffsets(w.archive)[1];
  EXPECT_EQ(LoadInt32(w.archive.data() + dataAt + 10), 64 << 10);
  for (bool ahead : {false, true}) {
    const fs::path out = dir.path() / (ahead ? "ahead" : "inturn");
    EXPECT_EQ(Expand(w.archive, out, ahead), "");
    ExpectTreeEqual(out, files);
  }
  // The block header says a smaller window than the frame needs: refused as damaged.
  Bytes forged = w.archive;
  StoreInt32(forged.data() + dataAt + 10, 1 << 10);
  EXPECT_EQ(Expand(forged, dir.path() / "forged", false), kMsgDamagedData);
  EXPECT_FALSE(fs::exists(dir.path() / "forged" / "big1.bin"));
}

// A product that LZM would cut for two cores alone (16 MB up to twice the dictionary) is one ZST
// block; past twice the dictionary the blocks are the dictionary's again. Sparse files (zeros
// with marks), so that zstd codes them in seconds.
TEST(ZstBlocks, AProductUpToTwiceTheDictionaryIsOneBlockFrom16Mb) {
  ScratchDir dir;
  std::vector<TDiskFileToAdd> files;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "piece" + std::to_string(i) + ".dat";
    const fs::path p = dir.path() / "in" / name;
    fs::create_directories(p.parent_path());
    TFileStream f(p.string(), TFileMode::fmCreate);
    f.SetPosition((6 << 20) - 5);
    f.Write("mark!", 5);
    files.push_back({name, p.string(), std::nullopt});
  }
  struct Case {
    int64_t dictionary;
    int blocks;
  };
  // 18 MB: one block with a 16 MB dictionary (up to 32 MB), three of 6 MB with 8 MB (past 16 MB).
  for (const Case c : {Case{16 << 20, 1}, Case{8 << 20, 3}}) {
    const Written w = WriteZst(files, 2, c.dictionary);
    int blocks = 0;
    for (const auto& r : w.records) blocks += r.CompressedSize > 0;
    EXPECT_EQ(blocks, c.blocks) << c.dictionary;
    EXPECT_EQ(Expand(w.archive, dir.path() / ("out" + std::to_string(c.blocks)), true), "");
    ExpectTreeEqual(dir.path() / ("out" + std::to_string(c.blocks)), files);
  }
}

// A file past the writer's largest shared block (256 MB) makes a block of its own that size,
// which readers take (they refused it before): its expansion still needs only the window. The
// file is sparse (zeros) with a few marked bytes, so that zstd codes it in seconds; LZM shares
// the block header and its check (scripts/test-lzm-large-file.sh runs LZM on such a file).
TEST(ZstBlocks, AFileBeyondTheLargestSharedBlockMakesABlockReadersTake) {
  ScratchDir dir;
  const fs::path big = dir.path() / "in" / "big.bin";
  const int64_t size = kLzmLargestSharedBlock + (5 << 20) + 3;
  fs::create_directories(big.parent_path());
  {
    TFileStream f(big.string(), TFileMode::fmCreate);
    for (const int64_t at : {int64_t{0}, int64_t{1} << 20, int64_t{kLzmLargestSharedBlock} - 1, size - 9}) {
      f.SetPosition(at);
      f.Write("marked!!!", 9);
    }
  }
  ASSERT_EQ(fs::file_size(big), static_cast<uintmax_t>(size));
  WriteFile(dir.path() / "in" / "small.txt", Mixed(5'000, 1));
  const std::vector<TDiskFileToAdd> files = {{"small.txt", (dir.path() / "in" / "small.txt").string(), std::nullopt},
                                             {"big.bin", big.string(), std::nullopt}};
  const Written w = WriteZst(files, 2, 32 << 20);
  ASSERT_EQ(w.records.size(), 2u);
  EXPECT_GT(w.records[1].CompressedSize, 0);  // the big file's block, apart from the small file's
  EXPECT_EQ(w.records[1].ExpandedSize, size);
  const int64_t dataAt = DataOffsets(w.archive)[1];
  EXPECT_EQ(LoadInt32(w.archive.data() + dataAt + 5), size);
  EXPECT_EQ(LoadInt32(w.archive.data() + dataAt + 10), 32 << 20);
  TArchiver reader;
  TMemoryStream in(w.archive);
  std::vector<std::string> failed;
  const TArchiveCheck check = CheckArchive(reader, in, [&](const std::string& name, const TFileRecord&,
                                                          const std::string& error) {
    if (!error.empty()) failed.push_back(name + ": " + error);
  });
  EXPECT_EQ(failed, std::vector<std::string>{});
  EXPECT_EQ(check.Files, 2);
  EXPECT_EQ(check.ExpandedTotal, size + 5'000);
}

TEST(ZstBlocks, DamagedAndForgedBlocksFailAndNeverPass) {
  ScratchDir dir;
  std::vector<TDiskFileToAdd> files;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "g" + std::to_string(i) + ".txt";
    WriteFile(dir.path() / "in" / name, Mixed(30'000, static_cast<uint32_t>(10 + i)));
    files.push_back({name, (dir.path() / "in" / name).string(), std::nullopt});
  }
  const Written w = WriteZst(files, 1, 1 << 20);
  const int64_t dataAt = DataOffsets(w.archive)[0];
  const int64_t frameAt = dataAt + kLzmBlockHeaderSize + 3;

  // Bytes flipped anywhere in the frame: no file passes with wrong bytes.
  for (int64_t at = frameAt; at < static_cast<int64_t>(w.archive.size()) - 1; at += 97) {
    Bytes flipped = w.archive;
    flipped[static_cast<size_t>(at)] ^= 0x40;
    std::map<std::string, std::string> errors;
    const TArchiveCheck check = Check(flipped, &errors);
    EXPECT_EQ(check.Files, 3) << at;
    for (const auto& f : files) {
      if (!errors[f.StoredName].empty()) continue;
      const fs::path out = dir.path() / ("f" + std::to_string(at));
      Expand(flipped, out, true);
      if (fs::exists(out / f.StoredName)) EXPECT_EQ(ReadFileBytes((out / f.StoredName).string()), ReadFileBytes(f.Path)) << at;
    }
  }

  // Headers beyond the limits: a window not a power of two, below 1 KB, above 256 MB, a
  // property tag other than 0, a negative size; each refused before anything is allocated.
  struct Forge {
    int at;
    std::vector<uint8_t> bytes;
  };
  for (const Forge& f : {Forge{10, {0x01, 0x00, 0x01, 0x00}}, Forge{10, {0x00, 0x02, 0x00, 0x00}},
                         Forge{10, {0x00, 0x00, 0x00, 0x20}}, Forge{9, {0x5D}}, Forge{5, {0xFF, 0xFF, 0xFF, 0xFF}}}) {
    Bytes forged = w.archive;
    std::copy(f.bytes.begin(), f.bytes.end(), forged.begin() + dataAt + f.at);
    const fs::path out = dir.path() / ("forged" + std::to_string(f.at) + "-" + std::to_string(f.bytes[0]));
    EXPECT_NE(Expand(forged, out, true), "") << f.at;
    EXPECT_TRUE(!fs::exists(out) || fs::is_empty(out)) << f.at;
  }

  // Every truncation fails or lists fewer files.
  for (size_t cut = kArchiveHeaderSize; cut < w.archive.size(); cut += 331) {
    const Bytes shorter(w.archive.begin(), w.archive.begin() + static_cast<ptrdiff_t>(cut));
    const TArchiveCheck c = Check(shorter);
    EXPECT_TRUE(c.Failed > 0 || c.EndsEarly()) << cut;
  }

  // A block's later record that says LZM inside a ZST block is out of place.
  Bytes mixed = w.archive;
  const int64_t secondRecord = DataOffsets(w.archive)[1] - kFileRecordSize - 6;
  mixed[static_cast<size_t>(secondRecord + 16)] = kMethodLzm;
  EXPECT_EQ(Expand(mixed, dir.path() / "mixed", false), kMsgCorruptArchive);
}

}  // namespace
}  // namespace wendrix::test
