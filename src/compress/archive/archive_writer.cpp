/*
 * Writes an archive made of file records: the constructor writes a header with a zero total, each
 * Add call writes a record and its name and codes the data, and Finish rewrites the header at its
 * first place with the expanded total. A record's sizes and checksum are known only after coding,
 * so a zeroed record is written first and the out stream is sought back to fill it in; out must
 * therefore be seekable. Files past kLargestSize take the segmented large form. CodeDiskFile codes
 * a file into memory apart from any writer, and AddCoded later writes it out and replays its
 * progress.
 */
#include "compress/archive/archive_writer.h"

#include <algorithm>
#include <limits>

#include "compress/exceptions.h"
#include "compress/io/file_system.h"
#include "compress/method/run_method.h"
#include "compress/lzm/solid_writer.h"

namespace wendrix {
namespace {

// Files above this go to AddLargeFile in segments; CodeDiskFile refuses them.
constexpr int64_t kLargestSize = kLargestSmallSize;  // a file coded in one piece
// The record holds the name length as an int16_t, so 32767 bytes is the longest name.
constexpr int64_t kLongestName = std::numeric_limits<int16_t>::max();

// Codes sourceSize bytes from source into out at its position, stored when the method would
// make them larger; fills in the record's method, sizes, checksum and lock.
void CodeFileData(TArchiver& archiver, TStream& out, TStream& source, int32_t sourceSize, uint8_t method,
                  const std::string& storedName, TFileRecord& r) {
  r.Lock = archiver.Key != 0 ? kLockScrambled : kLockOpen;
  // Both positions are kept so the store fallback can rewind the source and the output to where
  // the failed attempt began.
  const int64_t dataAt = out.Position();
  const int64_t sourceAt = source.Position();
  int32_t checksum = 0;
  r.Method = method;
  try {
    // RunMethod returns the bytes written to out and adds to checksum as it reads the source.
    r.CompressedSize = archiver.RunMethod(&out, &source, sourceSize, 0, method, checksum, TCodingMode::Compress, false);
  } catch (const EUnableToCompress&) {
    // Coding would grow the file: store it instead, over the failed attempt.
    source.SetPosition(sourceAt);
    out.SetPosition(dataAt);
    r.Method = kMethodStore;
    // The stored bytes go over the failed attempt from dataAt, so the record describes only the
    // stored form.
    r.CompressedSize = archiver.RunMethod(&out, &source, sourceSize, 0, kMethodStore, checksum, TCodingMode::Compress, false);
  }
  // A source that ends early would leave a record that promises more than it has.
  if (archiver.CodingState().SourceRemaining != 0)
    throw Exception("File changed size while being read: " + storedName);
  r.ExpandedSize = sourceSize;
  // The key is added as unsigned and wraps: a checksum of 0xFFFFFFF0 with a key of 0x20 gives
  // 0x10.
  r.Checksum = static_cast<int32_t>(static_cast<uint32_t>(checksum) +
                                    (r.Lock == kLockOpen ? 0u : static_cast<uint32_t>(archiver.Key)));
}

// An LZM or ZST file outside AddDiskFiles: a block of its own.
TCodedFile CodeOneFileBlock(const std::string& storedName, TStream& source, int32_t sourceSize, int32_t fileDate,
                            int16_t attributes, uint32_t dictionary, int32_t key, uint8_t method) {
  TSolidFile f;
  f.StoredName = storedName;
  f.FileDate = fileDate;
  f.Attributes = attributes;
  // The whole file is read into memory; a zero-size file reads nothing and still makes a block.
  f.Bytes.resize(static_cast<size_t>(sourceSize));
  if (sourceSize > 0 && source.Read(f.Bytes.data(), sourceSize) != sourceSize)
    throw Exception("File changed size while being read: " + storedName);
  // CodeSolidBlock gives one coded file per input, so the single file is element 0.
  return std::move(CodeSolidBlock({f}, dictionary, key, method)[0]);
}

TFileFacts DiskFileFacts(const std::string& path) {
  TFileFacts facts;
  if (!ReadFileFacts(path, facts)) throw EFOpenError("Cannot open file " + path + ". " + LastSystemError());
  return facts;
}

// Percentages of one segment as percentages of the whole file, for a handler that sees one
// file; a stop (-1) goes back to the coder. Restores the handler when it goes.
class TSegmentProgress {
 public:
  // handler_ keeps the handler that was in the slot; the slot is redirected only when there was
  // one, so a missing handler stays missing.
  TSegmentProgress(TShowProgressEvent& slot, int64_t fileSize) : slot_(slot), handler_(slot), fileSize_(fileSize) {
    if (handler_) slot_ = [this](int32_t& percent) { Report(percent); };
  }
  // Runs on exceptions too, so a failed segment still puts the caller's handler back.
  ~TSegmentProgress() { slot_ = std::move(handler_); }
  TSegmentProgress(const TSegmentProgress&) = delete;
  TSegmentProgress& operator=(const TSegmentProgress&) = delete;
  void Segment(int64_t doneBefore, int64_t size) {
    doneBefore_ = doneBefore;
    size_ = size;
  }

