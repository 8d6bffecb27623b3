// The large form of the archive (files and totals past 2,147,483,647 bytes): its records and
// header at the 2 GB and 4 GB edges, whole archives of those sizes written and read back
// through streams that make and keep no data (a file of one repeated byte), the damaged
// forms, and what a reader of type-1 archives does with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "archive_test_support.h"
#include "compress/archive/archive_check.h"
#include "compress/archive/archive_writer.h"
#include "compress/archive/archiver.h"
#include "compress/exceptions.h"

namespace wendrix::test {
namespace {

constexpr uint8_t kFill = 0x01;

// size bytes of kFill, made as they are read.
class TFillSource : public TStream {
 public:
  explicit TFillSource(int64_t size) : size_(size) {}
  int32_t Read(void* buffer, int32_t count) override {
    const int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(count, size_ - pos_)));
    std::memset(buffer, kFill, static_cast<size_t>(n));
    pos_ += n;
    return n;
  }
  void Write(const void*, int32_t) override { throw EWriteError("read-only"); }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    pos_ = std::max<int64_t>(0, (origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_) + offset);
    return pos_;
  }
  int64_t Size() override { return size_; }

 private:
  int64_t size_;
  int64_t pos_ = 0;
};

// A readable and writable stream that keeps only the bytes other than kFill: an archive of
// gigabytes of kFill costs the memory of its headers and names.
class TSparseStream : public TStream {
 public:
  int32_t Read(void* buffer, int32_t count) override {
    const int32_t n = static_cast<int32_t>(std::max<int64_t>(0, std::min<int64_t>(count, size_ - pos_)));
    auto* out = static_cast<uint8_t*>(buffer);
    std::memset(out, kFill, static_cast<size_t>(n));
    for (auto it = kept_.lower_bound(pos_); it != kept_.end() && it->first < pos_ + n; ++it) out[it->first - pos_] = it->second;
    pos_ += n;
    return n;
  }
  void Write(const void* buffer, int32_t count) override {
    const auto* in = static_cast<const uint8_t*>(buffer);
    if (count <= 0) return;
    kept_.erase(kept_.lower_bound(pos_), kept_.lower_bound(pos_ + count));
    static const std::vector<uint8_t> fill(1 << 16, kFill);
    const bool allFill = static_cast<size_t>(count) <= fill.size() && std::memcmp(in, fill.data(), static_cast<size_t>(count)) == 0;
    for (int32_t i = 0; i < count && !allFill; ++i)
      if (in[i] != kFill) kept_[pos_ + i] = in[i];
    pos_ += count;
    size_ = std::max(size_, pos_);
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    pos_ = std::max<int64_t>(0, (origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_) + offset);
    return pos_;
  }
  int64_t Size() override { return size_; }
  size_t Kept() const { return kept_.size(); }

 private:
  std::map<int64_t, uint8_t> kept_;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};

constexpr int64_t k2G = int64_t{1} << 31;
constexpr int64_t k4G = int64_t{1} << 32;

// A record with its name written as the writer does and read back by ReadFileEntry.
TEST(ArchiveLarge, RecordsRoundTripAtTheEdges) {
  for (int64_t size : {k2G - 1, k2G, k4G, k4G + 1, INT64_MAX}) {
    SCOPED_TRACE(size);
    TFileRecord r;
    r.NameLength = 7;
    r.ExpandedSize = size;
    r.CompressedSize = size - 1;
    r.Large = size > kLargestSmallSize;
    TMemoryStream out;
    uint8_t record[kFileRecordSize];
    EncodeFileRecord(r, record);
    out.Write(record, kFileRecordSize);
    if (r.Large) {
      uint8_t extra[kLargeRecordExtra];
      EncodeLargeSizes(r, extra);
      out.Write(extra, kLargeRecordExtra);
    }
    out.Write("big.bin", 7);
    for (bool largeForm : {false, true}) {
      out.SetPosition(0);
      TFileRecord back;
      std::string name;
      ASSERT_TRUE(ReadFileEntry(out, largeForm, back, name));
      if (r.Large && !largeForm) {
        // A type-1 reader sees the marker, which it refuses as damaged.
        EXPECT_EQ(back.ExpandedSize, -1);
        EXPECT_THROW(CheckFileRecord(back), ECorruptArchive);
        continue;
      }
      EXPECT_EQ(name, "big.bin");
      EXPECT_EQ(back.Large, r.Large);
      EXPECT_EQ(back.ExpandedSize, size);
      EXPECT_EQ(back.CompressedSize, size - 1);
    }
  }
}

