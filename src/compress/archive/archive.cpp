/*
 * Encodes and decodes the archive's binary parts: little-endian integers, the archive header, file
 * records, large-record sizes and segment headers. Readers read a record and then its name in
 * chunks that grow only as far as the stream delivers, so a damaged length cannot force a large
 * allocation. IsUnsafeStoredName screens stored paths before extraction, and the DOS date helpers
 * convert record dates to and from calendar fields.
 */
#include "compress/archive/archive.h"

#include <algorithm>
#include <cstring>

#include "compress/exceptions.h"
#include "compress/method/run_method.h"

namespace wendrix {

// Built in uint32 so that setting the top bit is well defined. For example, bytes 01 00 00 80 give
// 0x80000001, which is -2147483647.
int32_t LoadInt32(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

int64_t LoadInt64(const uint8_t* p) {
  // Each half passes through uint32 first, so the low word's sign bit does not spread into the
  // high 32 bits.
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(LoadInt32(p))) |
                              static_cast<uint64_t>(static_cast<uint32_t>(LoadInt32(p + 4))) << 32);
}

void StoreInt64(uint8_t* p, int64_t v) {
  StoreInt32(p, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))));
  StoreInt32(p + 4, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32)));
}

// The two bytes combine as an int and are cut to 16 bits: FF FF gives -1.
int16_t LoadInt16(const uint8_t* p) { return static_cast<int16_t>(p[0] | p[1] << 8); }

void StoreInt32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}

void StoreInt16(uint8_t* p, int16_t v) {
  uint16_t u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}

namespace {
// Offsets within a file record.
constexpr int kRecNameLength = 0;
constexpr int kRecFileDate = 2;
constexpr int kRecAttributes = 6;
constexpr int kRecExpandedSize = 8;
constexpr int kRecCompressedSize = 12;
constexpr int kRecMethod = 16;
constexpr int kRecChecksum = 17;
// The lock's 4 bytes end the record at byte 25, kFileRecordSize.
constexpr int kRecLock = 21;

// Longest piece of a name read at once: a damaged length costs no more than this up front.
constexpr int32_t kNameChunk = 4096;

constexpr int kDosEpochYear = 1980;
// The DOS date keeps the year in 7 bits, so 1980 to 2107.
constexpr int kDosLastYear = kDosEpochYear + 127;
}  // namespace

TFileRecord DecodeFileRecord(const uint8_t record[kFileRecordSize]) {
  TFileRecord r;
  r.NameLength = LoadInt16(record + kRecNameLength);
  r.FileDate = LoadInt32(record + kRecFileDate);
  r.Attributes = LoadInt16(record + kRecAttributes);
  // 32-bit sizes are sign-extended into the 64-bit fields, so a large record's marker reads as -1
  // here.
  r.ExpandedSize = LoadInt32(record + kRecExpandedSize);
  r.CompressedSize = LoadInt32(record + kRecCompressedSize);
  r.Method = record[kRecMethod];
  r.Checksum = LoadInt32(record + kRecChecksum);
  r.Lock = LoadInt32(record + kRecLock);
  return r;
}

void EncodeFileRecord(const TFileRecord& r, uint8_t record[kFileRecordSize]) {
  StoreInt16(record + kRecNameLength, r.NameLength);
  StoreInt32(record + kRecFileDate, r.FileDate);
  StoreInt16(record + kRecAttributes, r.Attributes);
  // Sizes above 32 bits go in the 16 bytes from EncodeLargeSizes; this record carries only the -1
  // marker.
  StoreInt32(record + kRecExpandedSize, r.Large ? -1 : static_cast<int32_t>(r.ExpandedSize));
  StoreInt32(record + kRecCompressedSize, r.Large ? -1 : static_cast<int32_t>(r.CompressedSize));
  record[kRecMethod] = r.Method;
  StoreInt32(record + kRecChecksum, r.Checksum);
  StoreInt32(record + kRecLock, r.Lock);
}

void EncodeLargeSizes(const TFileRecord& r, uint8_t extra[kLargeRecordExtra]) {
  StoreInt64(extra, r.ExpandedSize);
  StoreInt64(extra + 8, r.CompressedSize);
}

