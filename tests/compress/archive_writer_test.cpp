// Writing archives: the bytes written, the stored fallback, locks, disk facts, round trips
// through the reader, and the archive check.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "archive_test_support.h"
#include "compress/archive/archive_check.h"
#include "compress/archive/archive_writer.h"
#include "compress/archive/archiver.h"
#include "compress/exceptions.h"
#include "compress/io/file_system.h"

namespace wendrix::test {
namespace {

namespace fs = std::filesystem;

// Takes the high byte of each step of a linear congruential sequence, so runs are rare and RLE
// coding grows the data, which FileThatWouldGrowIsStored relies on.
Bytes Noise(size_t n, uint32_t seed) {
  Bytes b(n);
  for (auto& x : b) {
    seed = seed * 1664525 + 1013904223;
    x = static_cast<uint8_t>(seed >> 24);
  }
  return b;
}

// Words are chosen by (i*7 + i/3) % 7: i = 0, 1 and 2 give "archive " and i = 3 gives (21+1)%7 =
// 1, "record ". The result is repetitive text that is cut to exactly n bytes, possibly mid-word.
Bytes Text(size_t n) {
  static const std::string words[] = {"archive ", "record ", "the ", "file ", "name\n", "data ", "of "};
  Bytes b;
  for (size_t i = 0; b.size() < n; ++i) {
    const auto& w = words[(i * 7 + i / 3) % 7];
    b.insert(b.end(), w.begin(), w.end());
  }
  b.resize(n);
  return b;
}

struct Source {
  std::string name;
  Bytes bytes;
};

// Each source goes through AddFile with one fixed date and the archive attribute, and records are
// collected only when asked for. The bytes are taken after Finish, and tests below read the
// header's total from them.
Bytes WriteArchive(TArchiver& archiver, uint8_t method, const std::vector<Source>& files,
                   std::vector<TFileRecord>* records = nullptr) {
  TMemoryStream out;
  TArchiveWriter writer(archiver, out, method);
  for (const auto& f : files) {
    TReadOnlyMemoryStream in(f.bytes.data(), static_cast<int64_t>(f.bytes.size()));
    TFileRecord r = writer.AddFile(f.name, in, static_cast<int32_t>(f.bytes.size()), 0x2A63BD60, kAttrArchive);
    if (records) records->push_back(r);
  }
  writer.Finish();
  return out.Bytes();
}

// The writer's output must equal the archive assembled independently by the support helpers, byte
// for byte.
TEST(ArchiveWriter, WritesHeaderRecordNameAndData) {
  TArchiver archiver;
  const std::vector<Source> files = {{"a.txt", TextBytes("hello")}, {"dir\\b.bin", Noise(300, 1)}};
  const Bytes written = WriteArchive(archiver, kMethodStore, files);
  EXPECT_EQ(ToHex(written), ToHex(ArchiveBytes({CodeFile("a.txt", files[0].bytes), CodeFile("dir\\b.bin", files[1].bytes)})));
}

// RLE would grow the noise, so its record falls back to store with a compressed size equal to its
// 5000 bytes, while the run of 'x' codes to under 100.
TEST(ArchiveWriter, FileThatWouldGrowIsStored) {
  TArchiver archiver;
  const Bytes noise = Noise(5000, 7);
  std::vector<TFileRecord> records;
  const Bytes written = WriteArchive(archiver, kMethodRle, {{"noise", noise}, {"runs", Bytes(5000, 'x')}}, &records);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].Method, kMethodStore);
  EXPECT_EQ(records[0].CompressedSize, 5000);
  EXPECT_EQ(records[1].Method, kMethodRle);
  EXPECT_LT(records[1].CompressedSize, 100);
  // The header keeps the archive's method; the stored data is the file itself.
  EXPECT_EQ(Bytes(written.begin() + 5, written.begin() + 8), TextBytes("RLE"));
  // The first file's data starts after the header, its record and its five-byte name "noise".
  const size_t dataAt = kArchiveHeaderSize + kFileRecordSize + 5;
  EXPECT_EQ(Bytes(written.begin() + static_cast<long>(dataAt), written.begin() + static_cast<long>(dataAt) + 5000), noise);
  // 5000 + 5000: the total counts expanded sizes, not the smaller compressed size of the second
  // file.
  EXPECT_EQ(LoadInt32(written.data() + kHeaderTotalSizeAt), 10000);
}