TEST(ArchiveLarge, HeaderTotalsRoundTripAtTheEdges) {
  uint8_t header[kArchiveHeaderSize];
  for (int64_t total : {int64_t{0}, k2G - 1, k2G, k4G - 1, k4G, k4G + 1, INT64_MAX}) {
    SCOPED_TRACE(total);
    BuildLargeArchiveHeader(header, "NON", total, 0);
    EXPECT_EQ(header[kHeaderArchiveTypeAt], caLarge);
    EXPECT_EQ(HeaderTotal(header), total);
  }
  BuildArchiveHeader(header, "NON", caMulti, 0x7FFFFFFF, 0);
  EXPECT_EQ(HeaderTotal(header), k2G - 1);
}

struct TWritten {
  TSparseStream archive;
  std::vector<TFileRecord> records;
};

// A file of size bytes of kFill and a small text after it, with method NON.
void WriteBigArchive(int64_t size, TWritten& w, int32_t key = 0) {
  TArchiver archiver;
  archiver.Key = key;
  TArchiveWriter writer(archiver, w.archive, kMethodStore);
  TFillSource big(size);
  // As AddDiskFile chooses.
  w.records.push_back(size > kLargestSmallSize
                          ? writer.AddLargeFile("big.bin", big, size, 0x2A63BD60, kAttrArchive)
                          : writer.AddFile("big.bin", big, static_cast<int32_t>(size), 0x2A63BD60, kAttrArchive));
  const std::string text = "the file after it";
  TReadOnlyMemoryStream small(text.data(), static_cast<int64_t>(text.size()));
  w.records.push_back(writer.AddFile("after.txt", small, static_cast<int32_t>(text.size()), 0x2A63BD60, kAttrArchive));
  writer.Finish();
}

// Written and read back whole, just past 2 GB (two segments of 1 GB and one of a byte): the
// header's form and total, every byte expanded and checked (into nothing), the file after the
// large one found at its offset past 2^31. (The 4 GB edge of records and headers is above;
// gigabytes more of data would show nothing else.)
TEST(ArchiveLarge, AnArchivePastTwoGigabytesRoundTrips) {
  for (int64_t size : {k2G + 1}) {
    SCOPED_TRACE(size);
    TWritten w;
    WriteBigArchive(size, w);
    EXPECT_LT(w.archive.Kept(), 4096u);
    EXPECT_EQ(w.records[0].Large, size > kLargestSmallSize);

    w.archive.SetPosition(0);
    uint8_t header[kArchiveHeaderSize];
    ASSERT_EQ(w.archive.Read(header, kArchiveHeaderSize), kArchiveHeaderSize);
    // The total passes 2,147,483,647 in every case (the text after the file adds to it).
    EXPECT_EQ(header[kHeaderArchiveTypeAt], caLarge);
    EXPECT_EQ(HeaderTotal(header), size + 17);

    TArchiver reader;
    TStringList list;
    w.archive.SetPosition(0);
    reader.ListArchiveFiles(&w.archive, &list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], "big.bin");
    EXPECT_EQ(list[1], "after.txt");
    const auto* info = static_cast<const TCompressedFileInfo*>(list.Objects(0));
    EXPECT_EQ(info->ExpandedSize, size);
    EXPECT_EQ(static_cast<const TCompressedFileInfo*>(list.Objects(1))->RecordOffset,
              kArchiveHeaderSize + info->CompressedSize + kFileRecordSize + (size > kLargestSmallSize ? 16 : 0) + 7);

    std::vector<int32_t> percents;
    reader.OnShowProgress = [&](int32_t& percent) {
      if (percents.empty() || percents.back() != percent) percents.push_back(percent);
    };
    w.archive.SetPosition(0);
    std::vector<std::string> failures;
    const TArchiveCheck check = CheckArchive(reader, w.archive, [&](const std::string& name, const TFileRecord&,
                                                                   const std::string& error) {
      if (!error.empty()) failures.push_back(name + ": " + error);
    });
    EXPECT_EQ(check.Files, 2);
    EXPECT_TRUE(failures.empty()) << failures[0];
    EXPECT_EQ(check.ExpandedTotal, size + 17);
    EXPECT_FALSE(check.EndsEarly());
    // One rise from 0 to 100 for the large file, whatever its segments; the small file after
    // it starts again.
    ASSERT_FALSE(percents.empty());
    int drops = 0;
    for (size_t i = 1; i < percents.size(); ++i) drops += percents[i] < percents[i - 1];
    EXPECT_LE(drops, 1);
    EXPECT_TRUE(std::all_of(percents.begin(), percents.end(), [](int32_t p) { return p >= 0 && p <= 100; }));
  }
}

