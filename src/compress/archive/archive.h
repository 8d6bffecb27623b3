// The archive layout: a 21-byte archive header, then per file a 25-byte file record, the name
// and the file's coded data. All integers are little-endian; names are single-byte text with
// backslashes between directory names. There is no index and no end marker: readers walk the
// records from front to back.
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
inline constexpr uint8_t caMulti = 1;  // the only archive type there is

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

// One file record, decoded. Sizes are signed as stored; CheckFileRecord rejects negative ones.
struct TFileRecord {
  int16_t NameLength = 0;
  int32_t FileDate = 0;  // MS-DOS date (high word) and time (low word), local time
  int16_t Attributes = 0;
  int32_t ExpandedSize = 0;
  int32_t CompressedSize = 0;
  uint8_t Method = 0;
  int32_t Checksum = 0;  // sum of the expanded bytes (+ Key when locked; 0 = unchecked store)
  int32_t Lock = kLockOpen;
};

TFileRecord DecodeFileRecord(const uint8_t record[kFileRecordSize]);
void EncodeFileRecord(const TFileRecord& r, uint8_t record[kFileRecordSize]);

// Raises ECorruptArchive for a record whose sizes are negative: skipping such a record would
// move the stream backwards, and no coder can honour the size.
void CheckFileRecord(const TFileRecord& r);

// Fills a header: signature, the first three characters of CompressID (NUL when shorter), the
// total size, the archive type, reserved 0, and ArchiveLock 2 when key > 0, else 0.
void BuildArchiveHeader(uint8_t header[kArchiveHeaderSize], const std::string& CompressID, uint8_t archiveType,
                        int32_t totalSize, int32_t key);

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
  int32_t ExpandedSize = 0;
  int32_t CompressedSize = 0;
  uint8_t Method = 0;
  int32_t Checksum = 0;
  int32_t RecordOffset = 0;  // position of the record's first byte in the archive stream
  bool Locked = false;       // Lock > 0
};

int32_t LoadInt32(const uint8_t* p);
int16_t LoadInt16(const uint8_t* p);
void StoreInt32(uint8_t* p, int32_t v);
void StoreInt16(uint8_t* p, int16_t v);

}  // namespace wendrix