// Ten zero bytes come out as the key's four bytes, lowest first, repeated and cut at ten. Both the
// record and the header's lock field are marked scrambled.
TEST(ArchiveWriter, KeyScramblesAndLocksEveryFile) {
  constexpr int32_t kKey = 0x21B2C3D4;
  TArchiver archiver;
  archiver.Key = kKey;
  const Bytes zeros(10, 0);
  std::vector<TFileRecord> records;
  const Bytes written = WriteArchive(archiver, kMethodStore, {{"z", zeros}}, &records);
  EXPECT_EQ(records[0].Lock, kLockScrambled);
  EXPECT_EQ(records[0].Checksum, kKey);  // the sum of ten zeros, plus the key
  EXPECT_EQ(LoadInt32(written.data() + kHeaderArchiveLockAt), kLockScrambled);
  // The one-byte name "z" sits between the record and the data.
  const size_t dataAt = kArchiveHeaderSize + kFileRecordSize + 1;
  EXPECT_EQ(ToHex(Bytes(written.begin() + static_cast<long>(dataAt), written.end())),
            "D4 C3 B2 21 D4 C3 B2 21 D4 C3");
}

// Every method, with and without a key: the archive must list, expand to disk and pass the check.
// The files include an empty one, a single byte, exactly 8192 bytes and noise for the stored
// fallback.
TEST(ArchiveWriter, RoundTripsThroughTheReader) {
  const std::vector<Source> files = {
      {"text.txt", Text(30000)}, {"doc\\runs.bin", Bytes(20000, 0x94)}, {"noise.bin", Noise(9000, 3)},
      {"empty", {}},             {"sub\\one", {0x41}},                  {"doc\\exact.bin", Text(8192)},
  };
  for (uint8_t method : {kMethodStore, kMethodRle, kMethodLzh, kMethodLH5}) {
    for (int32_t key : {0, 0x5EED}) {
      SCOPED_TRACE(std::string(kMethodIds[method]) + " key " + std::to_string(key));
      TArchiver archiver;
      archiver.Key = key;
      const Bytes archive = WriteArchive(archiver, method, files);

      TMemoryStream listing(archive);
      TStringList list;
      archiver.ListArchiveFiles(&listing, &list);
      ASSERT_EQ(list.Count(), static_cast<int>(files.size()));
      for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list[i], files[static_cast<size_t>(i)].name);
        const auto* info = dynamic_cast<TCompressedFileInfo*>(list.Objects(i));
        EXPECT_EQ(info->ExpandedSize, static_cast<int32_t>(files[static_cast<size_t>(i)].bytes.size()));
        // Holds because of the stored fallback: no file is ever kept in a form larger than itself.
        EXPECT_LE(info->CompressedSize, info->ExpandedSize);
        EXPECT_EQ(info->Locked, key != 0);
      }

      ScratchDir dir;
      archiver.SetTargetPath(dir.str());
      // Needed for "doc\\" and "sub\\", whose directories do not exist under the scratch target.
      archiver.MakeDirectories = true;
      TMemoryStream expanding(archive);
      archiver.ExpandArchive(&expanding, nullptr);
      for (const auto& f : files) EXPECT_EQ(ReadFileBytes(HostPath(archiver.TargetPath() + f.name)), f.bytes) << f.name;

      TMemoryStream checking(archive);
      std::vector<std::string> failures;
      const TArchiveCheck check =
          CheckArchive(archiver, checking, [&](const std::string& name, const TFileRecord&, const std::string& error) {
            if (!error.empty()) failures.push_back(name + ": " + error);
          });
      EXPECT_EQ(check.Files, static_cast<int>(files.size()));
      EXPECT_EQ(check.Failed, 0);
      EXPECT_FALSE(check.EndsEarly());
      // gtest evaluates the streamed message only when the expectation fails, and that is when
      // failures is not empty.
      EXPECT_TRUE(failures.empty()) << failures.front();
    }
  }
}

