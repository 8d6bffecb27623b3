// The archive layout: a 21-byte archive header, then per file a 25-byte file record, the name
// and the file's coded data. All integers are little-endian; names are single-byte text with
// backslashes between directory names. There is no index and no end marker: readers walk the
// records from front to back.
//
// The large form: an archive that holds a file of more than 2,147,483,647 bytes, or whose
// files add up to more, says archive type 2 (caLarge) in its header, which readers that know
// only type 1 refuse ("Invalid archive type"); its header's reserved field holds the high 32
// bits of the total. Its records are those of type 1, except that a file past 2,147,483,647
// bytes has a large record: ExpandedSize and CompressedSize -1 (a record no type-1 archive can
// hold), then 16 bytes, its expanded and compressed sizes as 64-bit numbers, then the name;
// its data is a row of segments of at most 1 GB each, each coded on its own: a 13-byte segment
// header (expanded size, compressed size, checksum as 32-bit numbers, the method) and the
// segment's coded bytes. The record's CompressedSize counts the segments with their headers.
// An archive within the 32-bit limits is written in type 1, byte for byte as before.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

#include "compress/io/stream.h"
#include "compress/string_list.h"

namespace wendrix {

inline constexpr int32_t kArchiveHeaderSize = 21;
inline constexpr int32_t kFileRecordSize = 25;
// Fewer bytes than this cannot hold a single file: listing does not even look at them.
inline constexpr int32_t kSmallestArchive = kArchiveHeaderSize + kFileRecordSize;
inline constexpr uint8_t kArchiveSignature[5] = {'W', 'P', 'A', 'K', 0x1A};
inline constexpr int32_t kCompressIdLength = 3;
inline constexpr uint8_t caMulti = 1;  // the archive type of every archive within 32-bit sizes
inline constexpr uint8_t caLarge = 2;  // the large form (above)

// The large form's record: the two sizes after the 25 bytes, and its segments.
inline constexpr int32_t kLargeRecordExtra = 16;
inline constexpr int32_t kSegmentHeaderSize = 13;
inline constexpr int64_t kLargestSmallSize = 0x7FFFFFFF;  // the most a type-1 size field says
inline constexpr int64_t kLargeSegment = int64_t{1} << 30;

// Lock values of a file record (and of the header's ArchiveLock).
inline constexpr int32_t kLockOpen = 0;
inline constexpr int32_t kLockScrambled = 2;  // locked, data XORed with the key

// MS-DOS attribute bits as the records keep them.
inline constexpr int16_t kAttrReadOnly = 0x01;
inline constexpr int16_t kAttrHidden = 0x02;
inline constexpr int16_t kAttrSystem = 0x04;
inline constexpr int16_t kAttrArchive = 0x20;

// Offsets within the archive header.
inline constexpr int kHeaderCompressIdAt = 5;
inline constexpr int kHeaderTotalSizeAt = 8;
inline constexpr int kHeaderArchiveTypeAt = 12;
inline constexpr int kHeaderReservedAt = 13;
inline constexpr int kHeaderArchiveLockAt = 17;

// One file record, decoded. Sizes are signed as stored (64 bits in a large record);
// CheckFileRecord rejects negative ones.
struct TFileRecord {
  int16_t NameLength = 0;
  int32_t FileDate = 0;  // MS-DOS date (high word) and time (low word), local time
  int16_t Attributes = 0;
  int64_t ExpandedSize = 0;
  int64_t CompressedSize = 0;
  uint8_t Method = 0;
  int32_t Checksum = 0;  // sum of the expanded bytes (+ Key when locked; 0 = unchecked store)
  int32_t Lock = kLockOpen;
  bool Large = false;  // a large record: the data is in segments
};

// One segment of a large record's data, decoded.
struct TSegmentHeader {
  int32_t ExpandedSize = 0;
  int32_t CompressedSize = 0;
  int32_t Checksum = 0;
  uint8_t Method = 0;
};

// The 25 bytes; a large record's sizes come out as -1 (its marker) and are read from the 16
// bytes after it by ReadFileEntry.
TFileRecord DecodeFileRecord(const uint8_t record[kFileRecordSize]);
// A record with Large set is written as its marker; its sizes go into EncodeLargeSizes.
void EncodeFileRecord(const TFileRecord& r, uint8_t record[kFileRecordSize]);
void EncodeLargeSizes(const TFileRecord& r, uint8_t extra[kLargeRecordExtra]);
void EncodeSegmentHeader(const TSegmentHeader& h, uint8_t header[kSegmentHeaderSize]);
TSegmentHeader DecodeSegmentHeader(const uint8_t header[kSegmentHeaderSize]);

// a + b for sizes that are not negative, held at the largest int64 instead of wrapping: a
// damaged record's size must not turn a total negative.
inline int64_t AddSizes(int64_t a, int64_t b) { return b > INT64_MAX - a ? INT64_MAX : a + b; }

// The header's total: 32 bits signed as stored in type 1, 64 bits in the large form.
int64_t HeaderTotal(const uint8_t header[kArchiveHeaderSize]);

// Reads a record, its large sizes (in an archive of type caLarge only) and its name at the
// stream's position, as ReadFileHeader does. In a type-1 archive a large record's marker
// stays as read (-1 sizes), which CheckFileRecord refuses as damaged.
bool ReadFileEntry(TStream& stream, bool largeForm, TFileRecord& r, std::string& name);

// Raises ECorruptArchive for a record whose sizes are negative: skipping such a record would
// move the stream backwards, and no coder can honour the size; and for a large record of
// method LZM (a solid block holds its files whole).
void CheckFileRecord(const TFileRecord& r);

// Fills a header: signature, the first three characters of CompressID (NUL when shorter), the
// total size, the archive type, reserved 0, and ArchiveLock 2 when key > 0, else 0.
void BuildArchiveHeader(uint8_t header[kArchiveHeaderSize], const std::string& CompressID, uint8_t archiveType,
                        int32_t totalSize, int32_t key);
// The large form's header: type caLarge, the total's low 32 bits in TotalSize and its high 32
// bits in the reserved field.
void BuildLargeArchiveHeader(uint8_t header[kArchiveHeaderSize], const std::string& CompressID, int64_t totalSize,
                             int32_t key);

// Reads a 25-byte record and its name at the stream's position. True when both were read
// whole; the stream then stands at the file's first data byte. A negative NameLength gives
// false, a zero one an empty name. The name is read no further than the stream goes, so a
// damaged length never allocates more than the stream could hold.
bool ReadFileHeader(TStream& stream, uint8_t record[kFileRecordSize], std::string& name);

// A stored name that would land outside the target directory: absolute (a leading backslash
// or slash), with a drive ("C:"), with a parent segment (".." and, since Windows drops
// trailing dots and spaces, any segment of only dots and spaces with two or more dots), or
// with a NUL byte (the file system would see a shorter name than the one checked).
bool IsUnsafeStoredName(const std::string& name);

// MS-DOS date and time (local time) to and from calendar fields. Unpack gives false for
// fields no calendar has (month 0, hour 25, ...). Pack clamps to the years 1980-2107 that
// the format can hold.
int32_t PackDosDateTime(const std::tm& local);
bool UnpackDosDateTime(int32_t dosDateTime, std::tm& local);

// The in-memory form of one file record, attached by ListArchiveFiles to each listed name.
class TCompressedFileInfo : public TObject {
 public:
  int32_t FileDate = 0;
  int16_t Attributes = 0;
  int64_t ExpandedSize = 0;
  int64_t CompressedSize = 0;
  uint8_t Method = 0;
  int32_t Checksum = 0;
  int64_t RecordOffset = 0;  // position of the record's first byte in the archive stream
  bool Locked = false;       // Lock > 0
};

int32_t LoadInt32(const uint8_t* p);
int64_t LoadInt64(const uint8_t* p);
void StoreInt64(uint8_t* p, int64_t v);
int16_t LoadInt16(const uint8_t* p);
void StoreInt32(uint8_t* p, int32_t v);
void StoreInt16(uint8_t* p, int16_t v);

}  // namespace wendrix
