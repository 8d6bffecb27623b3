/*
 * Writes an archive in one pass over a seekable stream. The constructor writes a header whose
 * total is zero. Each AddFile writes a zeroed placeholder record and the name, codes the data,
 * then seeks back and writes the real record. Finish, called after the last file, rewrites the
 * header with the expanded total that AddFile accumulated.
 */
#include "compress/archive_writer.h"

#include <limits>

#include "compress/exceptions.h"
#include "compress/file_system.h"
#include "compress/run_method.h"

namespace wendrix {
namespace {

// Each file's ExpandedSize and the header's total are stored as int32_t, so neither may pass this.
constexpr int64_t kLargestSize = std::numeric_limits<int32_t>::max();
// NameLength is an int16_t.
constexpr int64_t kLongestName = std::numeric_limits<int16_t>::max();

}  // namespace

TArchiveWriter::TArchiveWriter(TArchiver& archiver, TStream& out, uint8_t method)
    : archiver_(archiver), out_(out), method_(method), headerAt_(out.Position()) {
  if (method >= kMethodCount || method == kMethodCustom)
    throw Exception("Cannot write archives with method number " + std::to_string(method));
  uint8_t header[kArchiveHeaderSize];
  archiver_.BuildArchiveHeader(header, kMethodIds[method_], caMulti, 0);
  out_.Write(header, kArchiveHeaderSize);
}

TFileRecord TArchiveWriter::AddFile(const std::string& storedName, TStream& source, int32_t sourceSize,
                                    int32_t fileDate, int16_t attributes) {
  if (static_cast<int64_t>(storedName.size()) > kLongestName)
    throw Exception("File name too long for an archive: " + storedName);
  // The sum is taken in int64_t, so it cannot overflow. For example, a total of 2,147,483,000 plus
  // 1,000 is refused.
  if (totalSize_ + sourceSize > kLargestSize)
    throw Exception("Archive too large: more than " + std::to_string(kLargestSize) + " bytes expanded at " + storedName);

  TFileRecord r;
  r.NameLength = static_cast<int16_t>(storedName.size());
  r.FileDate = fileDate;
  r.Attributes = attributes;
  r.Lock = archiver_.Key != 0 ? kLockScrambled : kLockOpen;

  const int64_t recordAt = out_.Position();
  uint8_t record[kFileRecordSize] = {};
  out_.Write(record, kFileRecordSize);  // filled in below, once sizes and checksum are known
  out_.Write(storedName.data(), r.NameLength);
  const int64_t dataAt = out_.Position();
  const int64_t sourceAt = source.Position();

  int32_t checksum = 0;
  r.Method = method_;
  try {
    r.CompressedSize = archiver_.RunMethod(&out_, &source, sourceSize, 0, method_, checksum, TCodingMode::Compress, false);
  } catch (const EUnableToCompress&) {
    // Coding would grow the file: store it instead, over the failed attempt.
    source.SetPosition(sourceAt);
    // Rewinding out puts the stored copy over the failed attempt's bytes, so the data still starts
    // right after the name.
    out_.SetPosition(dataAt);
    r.Method = kMethodStore;
    r.CompressedSize =
        archiver_.RunMethod(&out_, &source, sourceSize, 0, kMethodStore, checksum, TCodingMode::Compress, false);
  }
  // A source that ends early would leave a record that promises more than it has.
  if (archiver_.CodingState().SourceRemaining != 0)
    throw Exception("File changed size while being read: " + storedName);
  r.ExpandedSize = sourceSize;
  // The key is added in unsigned arithmetic, so it wraps instead of overflowing. A sum of
  // 4,294,967,290 plus Key 10 gives 4.
  r.Checksum = static_cast<int32_t>(static_cast<uint32_t>(checksum) +
                                    (r.Lock == kLockOpen ? 0u : static_cast<uint32_t>(archiver_.Key)));

  const int64_t endAt = out_.Position();
  EncodeFileRecord(r, record);
  // Only now are the sizes and checksum known. The placeholder is filled, and the stream goes back
  // to the end for the next file.
  out_.SetPosition(recordAt);
  out_.Write(record, kFileRecordSize);
  out_.SetPosition(endAt);
  totalSize_ += sourceSize;
  return r;
}

TFileRecord TArchiveWriter::AddDiskFile(const std::string& storedName, const std::string& path) {
  TFileFacts facts;
  // The size, DOS date and attributes are read before the file is opened. If the file ends before
  // that size, AddFile raises.
  if (!ReadFileFacts(path, facts)) throw EFOpenError("Cannot open file " + path + ". " + LastSystemError());
  if (facts.Size > kLargestSize) throw Exception("File too large for an archive: " + path);
  TFileStream source(HostPath(path), TFileMode::fmOpenRead);
  return AddFile(storedName, source, static_cast<int32_t>(facts.Size), facts.DosDateTime, facts.Attributes);
}

void TArchiveWriter::Finish() {
  const int64_t endAt = out_.Position();
  uint8_t header[kArchiveHeaderSize];
  // The total is at most kLargestSize, so the int32_t cast keeps it intact.
  archiver_.BuildArchiveHeader(header, kMethodIds[method_], caMulti, static_cast<int32_t>(totalSize_));
  out_.SetPosition(headerAt_);
  out_.Write(header, kArchiveHeaderSize);
  out_.SetPosition(endAt);
}

}  // namespace wendrix
