/*
 * Verifies an archive by walking its records from the header on and decoding each file's data into
 * a null stream. Each file's name, record and error text, empty on success, go to the report
 * callback. The walk counts files, failures and the expanded total. A TLzmBlockWalk follows the
 * solid blocks, so each record must be met in order even when its data is skipped.
 */
#include "compress/archive/archive_check.h"

#include "compress/exceptions.h"
#include "compress/lzm/lzm_walk.h"

namespace wendrix {

TArchiveCheck CheckArchive(TArchiver& archiver, TStream& stream, const TFileCheckReport& report) {
  uint8_t header[kArchiveHeaderSize];
  std::string compressId;
  // This leaves the stream at the first record.
  archiver.ReadArchiveHeader(&stream, header, compressId);
  TArchiveCheck result;
  result.HeaderTotal = HeaderTotal(header);
  const bool largeForm = header[kHeaderArchiveTypeAt] == caLarge;

  TFileRecord r;
  std::string name;
  TLzmBlockWalk blocks(stream, archiver.Key);
  while (ReadFileEntry(stream, largeForm, r, name)) {
    // Once the expanded sizes reach the header's total, the next record with data ends the walk;
    // empty files still count.
    if (result.ExpandedTotal >= result.HeaderTotal && r.ExpandedSize != 0) break;
    // A record with negative sizes throws out of CheckArchive instead of being reported as one
    // failed file.
    CheckFileRecord(r);
    const int64_t dataAt = stream.Position();
    std::string error;
    if (!archiver.AllowAbsolutePaths && IsUnsafeStoredName(name)) {
      error = kMsgUnsafeFileName + name;
      try {
        // An unsafe name is not decoded, but the block walk still meets and skips it so later
        // solid files stay in step; errors here are ignored because the file already failed.
        blocks.Meet(r, dataAt);
        blocks.Skip(r);
      } catch (const std::exception&) {
      }
    } else {
      try {
        TNullStream nowhere;
        blocks.Meet(r, dataAt);
        if (r.Large)
          archiver.ExpandLargeFile(&nowhere, &stream, r, compressId);
        else if (IsSolidMethod(r.Method))
          archiver.ExpandBlockFile(&nowhere, blocks.Block(), r);
        else
          archiver.ExpandFile(&nowhere, &stream, r.CompressedSize, r.ExpandedSize, r.Checksum, r.Method, compressId,
                            r.Lock);
      } catch (const std::exception& e) {
        error = e.what();
      }
    }
    ++result.Files;
    if (!error.empty()) ++result.Failed;
    report(name, r, error);
    // The next record is found from the record's size, not from how far decoding got, so one
    // failure does not lose the records after it.
    stream.SetPosition(AddSizes(dataAt, r.CompressedSize));
    result.ExpandedTotal = AddSizes(result.ExpandedTotal, r.ExpandedSize);
  }
  return result;
}

}  // namespace wendrix