// A large file's segments are checked as files are: a wrong checksum, segments that do not
// fill the record, a segment of a method no segment may have.
TEST(ArchiveLarge, DamagedSegmentsAreRefused) {
  TMemoryStream archive;
  {
    TArchiver archiver;
    TArchiveWriter writer(archiver, archive, kMethodLH5);
    const Bytes text(50000, 'x');
    TReadOnlyMemoryStream in(text.data(), static_cast<int64_t>(text.size()));
    writer.AddLargeFile("small.txt", in, static_cast<int64_t>(text.size()), 0x2A63BD60, kAttrArchive);
    writer.Finish();
  }
  const Bytes good = archive.Bytes();
  ASSERT_EQ(good[kHeaderArchiveTypeAt], caLarge);  // the large form, small enough to keep
  const size_t segmentAt = kArchiveHeaderSize + kFileRecordSize + kLargeRecordExtra + 9;
  const auto check = [](const Bytes& bytes) {
    TArchiver reader;
    TMemoryStream in(bytes);
    std::string failure;
    const TArchiveCheck result = CheckArchive(reader, in, [&](const std::string&, const TFileRecord&, const std::string& error) {
      if (!error.empty()) failure = error;
    });
    return result.Files == 1 ? failure : "files: " + std::to_string(result.Files);
  };
  EXPECT_EQ(check(good), "");
  struct Case {
    size_t at;
    uint8_t value;
    const char* failure;
  };
  // (nullptr: refused, by the checksum or the segments' sizes, whichever meets it first)
  for (const Case& c : {Case{segmentAt + 8, 0x55, kMsgBadChecksum},       // the segment's checksum
                        Case{segmentAt + 0, 0x01, nullptr},               // expands to less than the record
                        Case{segmentAt + 3, 0x40, kMsgCorruptArchive},    // to more
                        Case{segmentAt + 7, 0x40, kMsgCorruptArchive},    // packed past the record
                        Case{segmentAt + 12, kMethodLzm, kMsgCorruptArchive},
                        Case{segmentAt + 12, 9, kMsgCorruptArchive}}) {
    SCOPED_TRACE(c.at);
    Bytes bad = good;
    bad[c.at] = c.value;
    if (c.failure) EXPECT_EQ(check(bad), c.failure);
    else EXPECT_NE(check(bad), "");
  }
  // A large record that says LZM: no solid block holds one.
  Bytes lzm = good;
  lzm[kArchiveHeaderSize + 16] = kMethodLzm;
  EXPECT_THROW(check(lzm), ECorruptArchive);
}

// What a reader of type-1 archives (today's ReadArchiveHeader took caMulti alone) makes of the
// large form: the header's type refuses it before any record, and a reader that ignored the
// type would meet a record of sizes -1, which CheckFileRecord refuses; neither misreads it.
TEST(ArchiveLarge, AReaderOfTypeOneRefusesTheLargeForm) {
  TMemoryStream archive;
  {
    TArchiver archiver;
    TArchiveWriter writer(archiver, archive, kMethodStore);
    const std::string text = "hello";
    TReadOnlyMemoryStream in(text.data(), 5);
    writer.AddLargeFile("a.txt", in, 5, 0x2A63BD60, kAttrArchive);
    writer.Finish();
  }
  Bytes bytes = archive.Bytes();
  TArchiver reader;
  TStringList list;
  TMemoryStream asLarge(bytes);
  reader.ListArchiveFiles(&asLarge, &list);
  ASSERT_EQ(list.Count(), 1);

  // The header check of a type-1 reader, as it was: any type but 1 raises.
  EXPECT_NE(bytes[kHeaderArchiveTypeAt], caMulti);
  // The same bytes with the header's type put back to 1: the large record is refused.
  bytes[kHeaderArchiveTypeAt] = caMulti;
  TMemoryStream asTypeOne(bytes);
  list.Clear();
  EXPECT_THROW(reader.ListArchiveFiles(&asTypeOne, &list), ECorruptArchive);
  asTypeOne.SetPosition(0);
  EXPECT_THROW(reader.ExpandArchive(&asTypeOne, nullptr), ECorruptArchive);
  // A type the reader does not know.
  bytes[kHeaderArchiveTypeAt] = 3;
  TMemoryStream unknown(bytes);
  EXPECT_THROW(reader.ListArchiveFiles(&unknown, &list), EInvalidHeaderArchiveType);
}

// Within 32 bits nothing changes: a header of type 1 with its reserved field 0.
TEST(ArchiveLarge, ArchivesWithinThirtyTwoBitsKeepTypeOne) {
  TMemoryStream out;
  TArchiver archiver;
  TArchiveWriter writer(archiver, out, kMethodStore);
  TFillSource small(1000);
  writer.AddFile("small.bin", small, 1000, 0x2A63BD60, kAttrArchive);
  writer.Finish();
  EXPECT_EQ(out.Bytes()[kHeaderArchiveTypeAt], caMulti);
  EXPECT_EQ(LoadInt32(out.Bytes().data() + kHeaderReservedAt), 0);
  EXPECT_EQ(HeaderTotal(out.Bytes().data()), 1000);
}

}  // namespace
}  // namespace wendrix::test
