// The LZM method: raw streams, the branch filter, solid blocks in archives (layout, round
// trips, threads), damaged and hostile blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "archive_test_support.h"
#include "compress/archive/archive_check.h"
#include "compress/archive/archive_pipeline.h"
#include "compress/archive/archive_writer.h"
#include "compress/archive/archiver.h"
#include "compress/lzm/branch_filter.h"
#include "compress/lzm/lzm.h"
#include "compress/lzm/file_kinds.h"
#include "compress/lzm/lzm_encode.h"
#include "compress/lzm/solid_writer.h"

namespace wendrix::test {
namespace {

namespace fs = std::filesystem;

Bytes Mixed(size_t n, uint32_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525 + 1013904223;
    b[i] = (seed >> 28) < 3 ? static_cast<uint8_t>(seed >> 16) : static_cast<uint8_t>("solid block "[i % 12]);
  }
  return b;
}

Bytes Noise(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

void WriteFile(const fs::path& p, const Bytes& b) {
  fs::create_directories(p.parent_path());
  TFileStream f(p.string(), TFileMode::fmCreate);
  if (!b.empty()) f.Write(b.data(), static_cast<int32_t>(b.size()));
}

// Real programs of this machine and of the tests, for the filter.
std::vector<std::string> Programs() {
  std::vector<std::string> found;
  for (const char* p : {WENDRIX_SOURCE_DIR "/tests/data/pe/tiny-x64.exe", WENDRIX_SOURCE_DIR "/tests/data/pe/tiny-x86.exe",
                        "/usr/bin/cmake", "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/kernel32.dll",
                        "/usr/lib/x86_64-linux-gnu/wine/i386-windows/kernel32.dll"})
    if (fs::exists(p)) found.push_back(p);
  return found;
}

struct Written {
  Bytes archive;
  std::vector<TFileRecord> records;
};

// Writes the files (stored name -> path) as an LZM archive, in the given order.
Written WriteSolid(const std::vector<TDiskFileToAdd>& files, unsigned threads, int64_t blockBytes, int32_t key = 0) {
  TArchiver archiver;
  archiver.Key = key;
  TMemoryStream out;
  TArchiveWriter writer(archiver, out, kMethodLzm);
  writer.SetBlockBytes(blockBytes);
  writer.SetDictionary(static_cast<uint32_t>(std::max<int64_t>(blockBytes, 4096)));
  Written w;
  AddDiskFiles(writer, files, threads, nullptr, [&](size_t, const TFileRecord& r) { w.records.push_back(r); });
  writer.Finish();
  w.archive = out.Bytes();
  return w;
}

void ExpectTreeEqual(const fs::path& expanded, const std::vector<TDiskFileToAdd>& files) {
  for (const auto& f : files) {
    std::string rel = f.StoredName;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    ASSERT_EQ(ReadFileBytes((expanded / rel).string()), ReadFileBytes(f.Path)) << f.StoredName;
  }
}

void Expand(const Bytes& archive, const fs::path& into, TStringList* list = nullptr, int32_t key = 0) {
  TArchiver archiver;
  archiver.Key = key;
  archiver.MakeDirectories = true;
  archiver.SetTargetPath(into.string());
  TMemoryStream in(archive);
  archiver.ExpandArchive(&in, list);
}

TEST(LzmStream, RoundTripsRawStreamsAndFailsWhenCut) {
  for (const Bytes& plain : {Bytes{}, Bytes{'a'}, Mixed(300'000, 7), Noise(5'000, 3)}) {
    const Coded coded = Encode(kMethodLzm, plain, 0, true);
    // An empty source gives an empty stream, as with the other methods; any other the properties first.
    ASSERT_EQ(coded.bytes.size() >= static_cast<size_t>(kLzmPropsSize), !plain.empty());
    EXPECT_EQ(Decode(kMethodLzm, coded.bytes, static_cast<int32_t>(plain.size())).bytes, plain);
    if (plain.size() > 100) {
      Bytes cut(coded.bytes.begin(), coded.bytes.end() - 1);
      EXPECT_ANY_THROW(Decode(kMethodLzm, cut, static_cast<int32_t>(plain.size())));
    }
  }
}

TEST(LzmStream, RefusesADictionaryBeyondTheLimitBeforeExpanding) {
  Bytes props = {0x5D, 0, 0, 0, 0};
  StoreInt32(props.data() + 1, static_cast<int32_t>(kLzmLargestDictionary + 1));
  props.resize(64, 0);
  EXPECT_THROW(Decode(kMethodLzm, props, 1 << 30), EDamagedData);
}

// Hands a filtered file to a decoder in pieces of pieceSize, as the block reader does.
template <class Decoder>
Bytes DecodeInPieces(Decoder& decoder, const Bytes& filtered, size_t pieceSize) {
  Bytes out, carry;
  size_t at = 0;
  while (at < filtered.size()) {
    const size_t n = std::min(pieceSize, filtered.size() - at);
    carry.insert(carry.end(), filtered.begin() + static_cast<ptrdiff_t>(at), filtered.begin() + static_cast<ptrdiff_t>(at + n));
    at += n;
    size_t ready = decoder.Decode(carry.data(), carry.size(), static_cast<uint32_t>(out.size()));
    EXPECT_LE(carry.size() - ready, 4u);
    if (at == filtered.size()) ready = carry.size();
    out.insert(out.end(), carry.begin(), carry.begin() + static_cast<ptrdiff_t>(ready));
    carry.erase(carry.begin(), carry.begin() + static_cast<ptrdiff_t>(ready));
  }
  return out;
}

TEST(BranchFilter, RoundTripsProgramsAndOtherDataInAnyPieces) {
  std::vector<Bytes> inputs = {Noise(100'000, 1), Mixed(50'000, 2), Bytes(4, 0xE8), Bytes{}};
  Bytes calls;  // a stream of nothing but CALLs and JMPs in range and out of it
  for (int i = 0; i < 4000; ++i) {
    calls.push_back(i % 3 ? 0xE8 : 0xE9);
    const int32_t rel = (i % 7 == 0) ? 0x7F000000 : (i * 977) % 200000 - 100000;
    for (int k = 0; k < 4; ++k) calls.push_back(static_cast<uint8_t>(static_cast<uint32_t>(rel) >> (8 * k)));
  }
  inputs.push_back(calls);
  for (const auto& p : Programs()) inputs.push_back(ReadFileBytes(p));
  ASSERT_GE(inputs.size(), 7u) << "no real programs to filter";
  for (const Bytes& plain : inputs) {
    Bytes filtered = plain;
    BranchFilterEncode(filtered.data(), filtered.size());
    if (&plain == &inputs[4]) {
      EXPECT_NE(filtered, plain) << "calls in range are converted";
    }
    for (size_t pieceSize : {size_t{1}, size_t{5}, size_t{4097}, size_t{1} << 30}) {
      TBranchFilterDecoder decoder;
      ASSERT_EQ(DecodeInPieces(decoder, filtered, pieceSize), plain) << "pieces of " << pieceSize << ", " << plain.size() << " bytes";
    }
  }
  EXPECT_TRUE(IsBranchFilterName("bin\\Setup.EXE"));
  EXPECT_TRUE(IsBranchFilterName("x.dll"));
  EXPECT_FALSE(IsBranchFilterName("readme.txt"));
  EXPECT_FALSE(IsBranchFilterName("exe"));
  EXPECT_FALSE(IsBranchFilterName("dll\\notes"));
}

// The programs' code is found by their headers: only those bytes change, and they come back in
// any pieces. The test's own program stands for ELF; the PE fixtures and Wine's DLLs for PE.
TEST(CodeFilter, ConvertsOnlyTheCodeOfProgramsAndRoundTripsInAnyPieces) {
  std::vector<Bytes> programs;
  for (const auto& p : Programs()) programs.push_back(ReadFileBytes(p));
  Bytes self = ReadFileBytes("/proc/self/exe");
  self.resize(std::min<size_t>(self.size(), 1 << 20));  // a cut program: its code ends with the file
  programs.push_back(self);
  int withCode = 0;
  for (const Bytes& plain : programs) {
    const std::vector<TByteRange> ranges = CodeRanges(plain.data(), plain.size(), static_cast<uint32_t>(plain.size()));
    Bytes filtered = plain;
    ASSERT_EQ(CodeFilterEncode(filtered.data(), filtered.size()), !ranges.empty());
    withCode += !ranges.empty();
    uint32_t last = kProgramHeadBytes;
    size_t inRanges = 0;
    for (const auto& r : ranges) {
      EXPECT_TRUE(r.Begin >= last && r.Begin < r.End && r.End <= plain.size());
      EXPECT_TRUE(std::equal(plain.begin() + last, plain.begin() + r.Begin, filtered.begin() + last)) << "outside the code";
      last = r.End;
      inRanges += r.End - r.Begin;
    }
    EXPECT_TRUE(std::equal(plain.begin() + last, plain.end(), filtered.begin() + last));
    EXPECT_TRUE(std::equal(plain.begin(), plain.begin() + std::min<size_t>(plain.size(), kProgramHeadBytes), filtered.begin()));
    if (!ranges.empty()) {
      EXPECT_NE(filtered, plain) << "code with calls is converted";
      EXPECT_LT(inRanges, plain.size());
    }
    for (size_t pieceSize : {size_t{1}, size_t{5}, size_t{4095}, size_t{65537}, size_t{1} << 30}) {
      TCodeFilterDecoder decoder(static_cast<uint32_t>(plain.size()));
      ASSERT_EQ(DecodeInPieces(decoder, filtered, pieceSize), plain) << "pieces of " << pieceSize;
    }
  }
  EXPECT_GE(withCode, 2) << "the PE fixtures and this program have code";
  // Text, data and programs of other machines have no code to convert.
  Bytes text = Mixed(20'000, 3);
  EXPECT_FALSE(CodeFilterEncode(text.data(), text.size()));
  Bytes notX86 = ReadFileBytes(WENDRIX_SOURCE_DIR "/tests/data/pe/tiny-x64.exe");
  const uint32_t pe = static_cast<uint32_t>(notX86[0x3C] | notX86[0x3D] << 8);
  notX86[pe + 4] = 0x64, notX86[pe + 5] = 0xAA;  // ARM64
  EXPECT_TRUE(CodeRanges(notX86.data(), notX86.size(), static_cast<uint32_t>(notX86.size())).empty());
}

// Headers that lie (sections past the file, counts past the head, overlapping ranges) give
// ranges inside the file, sorted and apart, and the round trip holds.
TEST(CodeFilter, HeadersThatLieGiveRangesInsideTheFile) {
  std::vector<Bytes> programs;
  for (const auto& p : Programs()) programs.push_back(ReadFileBytes(p));
  programs.push_back(ReadFileBytes("/proc/self/exe"));
  std::mt19937 rng(11);
  for (int round = 0; round < 3000; ++round) {
    const Bytes& original = programs[static_cast<size_t>(round) % programs.size()];
    const size_t size = std::min<size_t>(original.size(), 8192 + rng() % 20000);
    Bytes plain(original.begin(), original.begin() + static_cast<ptrdiff_t>(size));
    for (int k = 0; k < 4; ++k) {
      const size_t at = rng() % std::min<size_t>(size, 1024);
      plain[at] = static_cast<uint8_t>(rng());
    }
    const std::vector<TByteRange> ranges = CodeRanges(plain.data(), plain.size(), static_cast<uint32_t>(size));
    uint32_t last = kProgramHeadBytes;
    for (const auto& r : ranges) {
      ASSERT_TRUE(r.Begin >= last && r.Begin < r.End && r.End <= size) << round;
      last = r.End + 1;
    }
    Bytes filtered = plain;
    CodeFilterEncode(filtered.data(), filtered.size());
    TCodeFilterDecoder decoder(static_cast<uint32_t>(size));
    ASSERT_EQ(DecodeInPieces(decoder, filtered, 3000), plain) << round;
  }
}

TEST(SolidOrder, PutsAlikeFilesTogetherByKindThenExtensionThenName) {
  const std::vector<std::string> names = {"b\\z.txt", "a.DLL", "readme", "a\\y.TXT", "c\\a.dll", "x.exe",
                                          "b.dll",    "m.py",  "m.pyc",  "lib.a",    "n.png",    "lib.so"};
  std::vector<std::string> ordered;
  for (size_t i : SolidOrder(names)) ordered.push_back(names[i]);
  // Objects, code, bytecode, text, other data, packed data.
  EXPECT_EQ(ordered, (std::vector<std::string>{"lib.a", "a.DLL", "c\\a.dll", "b.dll", "x.exe", "lib.so", "m.pyc", "m.py",
                                               "a\\y.TXT", "b\\z.txt", "readme", "n.png"}));
  EXPECT_EQ(CutPreferences(ordered), (std::vector<uint8_t>{0, 2, 0, 0, 1, 1, 2, 2, 1, 0, 2, 2}));
}

TEST(SolidBlocks, PlanCutsEvenBlocksWhereTheKindChangesAndGivesLargeFilesABlockOfTheirOwn) {
  struct Case {
    std::vector<int64_t> sizes;
    std::vector<uint8_t> worth;  // empty: nothing worth more than another
    int64_t splitAbove;
    std::vector<size_t> starts;
  };
  const std::vector<Case> cases = {
      {{}, {}, 0, {}},
      {{10}, {}, 0, {0}},
      {{0, 0, 0}, {}, 0, {0}},
      {{50, 50, 1}, {}, 0, {0, 1}},             // two blocks, even
      {{30, 30, 30, 30}, {}, 0, {0, 2}},
      {{10, 250, 10}, {}, 0, {0, 1, 2}},        // larger than a block: alone
      {{250, 0, 10}, {}, 0, {0, 1}},            // no empty block
      {{0, 0, 250, 10}, {}, 0, {0, 3}},
      // 2 x 25 of one kind, then 3, 12, 11: one cut between the kinds nearest the middle (at 50
      // or 53 of 101), never between the two alike files.
      {{25, 25, 3, 12, 11, 12, 13}, {0, 0, 2, 2, 2, 1, 0}, 0, {0, 2}},
      // Small products stay in one block; from splitAbove on, two for two cores, cut where it
      // is worth most within a quarter of the even size (25 to 35 of 60), else nearest to it.
      {std::vector<int64_t>(11, 5), {}, 60, {0}},
      {std::vector<int64_t>(12, 5), {}, 60, {0, 6}},
      {std::vector<int64_t>(12, 5), {0, 0, 0, 0, 0, 2}, 60, {0, 5}},
      {std::vector<int64_t>(12, 5), {0, 0, 0, 0, 2, 0, 0, 1}, 60, {0, 7}},
      {std::vector<int64_t>(12, 5), {0, 0, 0, 2}, 60, {0, 6}},  // 15 bytes: outside the window
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> worth = c.worth;
    worth.resize(c.sizes.size(), 0);
    const std::vector<size_t> starts = PlanBlocks(c.sizes, worth, 100, c.splitAbove);
    EXPECT_EQ(starts, c.starts) << c.sizes.size() << " files, first " << (c.sizes.empty() ? -1 : c.sizes[0]);
    // No block passes the block size but a single file with bytes.
    for (size_t b = 0; b < starts.size(); ++b) {
      const size_t end = b + 1 < starts.size() ? starts[b + 1] : c.sizes.size();
      int64_t bytes = 0, withBytes = 0;
      for (size_t i = starts[b]; i < end; ++i) bytes += c.sizes[i], withBytes += c.sizes[i] > 0;
      EXPECT_TRUE(bytes <= 100 || withBytes == 1) << b;
    }
  }
}

// A block as the first writers made it: programs filtered whole (filter 1), by extension.
Bytes FirstWritersArchive(const std::vector<std::pair<std::string, Bytes>>& files, uint8_t filterOfPrograms) {
  Bytes data(static_cast<size_t>(kLzmBlockHeaderSize) + files.size());
  int32_t total = 0;
  std::vector<TCodedFile> coded(files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const size_t at = data.size();
    data.insert(data.end(), files[i].second.begin(), files[i].second.end());
    const bool filter = IsBranchFilterName(files[i].first);
    data[kLzmBlockHeaderSize + i] = filter ? filterOfPrograms : kLzmFilterNone;
    if (filter) BranchFilterEncode(data.data() + at, files[i].second.size());
    TFileRecord& r = coded[i].Record;
    r.NameLength = static_cast<int16_t>(files[i].first.size());
    r.Method = kMethodLzm;
    r.ExpandedSize = static_cast<int32_t>(files[i].second.size());
    r.Checksum = static_cast<int32_t>(ByteSum(files[i].second));
    coded[i].Progress = {0, 100};
    total += r.ExpandedSize;
  }
  data[0] = kLzmBlockVersion;
  StoreInt32(data.data() + 1, static_cast<int32_t>(files.size()));
  StoreInt32(data.data() + 5, total);
  const size_t header = static_cast<size_t>(kLzmBlockHeaderSize) + files.size();
  const Bytes stream = LzmEncodeBuffer(data.data() + header, static_cast<size_t>(total), 1 << 20, 1u << 30, data.data() + 9);
  data.resize(header);
  data.insert(data.end(), stream.begin(), stream.end());
  coded[0].Record.CompressedSize = static_cast<int32_t>(data.size());
  coded[0].Data = std::move(data);
  TArchiver archiver;
  TMemoryStream out;
  TArchiveWriter writer(archiver, out, kMethodLzm);
  for (size_t i = 0; i < files.size(); ++i) writer.AddCoded(files[i].first, coded[i]);
  writer.Finish();
  return out.Bytes();
}

// Archives of the first writers (whole programs filtered) still expand byte for byte beside
// the finer filter; a filter this reader does not know is refused as damaged.
TEST(SolidBlocks, BlocksOfTheFirstWritersStillExpand) {
  std::vector<std::pair<std::string, Bytes>> files = {{"readme.txt", Mixed(30'000, 5)}};
  for (const auto& p : Programs())
    if (fs::file_size(p) < (3 << 20)) files.push_back({fs::path(p).filename().string() + ".dll", ReadFileBytes(p)});
  ASSERT_GE(files.size(), 3u);
  ScratchDir dir;
  const Bytes old = FirstWritersArchive(files, kLzmFilterBranch);
  Expand(old, dir.path());
  for (const auto& [name, bytes] : files) EXPECT_EQ(ReadFileBytes((dir.path() / name).string()), bytes) << name;

  const Bytes unknown = FirstWritersArchive(files, kLzmFilterCode + 1);
  ScratchDir dir2;
  EXPECT_THROW(Expand(unknown, dir2.path()), ECorruptArchive);
}

// Offsets of each record in an archive, for damaging chosen bytes.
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

// Programs in an archive: their code filtered (filter 2 in the block header), text and data
// not; the same bytes with one and two threads, and the files back.
TEST(SolidBlocks, ProgramsPassTheCodeFilterInTheirBlock) {
  ScratchDir dir;
  // A small program of the system, whole: a test binary cut short may end before its code
  // (the sanitizer's builds put it further back).
  const Bytes program = ReadFileBytes("/usr/bin/true");
  ASSERT_FALSE(program.empty());
  const std::vector<std::pair<std::string, Bytes>> content = {
      {"prog.so", program},
      {"notes.txt", Mixed(30'000, 8)},
      {"fake.dll", Mixed(30'000, 9)},  // a program by its name only
  };
  std::vector<TDiskFileToAdd> files;
  for (const auto& [name, bytes] : content) {
    WriteFile(dir.path() / "in" / name, bytes);
    files.push_back({name, (dir.path() / "in" / name).string(), {}});
  }
  const Written one = WriteSolid(files, 1, 4 << 20);
  const Written two = WriteSolid(files, 2, 4 << 20);
  EXPECT_TRUE(one.archive == two.archive);
  ASSERT_GT(one.records[0].CompressedSize, 0);
  const size_t header = static_cast<size_t>(DataOffsets(one.archive)[0]);
  const Bytes filters(one.archive.begin() + static_cast<ptrdiff_t>(header + kLzmBlockHeaderSize),
                      one.archive.begin() + static_cast<ptrdiff_t>(header + kLzmBlockHeaderSize + content.size()));
  EXPECT_EQ(filters, (Bytes{kLzmFilterCode, kLzmFilterNone, kLzmFilterNone}));
  Expand(one.archive, dir.path() / "out");
  ExpectTreeEqual(dir.path() / "out", files);
}

// --best: blocks up to twice the dictionary; they expand in the dictionary's buffer.
TEST(SolidBlocks, BestPutsUpToTwiceTheDictionaryInOneBlock) {
  ScratchDir dir;
  std::vector<TDiskFileToAdd> files;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    WriteFile(dir.path() / "in" / name, Mixed(100'000, static_cast<uint32_t>(i)));
    files.push_back({name, (dir.path() / "in" / name).string(), {}});
  }
  for (bool best : {false, true}) {
    TArchiver archiver;
    TMemoryStream out;
    TArchiveWriter writer(archiver, out, kMethodLzm);
    writer.SetBlockBytes(256 << 10);
    writer.SetDictionary(256 << 10);
    writer.SetLzmBest(best);
    int blocks = 0;
    AddDiskFiles(writer, files, 2, nullptr, [&](size_t, const TFileRecord& r) { blocks += r.CompressedSize > 0; });
    writer.Finish();
    EXPECT_EQ(blocks, best ? 1 : 2);
    const fs::path into = dir.path() / (best ? "best" : "default");
    Expand(out.Bytes(), into);
    ExpectTreeEqual(into, files);
  }
}

// The layout of a small archive: each block's first record carries its data, the others none.
TEST(SolidBlocks, RecordsKeepEveryFileAndTheBlockDataStandsWithTheFirst) {
  ScratchDir dir;
  const std::vector<std::pair<std::string, Bytes>> content = {
      {"a.txt", Mixed(40'000, 1)}, {"b.txt", Mixed(60'000, 2)},   // 100,000: ends exactly at the block's end
      {"big.bin", Mixed(250'000, 3)},                              // larger than a block: alone
      {"empty1.txt", {}},          {"c.txt", Mixed(5'000, 4)},     // an empty file carries the block's data
      {"empty2.txt", {}},
  };
  std::vector<TDiskFileToAdd> files;
  for (const auto& [name, bytes] : content) {
    WriteFile(dir.path() / "in" / name, bytes);
    files.push_back({name, (dir.path() / "in" / name).string()});
  }
  const Written w = WriteSolid(files, 1, 100'000);
  EXPECT_EQ(std::string(w.archive.begin() + kHeaderCompressIdAt, w.archive.begin() + kHeaderCompressIdAt + 3), "LZM");
  ASSERT_EQ(w.records.size(), content.size());
  const std::vector<bool> startsBlock = {true, false, true, true, false, false};
  for (size_t i = 0; i < w.records.size(); ++i) {
    SCOPED_TRACE(content[i].first);
    EXPECT_EQ(w.records[i].Method, kMethodLzm);
    EXPECT_EQ(w.records[i].ExpandedSize, static_cast<int32_t>(content[i].second.size()));
    EXPECT_EQ(w.records[i].CompressedSize > 0, startsBlock[i]);
    EXPECT_EQ(static_cast<uint32_t>(w.records[i].Checksum), ByteSum(content[i].second));
  }
  // Listing shows every file with its own record.
  TArchiver archiver;
  TMemoryStream in(w.archive);
  TStringList list;
  archiver.ListArchiveFiles(&in, &list);
  ASSERT_EQ(list.Count(), static_cast<int>(content.size()));
  for (size_t i = 0; i < content.size(); ++i) EXPECT_EQ(list[static_cast<int>(i)], content[i].first);

  Expand(w.archive, dir.path() / "out");
  ExpectTreeEqual(dir.path() / "out", files);
}

TEST(SolidBlocks, OneFileAndOnlyEmptyFilesAndIncompressibleBlocks) {
  ScratchDir dir;
  WriteFile(dir.path() / "one.txt", Mixed(5000, 9));
  WriteFile(dir.path() / "e1", {});
  WriteFile(dir.path() / "e2", {});
  WriteFile(dir.path() / "noise.bin", Noise(20'000, 5));
  const std::vector<std::vector<TDiskFileToAdd>> sets = {
      {{"one.txt", (dir.path() / "one.txt").string()}},
      {{"e1", (dir.path() / "e1").string()}, {"e2", (dir.path() / "e2").string()}},
      {{"noise.bin", (dir.path() / "noise.bin").string()}},
  };
  const std::vector<uint8_t> method = {kMethodLzm, kMethodStore, kMethodStore};
  for (size_t s = 0; s < sets.size(); ++s) {
    const Written w = WriteSolid(sets[s], 2, 1 << 20);
    for (const auto& r : w.records) EXPECT_EQ(r.Method, method[s]) << s;
    const fs::path out = dir.path() / ("out" + std::to_string(s));
    Expand(w.archive, out);
    ExpectTreeEqual(out, sets[s]);
  }
}

std::vector<TDiskFileToAdd> TreeOfManyFiles() {
  std::vector<TDiskFileToAdd> files;
  for (const char* root : {"/usr/lib/python3.11/json", "/usr/lib/python3.11/email", "/usr/share/doc/cmake"}) {
    if (!fs::exists(root)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
      if (!e.is_regular_file() || e.is_symlink()) continue;
      std::string name = fs::relative(e.path(), fs::path(root).parent_path()).string();
      std::replace(name.begin(), name.end(), '/', '\\');
      files.push_back({name, e.path().string()});
    }
  }
  for (const char* p : {WENDRIX_SOURCE_DIR "/tests/data/pe/tiny-x64.exe", WENDRIX_SOURCE_DIR "/tests/data/pe/tiny-x86.exe"})
    files.push_back({std::string("bin\\") + fs::path(p).filename().string(), p});
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.StoredName < b.StoredName; });
  return files;
}

TEST(SolidBlocks, TreeRoundTripsAndTheBytesDoNotDependOnThreads) {
  std::vector<TDiskFileToAdd> files = TreeOfManyFiles();
  ASSERT_GT(files.size(), 50u);
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.StoredName);
  std::vector<TDiskFileToAdd> ordered;
  for (size_t i : SolidOrder(names)) ordered.push_back(files[i]);
  const Written one = WriteSolid(ordered, 1, 256 << 10);
  const Written two = WriteSolid(ordered, 2, 256 << 10);
  EXPECT_TRUE(one.archive == two.archive) << "one and two threads give different archives";
  int blocks = 0;
  for (const auto& r : one.records) blocks += r.Method == kMethodLzm && r.CompressedSize > 0;
  EXPECT_GT(blocks, 2);

  ScratchDir dir;
  Expand(one.archive, dir.path());
  ExpectTreeEqual(dir.path(), ordered);

  // Locked with a key: the same files back, and nothing without the key.
  const Written locked = WriteSolid(ordered, 2, 256 << 10, 0x5EC2E7);
  ScratchDir dir2;
  Expand(locked.archive, dir2.path(), nullptr, 0x5EC2E7);
  ExpectTreeEqual(dir2.path(), ordered);
  ScratchDir dir3;
  EXPECT_THROW(Expand(locked.archive, dir3.path()), EInvalidKey);
  EXPECT_THROW(Expand(locked.archive, dir3.path(), nullptr, 1234), EInvalidKey);
}


TEST(SolidBlocks, ExtractingOneFileDecodesOnlyItsBlock) {
  ScratchDir dir;
  std::vector<TDiskFileToAdd> files;
  for (int i = 0; i < 4; ++i) {
    const std::string name = "f" + std::to_string(i) + ".txt";
    WriteFile(dir.path() / "in" / name, Mixed(60'000, static_cast<uint32_t>(i)));
    files.push_back({name, (dir.path() / "in" / name).string()});
  }
  Written w = WriteSolid(files, 1, 100'000);  // blocks: f0, f1, f2, f3 (60,000 bytes each)
  const std::vector<int64_t> data = DataOffsets(w.archive);
  ASSERT_EQ(data.size(), 4u);
  // Damage the LZMA stream of the first block (not its header).
  for (int k = 0; k < 200; ++k) w.archive[static_cast<size_t>(data[0] + kLzmBlockHeaderSize + 1 + 40 + k)] ^= 0x55;
  TStringList wanted;
  wanted.Add("f2.txt");
  Expand(w.archive, dir.path() / "out", &wanted);
  EXPECT_EQ(ReadFileBytes((dir.path() / "out" / "f2.txt").string()), ReadFileBytes(files[2].Path));
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "f0.txt"));
  EXPECT_ANY_THROW(Expand(w.archive, dir.path() / "all"));
}

TEST(SolidBlocks, DamagedBlocksFailNamingTheFilesAndNeverCrash) {
  ScratchDir dir;
  std::vector<TDiskFileToAdd> files;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "g" + std::to_string(i) + ".txt";
    WriteFile(dir.path() / "in" / name, Mixed(30'000, static_cast<uint32_t>(10 + i)));
    files.push_back({name, (dir.path() / "in" / name).string()});
  }
  const Written w = WriteSolid(files, 1, 1 << 20);
  const int64_t dataAt = DataOffsets(w.archive)[0];

  // A flipped byte in the stream: test names failing files; none passes with wrong bytes.
  Bytes flipped = w.archive;
  flipped[static_cast<size_t>(dataAt + kLzmBlockHeaderSize + 3 + 100)] ^= 0x40;
  TArchiver archiver;
  TMemoryStream in(flipped);
  std::map<std::string, std::string> errors;
  const TArchiveCheck check =
      CheckArchive(archiver, in, [&](const std::string& name, const TFileRecord&, const std::string& e) { errors[name] = e; });
  EXPECT_EQ(check.Files, 3);
  EXPECT_GE(check.Failed, 1);
  EXPECT_FALSE(errors["g2.txt"].empty());

  // A header that declares a dictionary or size beyond the limits, or a file count the data
  // cannot hold, is refused before anything of that size is allocated.
  struct Forge {
    int at;
    int32_t value;
  };
  for (const Forge& f : {Forge{10, static_cast<int32_t>(kLzmLargestDictionary + 1)}, Forge{5, -1},
                         Forge{1, 0x7FFFFFFF}, Forge{1, 0}}) {
    Bytes forged = w.archive;
    StoreInt32(forged.data() + dataAt + f.at, f.value);
    TMemoryStream s(forged);
    EXPECT_ANY_THROW(Expand(forged, dir.path() / "forged")) << f.at;
  }

  // Every truncation fails or lists fewer files; none writes a file that is not whole.
  for (size_t cut = kArchiveHeaderSize; cut < w.archive.size(); cut += 997) {
    Bytes shorter(w.archive.begin(), w.archive.begin() + static_cast<ptrdiff_t>(cut));
    TArchiver a;
    TMemoryStream s(shorter);
    const TArchiveCheck c = CheckArchive(a, s, [](const std::string&, const TFileRecord&, const std::string&) {});
    EXPECT_TRUE(c.Failed > 0 || c.EndsEarly()) << cut;
  }

  // A block's later record out of place (its data claimed by a record of another method).
  Bytes misplaced = w.archive;
  const int64_t secondRecord = DataOffsets(w.archive)[1] - kFileRecordSize - 6;
  misplaced[static_cast<size_t>(secondRecord + 16)] = kMethodStore;
  EXPECT_THROW(Expand(misplaced, dir.path() / "misplaced"), ECorruptArchive);
}

}  // namespace
}  // namespace wendrix::test

namespace wendrix::test {
namespace {

// What a walk did: the files it was asked about, the progress it reported, how it ended.
struct WalkSeen {
  std::vector<std::string> checked;
  std::vector<int32_t> progress;
  std::string error;
};

// Expands with the worker on or off, recording what the walk reports. stopAt > 0: the progress
// handler asks to stop at that report.
WalkSeen ExpandSeen(const Bytes& archive, const fs::path& into, bool ahead, TStringList* list = nullptr,
                    int32_t key = 0, size_t stopAt = 0) {
  WalkSeen seen;
  TArchiver archiver;
  archiver.Key = key;
  archiver.MakeDirectories = true;
  archiver.RemoveFailedFiles = true;
  archiver.ExpandBlocksAhead = ahead;
  archiver.SetTargetPath(into.string());
  archiver.OnCheckFile = [&](std::string& path, TCProcessMode) { seen.checked.push_back(path.substr(into.string().size())); };
  archiver.OnShowProgress = [&](int32_t& percent) {
    seen.progress.push_back(percent);
    if (stopAt > 0 && seen.progress.size() == stopAt) percent = -1;
  };
  TMemoryStream in(archive);
  try {
    archiver.ExpandArchive(&in, list);
  } catch (const Exception& e) {
    seen.error = e.what();
  }
  return seen;
}

void ExpectSameWalk(const WalkSeen& one, const WalkSeen& two) {
  EXPECT_EQ(one.checked, two.checked);
  EXPECT_EQ(one.progress, two.progress);
  EXPECT_EQ(one.error, two.error);
}

// Three blocks of two files each (600,000 bytes per block, in 256 KB steps of the expansion).
std::vector<TDiskFileToAdd> SixFiles(const fs::path& dir) {
  std::vector<TDiskFileToAdd> files;
  for (int i = 0; i < 6; ++i) {
    const std::string name = "h" + std::to_string(i) + ".txt";
    WriteFile(dir / name, Mixed(300'000, static_cast<uint32_t>(20 + i)));
    files.push_back({name, (dir / name).string()});
  }
  return files;
}

TEST(SolidBlocksAhead, TheWorkerGivesTheSameFilesProgressAndOrder) {
  std::vector<TDiskFileToAdd> files = TreeOfManyFiles();
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.StoredName);
  std::vector<TDiskFileToAdd> ordered;
  for (size_t i : SolidOrder(names)) ordered.push_back(files[i]);
  for (int32_t key : {0, 0x5EC2E7}) {
    const Written w = WriteSolid(ordered, 2, 256 << 10, key);
    ScratchDir one, two;
    const WalkSeen inTurn = ExpandSeen(w.archive, one.path(), false, nullptr, key);
    const WalkSeen ahead = ExpandSeen(w.archive, two.path(), true, nullptr, key);
    EXPECT_EQ(ahead.error, "");
    ExpectTreeEqual(two.path(), ordered);
    ExpectSameWalk(inTurn, ahead);
  }
  // A selection skips whole blocks and parts of others.
  const Written w = WriteSolid(ordered, 2, 256 << 10);
  TStringList wanted, wantedToo;
  std::vector<TDiskFileToAdd> selected;
  for (size_t i = 3; i < ordered.size(); i += 17) {
    wanted.Add(ordered[i].StoredName);
    wantedToo.Add(ordered[i].StoredName);
    selected.push_back(ordered[i]);
  }
  ScratchDir one, two;
  const WalkSeen inTurn = ExpandSeen(w.archive, one.path(), false, &wanted);
  const WalkSeen ahead = ExpandSeen(w.archive, two.path(), true, &wantedToo);
  EXPECT_EQ(ahead.error, "");
  ExpectSameWalk(inTurn, ahead);
  ExpectTreeEqual(two.path(), selected);
}

TEST(SolidBlocksAhead, ADamagedSecondBlockFailsTheSameFileAsWithoutTheWorker) {
  ScratchDir dir;
  const std::vector<TDiskFileToAdd> files = SixFiles(dir.path() / "in");
  const Written w = WriteSolid(files, 1, 600'000);
  const std::vector<int64_t> data = DataOffsets(w.archive);
  ASSERT_EQ(data.size(), 6u);
  ASSERT_GT(w.records[2].CompressedSize, 0);  // the second block starts at the third file
  // Damage far into the second block's stream (its second file) and, apart, its very start.
  for (int64_t at : {data[2] + w.records[2].CompressedSize * 3 / 4, data[2] + kLzmBlockHeaderSize + 2 + 30}) {
    Bytes damaged = w.archive;
    for (int k = 0; k < 64; ++k) damaged[static_cast<size_t>(at + k)] ^= 0x5A;
    ScratchDir one, two;
    const WalkSeen inTurn = ExpandSeen(damaged, one.path(), false);
    const WalkSeen ahead = ExpandSeen(damaged, two.path(), true);
    EXPECT_NE(ahead.error, "") << at;
    ExpectSameWalk(inTurn, ahead);
    // The first block's files are whole; the failed file is not left behind.
    EXPECT_EQ(ReadFileBytes((two.path() / "h0.txt").string()), ReadFileBytes(files[0].Path));
    EXPECT_EQ(ReadFileBytes((two.path() / "h1.txt").string()), ReadFileBytes(files[1].Path));
    ASSERT_GE(ahead.checked.size(), 3u);
    const std::string failed = ahead.checked.back();
    EXPECT_FALSE(fs::exists(two.path() / failed.substr(1))) << failed;
    EXPECT_FALSE(fs::exists(two.path() / "h4.txt"));
  }
}

TEST(SolidBlocksAhead, AStopInTheMiddleOfABlockEndsTheWalkThere) {
  ScratchDir dir;
  const std::vector<TDiskFileToAdd> files = SixFiles(dir.path() / "in");
  const Written w = WriteSolid(files, 1, 600'000);  // three blocks of two files
  // Three reports a file (0, one step, 100): in the first block, and in the second, which the
  // worker expands, in its first file's middle and at its second file's start.
  for (size_t stopAt : {2u, 8u, 10u}) {
    ScratchDir one, two;
    const WalkSeen inTurn = ExpandSeen(w.archive, one.path(), false, nullptr, 0, stopAt);
    const WalkSeen ahead = ExpandSeen(w.archive, two.path(), true, nullptr, 0, stopAt);
    EXPECT_EQ(ahead.error, kMsgBadChecksum);  // the file cut short
    ExpectSameWalk(inTurn, ahead);
    EXPECT_LT(ahead.checked.size(), files.size());
    EXPECT_FALSE(fs::exists(two.path() / files.back().StoredName));
  }
}

TEST(SolidBlocksAhead, ExpandingAWholeBlockStopsAtTheStepThatSaysSo) {
  ScratchDir dir;
  const std::vector<TDiskFileToAdd> files = SixFiles(dir.path() / "in");
  const Written w = WriteSolid(files, 1, 4 << 20);
  const int64_t dataAt = DataOffsets(w.archive)[0];
  TMemoryStream in(w.archive);
  TLzmBlockReader reader(in, dataAt, w.records[0].CompressedSize, 0, false);
  ASSERT_TRUE(reader.FitsItsBuffer());
  struct Steps : TLzmExpandSteps {
    std::vector<size_t> counts;
    size_t stopAfter = 0;  // 0: never
    bool Step(const uint8_t*, size_t count) override {
      counts.push_back(count);
      return counts.size() != stopAfter;
    }
  };
  Steps two;
  two.stopAfter = 2;
  reader.ExpandWhole(two);
  ASSERT_EQ(two.counts.size(), 2u);
  EXPECT_LT(two.counts.back(), static_cast<size_t>(reader.Header().ExpandedSize) / 2);

  // Expanded to its end, the buffer holds the files one after the other.
  TLzmBlockReader whole(in, dataAt, w.records[0].CompressedSize, 0, false);
  Steps all;
  const std::unique_ptr<uint8_t[]> bytes = whole.ExpandWhole(all);
  ASSERT_EQ(all.counts.back(), 6u * 300'000);
  const Bytes h3 = ReadFileBytes(files[3].Path);
  EXPECT_TRUE(std::equal(h3.begin(), h3.end(), bytes.get() + 3 * 300'000));
}

}  // namespace
}  // namespace wendrix::test