void EncodeSegmentHeader(const TSegmentHeader& h, uint8_t header[kSegmentHeaderSize]) {
  // 13 bytes: three 32-bit numbers, then the method at byte 12.
  StoreInt32(header, h.ExpandedSize);
  StoreInt32(header + 4, h.CompressedSize);
  StoreInt32(header + 8, h.Checksum);
  header[12] = h.Method;
}

TSegmentHeader DecodeSegmentHeader(const uint8_t header[kSegmentHeaderSize]) {
  return {LoadInt32(header), LoadInt32(header + 4), LoadInt32(header + 8), header[12]};
}

int64_t HeaderTotal(const uint8_t header[kArchiveHeaderSize]) {
  if (header[kHeaderArchiveTypeAt] != caLarge) return LoadInt32(header + kHeaderTotalSizeAt);
  // Low word from TotalSize, high word from the reserved field. For example, low 0 and high 1 give
  // 4294967296.
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(LoadInt32(header + kHeaderTotalSizeAt))) |
                              static_cast<uint64_t>(static_cast<uint32_t>(LoadInt32(header + kHeaderReservedAt))) << 32);
}

void CheckFileRecord(const TFileRecord& r) {
  // This throws before any data is read, so a caller never seeks by a negative size.
  if (r.CompressedSize < 0 || r.ExpandedSize < 0) throw ECorruptArchive(kMsgCorruptArchive);
  // An LZM or ZST block holds its files whole: no large record belongs to one.
  if (r.Large && IsSolidMethod(r.Method)) throw ECorruptArchive(kMsgCorruptArchive);
}

void BuildArchiveHeader(uint8_t header[kArchiveHeaderSize], const std::string& CompressID, uint8_t archiveType,
                        int32_t totalSize, int32_t key) {
  std::memcpy(header, kArchiveSignature, sizeof kArchiveSignature);
  for (int i = 0; i < kCompressIdLength; ++i)
    header[kHeaderCompressIdAt + i] = i < static_cast<int>(CompressID.size()) ? static_cast<uint8_t>(CompressID[i]) : 0;
  StoreInt32(header + kHeaderTotalSizeAt, totalSize);
  header[kHeaderArchiveTypeAt] = archiveType;
  // The reserved field is zeroed here, which is why the large header writes its high word only
  // after this call.
  StoreInt32(header + kHeaderReservedAt, 0);
  StoreInt32(header + kHeaderArchiveLockAt, key > 0 ? kLockScrambled : kLockOpen);
}

void BuildLargeArchiveHeader(uint8_t header[kArchiveHeaderSize], const std::string& CompressID, int64_t totalSize,
                             int32_t key) {
  // Only the low 32 bits go through the type-1 path; the high bits overwrite the reserved field
  // next.
  BuildArchiveHeader(header, CompressID, caLarge, static_cast<int32_t>(static_cast<uint32_t>(totalSize)), key);
  StoreInt32(header + kHeaderReservedAt, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(totalSize) >> 32)));
}

namespace {

// The name of nameLength bytes at the stream's position, grown only as far as the stream
// delivers.
bool ReadName(TStream& stream, int32_t nameLength, std::string& name) {
  name.clear();
  if (nameLength < 0) return false;
  // Grow the name only as far as the stream delivers.
  while (static_cast<int32_t>(name.size()) < nameLength) {
    const size_t have = name.size();
    // For example, a length of 10000 on a stream with 5000 bytes left reads 4096, then asks for
    // 4096 and gets 904, leaves a 5000-byte name and returns false.
    const int32_t want = std::min<int32_t>(kNameChunk, nameLength - static_cast<int32_t>(have));
    name.resize(have + static_cast<size_t>(want));
    const int32_t got = stream.Read(name.data() + have, want);
    // A negative read count adds nothing, so the name keeps only the bytes actually read.
    name.resize(have + static_cast<size_t>(std::max(got, 0)));
    if (got != want) return false;
  }
  return true;
}

}  // namespace

