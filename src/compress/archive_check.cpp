/*
 * Checks every file in an archive without writing anything. It reads the archive header and then
 * each file record in turn, and expands each file's data into a stream that keeps nothing. Each
 * file is passed to report along with its error text, which is empty when the file checks out. The
 * function returns how many files failed.
 */
#include "compress/archive_check.h"

#include "compress/exceptions.h"

namespace wendrix {

int CheckArchive(TArchiver& archiver, TStream& stream, const TFileCheckReport& report) {
  uint8_t header[kArchiveHeaderSize];
  std::string compressId;
  archiver.ReadArchiveHeader(&stream, header, compressId);
  const int32_t totalSize = LoadInt32(header + kHeaderTotalSizeAt);
  int64_t total = 0;
  int failed = 0;

  uint8_t record[kFileRecordSize];
  std::string name;
  while (archiver.ReadFileHeader(&stream, record, name)) {
    const TFileRecord r = DecodeFileRecord(record);
    // A record with data that comes after the expanded sizes reach the header's total ends the
    // walk. Zero-size records past that point are still checked.
    if (total >= totalSize && r.ExpandedSize != 0) break;
    CheckFileRecord(r);
    const int64_t dataAt = stream.Position();
    std::string error;
    if (!archiver.AllowAbsolutePaths && IsUnsafeStoredName(name)) {
      error = kMsgUnsafeFileName + name;
    } else {
      try {
        TNullStream nowhere;
        // Any exception the expansion raises becomes this file's error text, so one bad file does
        // not stop the check of the rest.
        archiver.ExpandFile(&nowhere, &stream, r.CompressedSize, r.ExpandedSize, r.Checksum, r.Method, compressId,
                            r.Lock);
      } catch (const std::exception& e) {
        error = e.what();
      }
    }
    if (!error.empty()) ++failed;
    report(name, r, error);
    // The next record is found from this record's CompressedSize, whatever the expansion read or
    // wherever it failed.
    stream.SetPosition(dataAt + r.CompressedSize);
    total += r.ExpandedSize;
  }
  return failed;
}

}  // namespace wendrix