 private:
  void Report(int32_t& percent) {
    // Stops such as -1, values past 100 and a zero-size file go to the handler unchanged.
    if (percent < 0 || percent > 100 || fileSize_ <= 0) return handler_(percent);
    // In floating point: a size near 2^63 times 100 would wrap.
    int32_t whole = static_cast<int32_t>(static_cast<double>(doneBefore_ + size_ * percent / 100) * 100.0 /
                                         static_cast<double>(fileSize_));
    const int32_t asked = whole;
    handler_(whole);
    // Only a value the handler changed, such as a stop, goes back to the coder; otherwise the
    // segment's own percent is kept.
    if (whole != asked) percent = whole;
  }
  TShowProgressEvent& slot_;
  TShowProgressEvent handler_;
  int64_t fileSize_;
  int64_t doneBefore_ = 0, size_ = 0;
};

}  // namespace

TArchiveWriter::TArchiveWriter(TArchiver& archiver, TStream& out, uint8_t method)
    : archiver_(archiver), out_(out), method_(method), headerAt_(out.Position()) {
  // An unknown or custom method is refused before any byte is written.
  if (method >= kMethodCount || method == kMethodCustom)
    throw Exception("Cannot write archives with method number " + std::to_string(method));
  uint8_t header[kArchiveHeaderSize];
  // The total is 0 for now; Finish rewrites this header at headerAt_.
  archiver_.BuildArchiveHeader(header, kMethodIds[method_], caMulti, 0);
  out_.Write(header, kArchiveHeaderSize);
}

TCodedFile CodeDiskFile(const std::string& storedName, const std::string& path, uint8_t method, int32_t key,
                        std::optional<int32_t> fileDate) {
  TFileFacts facts = DiskFileFacts(path);
  // A given date overrides the disk file's own.
  if (fileDate) facts.DosDateTime = *fileDate;
  if (facts.Size > kLargestSize) throw Exception("File too large to code apart from the archive: " + path);
  TFileStream source(HostPath(path), TFileMode::fmOpenRead);
  if (IsSolidMethod(method))
    return CodeOneFileBlock(storedName, source, static_cast<int32_t>(facts.Size), facts.DosDateTime, facts.Attributes,
                            kLzmDefaultBlock, key, method);
  TCodedFile coded;
  TArchiver archiver;
  archiver.Key = key;
  // Progress is recorded rather than shown, so AddCoded can replay it later on the writer's
  // thread.
  archiver.OnShowProgress = [&coded](int32_t& percent) { coded.Progress.push_back(percent); };
  TMemoryStream out;
  // The name length is clipped to fit the field; AddCoded's CheckRoomFor refuses a longer name
  // anyway.
  coded.Record.NameLength = static_cast<int16_t>(std::min<size_t>(storedName.size(), kLongestName));
  coded.Record.FileDate = facts.DosDateTime;
  coded.Record.Attributes = facts.Attributes;
  CodeFileData(archiver, out, source, static_cast<int32_t>(facts.Size), method, storedName, coded.Record);
  coded.Data = std::move(out.Bytes());
  // Keeps just the record's CompressedSize bytes, dropping anything the memory stream holds past
  // them.
  coded.Data.resize(static_cast<size_t>(coded.Record.CompressedSize));
  return coded;
}

void TArchiveWriter::CheckRoomFor(const std::string& storedName, int64_t sourceSize) const {
  if (static_cast<int64_t>(storedName.size()) > kLongestName)
    throw Exception("File name too long for an archive (at most " + std::to_string(kLongestName) +
                    " bytes): " + storedName);
  // Written as a subtraction so the check itself cannot overflow the running total.
  if (sourceSize > std::numeric_limits<int64_t>::max() - totalSize_)
    throw Exception("Archive too large: more than " + std::to_string(std::numeric_limits<int64_t>::max()) +
                    " bytes expanded at " + storedName);
}

TFileRecord TArchiveWriter::AddLargeFile(const std::string& storedName, TStream& source, int64_t sourceSize,
                                         int32_t fileDate, int16_t attributes) {
  CheckRoomFor(storedName, sourceSize);
  // Solid methods cannot take a file in segments, so a file this large is refused for them.
  if (IsSolidMethod(method_))
    throw Exception("File too large for an " + std::string(kMethodIds[method_]) + " archive (at most " + std::to_string(kLargestSize) +
                    " bytes a file; LH5 and NON take any size): " + storedName);
  TFileRecord r;
  r.NameLength = static_cast<int16_t>(storedName.size());
  r.FileDate = fileDate;
  r.Attributes = attributes;
  r.Method = method_;
  r.Lock = archiver_.Key != 0 ? kLockScrambled : kLockOpen;
  r.Large = true;

  const int64_t recordAt = out_.Position();
  // Zeroed record with the large-size extra, rewritten at recordAt once the totals are known.
  uint8_t record[kFileRecordSize + kLargeRecordExtra] = {};
  out_.Write(record, sizeof record);  // filled in below, once sizes and checksum are known
  out_.Write(storedName.data(), r.NameLength);
  const int64_t dataAt = out_.Position();
  uint32_t checksum = 0;
  TSegmentProgress progress(archiver_.OnShowProgress, sourceSize);
  for (int64_t done = 0; done < sourceSize;) {
    // The last segment takes the remainder: 2.5 segments of data make three, the last half full.
    const int64_t size = std::min(kLargeSegment, sourceSize - done);
    progress.Segment(done, size);
    const int64_t segmentAt = out_.Position();
    uint8_t header[kSegmentHeaderSize] = {};
    // A zeroed segment header holds its place until the segment's sizes and checksum are known.
    out_.Write(header, kSegmentHeaderSize);
    TFileRecord segment;
    CodeFileData(archiver_, out_, source, static_cast<int32_t>(size), method_, storedName, segment);
    EncodeSegmentHeader({static_cast<int32_t>(size), static_cast<int32_t>(segment.CompressedSize), segment.Checksum,
                         segment.Method},
                        header);
    const int64_t endAt = out_.Position();
    out_.SetPosition(segmentAt);
    out_.Write(header, kSegmentHeaderSize);
    out_.SetPosition(endAt);
    // The file's checksum is the unsigned, wrapping sum of its segment checksums.
    checksum += static_cast<uint32_t>(segment.Checksum);
    done += size;
  }
  r.ExpandedSize = sourceSize;
  // This size counts the segment headers as well as the coded data.
  r.CompressedSize = out_.Position() - dataAt;
  r.Checksum = static_cast<int32_t>(checksum);

  const int64_t endAt = out_.Position();
  EncodeFileRecord(r, record);
  EncodeLargeSizes(r, record + kFileRecordSize);
  out_.SetPosition(recordAt);
  out_.Write(record, sizeof record);
  out_.SetPosition(endAt);
  totalSize_ += sourceSize;
  // large_ makes Finish write the large header even when the total is small.
  large_ = true;
  return r;
}

TFileRecord TArchiveWriter::AddFile(const std::string& storedName, TStream& source, int32_t sourceSize,
                                    int32_t fileDate, int16_t attributes) {
  CheckRoomFor(storedName, sourceSize);
  // A solid method codes the file as a block of its own with the writer's dictionary_, then writes
  // it as a coded file.
  if (IsSolidMethod(method_))
    return AddCoded(storedName, CodeOneFileBlock(storedName, source, sourceSize, fileDate, attributes, dictionary_,
                                                 archiver_.Key, method_));
  TFileRecord r;
  r.NameLength = static_cast<int16_t>(storedName.size());
  r.FileDate = fileDate;
  r.Attributes = attributes;

  const int64_t recordAt = out_.Position();
  uint8_t record[kFileRecordSize] = {};
  out_.Write(record, kFileRecordSize);  // filled in below, once sizes and checksum are known
  out_.Write(storedName.data(), r.NameLength);
  // Fills in the record's method, sizes, checksum and lock, leaving out_ at the data's end.
  CodeFileData(archiver_, out_, source, sourceSize, method_, storedName, r);

  const int64_t endAt = out_.Position();
  EncodeFileRecord(r, record);
  out_.SetPosition(recordAt);
  out_.Write(record, kFileRecordSize);
  out_.SetPosition(endAt);
  totalSize_ += sourceSize;
  return r;
}

TFileRecord TArchiveWriter::AddCoded(const std::string& storedName, const TCodedFile& coded) {
  CheckRoomFor(storedName, coded.Record.ExpandedSize);
  // Each percent is a copy, so a stop the handler sets is not acted on.
  for (int32_t percent : coded.Progress)
    if (archiver_.OnShowProgress) archiver_.OnShowProgress(percent);
  uint8_t record[kFileRecordSize];
  EncodeFileRecord(coded.Record, record);
  out_.Write(record, kFileRecordSize);
  out_.Write(storedName.data(), coded.Record.NameLength);
  // Empty data is skipped so no zero-length write is made.
  if (!coded.Data.empty()) out_.Write(coded.Data.data(), static_cast<int32_t>(coded.Data.size()));
  totalSize_ += coded.Record.ExpandedSize;
  return coded.Record;
}

TFileRecord TArchiveWriter::AddDiskFile(const std::string& storedName, const std::string& path,
                                        std::optional<int32_t> fileDate) {
  TFileFacts facts = DiskFileFacts(path);
  if (fileDate) facts.DosDateTime = *fileDate;
  TFileStream source(HostPath(path), TFileMode::fmOpenRead);
  // The size on disk picks the form; the source may still change length while being read, which
  // CodeFileData or CodeOneFileBlock then raises.
  if (facts.Size > kLargestSize)
    return AddLargeFile(storedName, source, facts.Size, facts.DosDateTime, facts.Attributes);
  return AddFile(storedName, source, static_cast<int32_t>(facts.Size), facts.DosDateTime, facts.Attributes);
}

void TArchiveWriter::Finish() {
  const int64_t endAt = out_.Position();
  uint8_t header[kArchiveHeaderSize];
  // Within 32-bit sizes the header is today's; past them, the large form's.
  if (large_ || totalSize_ > kLargestSize)
    BuildLargeArchiveHeader(header, kMethodIds[method_], totalSize_, archiver_.Key);
  else
    archiver_.BuildArchiveHeader(header, kMethodIds[method_], caMulti, static_cast<int32_t>(totalSize_));
  // The header is written over the first one, then the position goes back to the end so later
  // writes append.
  out_.SetPosition(headerAt_);
  out_.Write(header, kArchiveHeaderSize);
  out_.SetPosition(endAt);
}

}  // namespace wendrix