bool ReadFileHeader(TStream& stream, uint8_t record[kFileRecordSize], std::string& name) {
  name.clear();
  if (stream.Read(record, kFileRecordSize) != kFileRecordSize) return false;
  // The name length comes straight from the raw record, so a caller that needs no decoding still
  // gets the stream at the data.
  return ReadName(stream, LoadInt16(record + kRecNameLength), name);
}

bool ReadFileEntry(TStream& stream, bool largeForm, TFileRecord& r, std::string& name) {
  name.clear();
  uint8_t record[kFileRecordSize];
  if (stream.Read(record, kFileRecordSize) != kFileRecordSize) return false;
  r = DecodeFileRecord(record);
  // The marker counts only in the large form and only when both sizes are -1; otherwise the record
  // is read as type 1.
  if (largeForm && r.ExpandedSize == -1 && r.CompressedSize == -1) {
    uint8_t extra[kLargeRecordExtra];
    if (stream.Read(extra, kLargeRecordExtra) != kLargeRecordExtra) return false;
    r.Large = true;
    r.ExpandedSize = LoadInt64(extra);
    r.CompressedSize = LoadInt64(extra + 8);
  }
  return ReadName(stream, r.NameLength, name);
}

bool IsUnsafeStoredName(const std::string& name) {
  // An empty name has no path parts, so it is not treated as unsafe.
  if (name.empty()) return false;
  if (name[0] == '\\' || name[0] == '/') return true;
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
    return true;
  if (name.find('\0') != std::string::npos) return true;
  size_t start = 0;
  // Using <= also visits the empty segment after a trailing separator; the loop ends when start
  // passes the end.
  while (start <= name.size()) {
    size_t end = name.find_first_of("\\/", start);
    if (end == std::string::npos) end = name.size();
    const std::string_view segment(name.data() + start, end - start);
    const bool onlyDotsAndSpaces = !segment.empty() && segment.find_first_not_of(". ") == std::string_view::npos;
    // ". ." and "..." count as parent segments; "." and "...txt" do not.
    if (onlyDotsAndSpaces && std::count(segment.begin(), segment.end(), '.') >= 2) return true;
    start = end + 1;
  }
  return false;
}

int32_t PackDosDateTime(const std::tm& t) {
  int year = t.tm_year + 1900;
  // Years before 1980 give 1980-01-01 00:00:00, that is month 1, day 1, year offset 0.
  if (year < kDosEpochYear) return static_cast<int32_t>((1u << 5 | 1u) << 16);  // 1980-01-01 00:00:00
  if (year > kDosLastYear) year = kDosLastYear;
  const uint32_t date = static_cast<uint32_t>(year - kDosEpochYear) << 9 | static_cast<uint32_t>(t.tm_mon + 1) << 5 |
                        static_cast<uint32_t>(t.tm_mday);
  // For example, 10:30:45 packs as 10<<11 | 30<<5 | 22, because seconds are stored halved. A leap
  // second of 60 is first capped to 59.
  const uint32_t time = static_cast<uint32_t>(t.tm_hour) << 11 | static_cast<uint32_t>(t.tm_min) << 5 |
                        static_cast<uint32_t>(std::min(t.tm_sec, 59) / 2);
  return static_cast<int32_t>(date << 16 | time);
}

bool UnpackDosDateTime(int32_t dosDateTime, std::tm& t) {
  const uint32_t v = static_cast<uint32_t>(dosDateTime);
  const uint32_t date = v >> 16, time = v & 0xFFFF;
  t = std::tm{};
  t.tm_year = static_cast<int>(date >> 9) + kDosEpochYear - 1900;
  t.tm_mon = static_cast<int>(date >> 5 & 15) - 1;
  t.tm_mday = static_cast<int>(date & 31);
  t.tm_hour = static_cast<int>(time >> 11);
  t.tm_min = static_cast<int>(time >> 5 & 63);
  // Two-second units up to 31 can give 62, which the range check below refuses.
  t.tm_sec = static_cast<int>(time & 31) * 2;
  // -1 lets mktime decide whether daylight saving applies.
  t.tm_isdst = -1;
  return t.tm_mon >= 0 && t.tm_mon < 12 && t.tm_mday >= 1 && t.tm_hour < 24 && t.tm_min < 60 && t.tm_sec < 60;
}

}  // namespace wendrix