TEST(ArchiveWriter, DiskFileKeepsDateAndReadOnlyBit) {
  ScratchDir dir;
  const fs::path source = dir.path() / "source.txt";
  { TFileStream f(source.string(), TFileMode::fmCreate); f.Write("facts", 5); }
  std::tm when{};
  when.tm_year = 2019 - 1900;
  when.tm_mon = 6;
  when.tm_mday = 14;
  when.tm_hour = 9;
  when.tm_min = 30;
  when.tm_sec = 7;
  // -1 leaves daylight saving to mktime, so mtime is the local time that expansion is expected to
  // restore.
  when.tm_isdst = -1;
  const std::time_t mtime = std::mktime(&when);
  struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  fs::permissions(source, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);

  TArchiver archiver;
  TMemoryStream out;
  TArchiveWriter writer(archiver, out, kMethodRle);
  // AddDiskFile reads the date, the attributes and the size from the disk.
  const TFileRecord r = writer.AddDiskFile("source.txt", source.string());
  writer.Finish();
  EXPECT_EQ(r.Attributes, kAttrArchive | kAttrReadOnly);
  EXPECT_EQ(r.ExpandedSize, 5);

  archiver.SetTargetPath((dir.path() / "out").string());
  archiver.MakeDirectories = true;
  out.SetPosition(0);
  archiver.ExpandArchive(&out, nullptr);
  struct stat st {};
  ASSERT_EQ(stat((dir.path() / "out" / "source.txt").c_str(), &st), 0);
  // The time has 7 seconds, which packs as 6, so the restored time is one second earlier.
  EXPECT_EQ(st.st_mtime, mtime - 1);  // two-second steps
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
}

TEST(ArchiveWriter, RefusesWhatARecordCannotHold) {
  TArchiver archiver;
  TMemoryStream out;
  TArchiveWriter writer(archiver, out, kMethodStore);
  Bytes one = {1};
  TReadOnlyMemoryStream in(one.data(), 1);
  // The same one-byte stream is reused by the next call, which expects no throw, so the 32768-byte
  // name, one more than NameLength can hold, must be refused before the stream is read.
  EXPECT_THROW(writer.AddFile(std::string(32768, 'n'), in, 1, 0, 0), Exception);
  EXPECT_NO_THROW(writer.AddFile(std::string(32767, 'n'), in, 1, 0, 0));
  // A source shorter than promised.
  TReadOnlyMemoryStream shortSource(one.data(), 1);
  EXPECT_THROW(writer.AddFile("short", shortSource, 2, 0, 0), Exception);
  // A writer cannot be made for the custom method.
  EXPECT_THROW(TArchiveWriter(archiver, out, kMethodCustom), Exception);
}

// Four entries: a sound one, a damaged stored one, one with an unsafe name, and a sound one. Each
// is reported, and the check goes on past failures.
TEST(ArchiveCheck, ReportsEachFileAndGoesOn) {
  TArchiver archiver;
  std::vector<ArchiveEntry> entries = {CodeFile("good1", Text(4000), kMethodRle), CodeFile("bad", Text(4000)),
                                       CodeFile("..\\evil", Text(10)), CodeFile("good2", Text(100), kMethodRle)};
  // One bit flipped in stored data that is otherwise plain; only the checksum can catch it.
  entries[1].data[2000] ^= 1;
  TMemoryStream stream(ArchiveBytes(entries, "RLE"));
  std::vector<std::pair<std::string, std::string>> reports;
  const TArchiveCheck check = CheckArchive(archiver, stream, [&](const std::string& name, const TFileRecord&,
                                                                 const std::string& error) {
    reports.emplace_back(name, error);
  });
  EXPECT_EQ(check.Failed, 2);
  EXPECT_FALSE(check.EndsEarly());

  // Cut at a record boundary: every record read is sound, but files are missing.
  const Bytes whole = ArchiveBytes({entries[0], entries[3]});
  // Cut exactly after the header and the first entry, while the header's total still counts the
  // missing file's size.
  const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(kArchiveHeaderSize + EntryBytes(entries[0]).size()));
  TMemoryStream shortStream(cut);
  const TArchiveCheck shortCheck = CheckArchive(archiver, shortStream, [](auto&&...) {});
  EXPECT_EQ(shortCheck.Files, 1);
  EXPECT_EQ(shortCheck.Failed, 0);
  EXPECT_TRUE(shortCheck.EndsEarly());
  // reports holds only the first check's calls, since the cut archive's check drops its own; the
  // unsafe-name message ends with the name itself.
  EXPECT_EQ(reports, (std::vector<std::pair<std::string, std::string>>{
                         {"good1", ""},
                         {"bad", kMsgBadChecksum},
                         {"..\\evil", std::string(kMsgUnsafeFileName) + "..\\evil"},
                         {"good2", ""}}));
}

}  // namespace
}  // namespace wendrix::test
