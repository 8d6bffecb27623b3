// TArchiver: properties, the header operations, one file's expansion and the disk helpers.
// The two archive walks (listing, expansion) are in archiver_walk.cpp.
#include "compress/archive/archiver.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "compress/exceptions.h"
#include "compress/io/file_system.h"
#include "compress/lzm/lzm.h"
#include "compress/zst/zst.h"

namespace wendrix {

TArchiver::TArchiver() : FCodingState(std::make_unique<TCodingState>()) {}
TArchiver::~TArchiver() = default;

void TArchiver::SetTargetPath(const std::string& value) {
  FTargetPath = value;
  // An empty value stays empty, so stored names are then used as given; "C:\out" becomes
  // "C:\out\", while on POSIX hosts "/tmp/out/" is kept as it is.
  if (value.empty() || value.back() == '\\') return;
#ifndef _WIN32
  if (value.back() == '/') return;
#endif
  FTargetPath += '\\';
}

std::unique_ptr<TStream> TArchiver::OpenArchiveFile(const std::string& path) {
  // HostPath turns the backslash path into one the host file system takes before the file is
  // opened.
  return std::make_unique<TFileStream>(HostPath(path), TFileMode::fmOpenRead);
}

int32_t TArchiver::RunMethod(TStream* Dest, TStream* Source, int32_t Sourcesize, int32_t Destsize, uint8_t method,
                             int32_t& checksum, TCodingMode mode, bool unscramble, bool unlimitedOutput) {
  // Every caller codes with this component's own coding state, Key and OnShowProgress, so the
  // settings need not be passed around.
  return wendrix::RunMethod(*FCodingState, Dest, Source, Sourcesize, Destsize, method, checksum, mode, unscramble, Key,
                            OnShowProgress, unlimitedOutput);
}

void TArchiver::ReadArchiveHeader(TStream* stream, uint8_t header[kArchiveHeaderSize], std::string& CompressID) {
  // The identifier is cleared first so that the short-stream case below still returns a defined
  // three-byte identifier.
  CompressID.assign(kCompressIdLength, '\0');
  // Compared with what remains after the position, not with Size, so an archive may start partway
  // into a stream.
  if (stream->Size() - stream->Position() < kArchiveHeaderSize) {
    // Too short to be an archive: one with no files, which every walk ends at once.
    wendrix::BuildArchiveHeader(header, CompressID, caMulti, 0, Key);
    return;
  }
  stream->Read(header, kArchiveHeaderSize);
  if (std::memcmp(header, kArchiveSignature, sizeof kArchiveSignature) != 0) throw EInvalidHeader(kMsgInvalidHeader);
  if (header[kHeaderArchiveTypeAt] != caMulti && header[kHeaderArchiveTypeAt] != caLarge)
    throw EInvalidHeaderArchiveType(kMsgInvalidHeaderArchiveType);
  CompressID.assign(reinterpret_cast<const char*>(header + kHeaderCompressIdAt), kCompressIdLength);
  // Called only for the exception it raises on an unknown identifier; the method number is worked
  // out again by the callers.
  RecognizeMethod(CompressID);
}

uint8_t TArchiver::RecognizeMethod(const std::string& CompressID) {
  for (int i = 0; i < kMethodCount; ++i)
    if (CompressID == kMethodIds[i] && (i != kMethodZst || ZstDecoderPresent())) return static_cast<uint8_t>(i);
  if (OnRecognize) {
    bool recognized = false;
    // recognized starts false, so a handler that leaves it alone rejects the identifier.
    OnRecognize(CompressID, recognized);
    if (recognized) return kMethodCustom;
  }
  throw EUnrecognizedCompressionMethod(UnrecognizedMethodMessage(CompressID));
}

bool TArchiver::ReadFileHeader(TStream* stream, uint8_t record[kFileRecordSize], std::string& name) {
  return wendrix::ReadFileHeader(*stream, record, name);
}

void TArchiver::BuildArchiveHeader(uint8_t header[kArchiveHeaderSize], const std::string& CompressID,
                                   uint8_t archiveType, int32_t totalSize) {
  wendrix::BuildArchiveHeader(header, CompressID, archiveType, totalSize, Key);
}

void TArchiver::ExpandFile(TStream* target, TStream* source, int32_t Sourcesize, int32_t Destsize,
                           int32_t storedChecksum, uint8_t method, const std::string& CompressID, int32_t lock) {
  // A locked file without a key fails before any of its data is read.
  if (lock > 0 && Key == 0) throw EInvalidKey(kMsgInvalidKey);
  int32_t checksum = 0;
  if (method == kMethodCustom) {
    // Without an OnExpand handler the checksum stays 0, so the check below passes only when the
    // stored checksum is also 0.
    if (OnExpand) OnExpand(target, source, Sourcesize, Destsize, CompressID, checksum);
  } else {
    try {
      // The data is unscrambled only for Lock 2 (kLockScrambled); other positive locks are checked
      // through the checksum alone.
      RunMethod(target, source, Sourcesize, Destsize, method, checksum, TCodingMode::Expand, lock == kLockScrambled);
    } catch (const ELZHBadDecodeTable&) {
      // A wrong key turns the data into something no decoder can read.
      if (lock > 0) throw EInvalidKey(kMsgInvalidKey);
      throw;
    } catch (const EDataEndsEarly&) {
      // or into codes that run past the end of the data.
      if (lock > 0) throw EInvalidKey(kMsgInvalidKey);
      throw;
    }
  }
  // A stored file whose record carries checksum 0 is accepted without comparing sums.
  if (checksum == storedChecksum || (storedChecksum == 0 && method == kMethodStore)) return;
  if (lock <= 0) throw EBadChecksum(kMsgBadChecksum);
  // Locked files store sum + Key with 32-bit wrap: Key 5 and sum 0xFFFFFFFE give a stored checksum
  // of 3.
  if (static_cast<uint32_t>(Key) + static_cast<uint32_t>(checksum) != static_cast<uint32_t>(storedChecksum))
    throw EInvalidKey(kMsgInvalidKey);
}

void TArchiver::ExpandLargeFile(TStream* target, TStream* source, const TFileRecord& r, const std::string& CompressID) {
  if (r.Lock > 0 && Key == 0) throw EInvalidKey(kMsgInvalidKey);
  // Progress runs over the whole file, not each segment: the handler sees one file.
  const TShowProgressEvent handler = OnShowProgress;
  int64_t expanded = 0, consumed = 0;
  int64_t segmentSize = 0;
  struct TRestore {
    TShowProgressEvent& slot;
    TShowProgressEvent saved;
    ~TRestore() { slot = std::move(saved); }
  } restore{OnShowProgress, handler};
  if (handler)
    OnShowProgress = [&](int32_t& percent) {
      if (percent < 0 || percent > 100 || r.ExpandedSize <= 0) return handler(percent);
      // In floating point: a size near 2^63 times 100 would wrap.
      int32_t whole = static_cast<int32_t>(static_cast<double>(expanded + segmentSize * percent / 100) * 100.0 /
                                           static_cast<double>(r.ExpandedSize));
      const int32_t asked = whole;
      handler(whole);
      // The value is written back only when the handler changed it, so the coder sees a stop but
      // not the rescaled figure.
      if (whole != asked) percent = whole;  // a stop (-1) reaches the coder
    };
  while (expanded < r.ExpandedSize) {
    uint8_t bytes[kSegmentHeaderSize];
    // consumed counts segment headers as well as data, so each header must fit in what the
    // record's compressed size has left.
    if (r.CompressedSize - consumed < kSegmentHeaderSize) throw ECorruptArchive(kMsgCorruptArchive);
    source->ReadBuffer(bytes, kSegmentHeaderSize);
    consumed += kSegmentHeaderSize;
    const TSegmentHeader h = DecodeSegmentHeader(bytes);
    // Each segment must expand to something, fit what remains of the record in both sizes, and use
    // a built-in method that is not solid.
    if (h.ExpandedSize <= 0 || h.CompressedSize < 0 || h.ExpandedSize > r.ExpandedSize - expanded ||
        h.CompressedSize > r.CompressedSize - consumed || IsSolidMethod(h.Method) || h.Method == kMethodCustom ||
        h.Method >= kMethodCount)
      throw ECorruptArchive(kMsgCorruptArchive);
    segmentSize = h.ExpandedSize;
    ExpandFile(target, source, h.CompressedSize, h.ExpandedSize, h.Checksum, h.Method, CompressID, r.Lock);
    expanded += h.ExpandedSize;
    consumed += h.CompressedSize;
  }
  // Bytes left over after the last segment mean that the segments and the record disagree.
  if (consumed != r.CompressedSize) throw ECorruptArchive(kMsgCorruptArchive);
}

void TArchiver::ExpandBlockFile(TStream* target, TLzmBlockReader* block, const TFileRecord& r) {
  if (r.Lock > 0 && Key == 0) throw EInvalidKey(kMsgInvalidKey);
  if (!block) throw ECorruptArchive(kMsgCorruptArchive);
  uint32_t sum = 0;
  try {
    // The block reader hands over the expanded bytes in chunks through this writer and returns
    // their unsigned sum.
    sum = block->Read(
        r.ExpandedSize, [target](const uint8_t* p, size_t n) { target->Write(p, static_cast<int32_t>(n)); },
        OnShowProgress);
  } catch (const EDamagedData&) {
    if (r.Lock > 0) throw EInvalidKey(kMsgInvalidKey);
    throw;
  } catch (const EDataEndsEarly&) {
    if (r.Lock > 0) throw EInvalidKey(kMsgInvalidKey);
    throw;
  }
  const int32_t checksum = static_cast<int32_t>(sum);
  if (checksum == r.Checksum) return;
  if (r.Lock <= 0) throw EBadChecksum(kMsgBadChecksum);
  // The same 32-bit sum + Key rule as in ExpandFile.
  if (static_cast<uint32_t>(Key) + sum != static_cast<uint32_t>(r.Checksum)) throw EInvalidKey(kMsgInvalidKey);
}

int32_t SpaceFromFreeBytes(float freeBytes, int64_t replacedFileSize) {
  // A negative freeBytes (-1 for a failed query) falls through and gives -1 when no file is
  // replaced.
  if (freeBytes >= static_cast<float>(kUnlimitedSpace)) return kUnlimitedSpace;
  int32_t result = static_cast<int32_t>(freeBytes);  // drops the fraction
  // -1 means no existing file will be replaced.
  if (replacedFileSize < 0) return result;
  // Summed in 64 bits so the cap is checked before any int32 overflow: 1000.7 free bytes and a
  // 500-byte file give 1500.
  if (replacedFileSize + static_cast<int64_t>(freeBytes) < kUnlimitedSpace)
    return static_cast<int32_t>(result + replacedFileSize);
  return kUnlimitedSpace;
}

int32_t TArchiver::SpaceForFile(const std::string& path) {
  if (!CheckSpaceBeforeExpand) return kUnlimitedSpace;
  const float freeBytes = FreeBytesForPath(path);
  // Plenty of space returns before the existing file's size is looked up.
  if (freeBytes >= static_cast<float>(kUnlimitedSpace)) return kUnlimitedSpace;
  return SpaceFromFreeBytes(freeBytes, ExistingFileSize(path));
}

bool TArchiver::RoomForFile(const std::string& path, int64_t size) {
  // Sizes within 32 bits use SpaceForFile; larger ones are compared in double, since the int32
  // result cannot reach them.
  if (size <= kUnlimitedSpace) return SpaceForFile(path) >= size;
  if (!CheckSpaceBeforeExpand) return true;
  // A failed query (-1) counts as 0 free bytes, and a missing file (-1) adds nothing.
  const double freeBytes = std::max(0.0f, FreeBytesForPath(path));
  return freeBytes + static_cast<double>(std::max<int64_t>(0, ExistingFileSize(path))) >= static_cast<double>(size);
}

float TArchiver::DiskFreeBytes(uint8_t drive) { return DriveFreeBytes(drive); }

void TArchiver::CreateDirectoryPath(const std::string& directory) {
  // Walk up to the first directory that exists, then create the missing ones downwards.
  // Iterative, so that a name of thousands of segments cannot exhaust the stack.
  // A part ending in a drive colon ("C:", "xy:") is never created: it has no parent to strip.
  const bool colonIsDelimiter = IsDirectoryDelimiter(':');
  std::vector<std::string> missing;
  std::string dir = directory;
  for (;;) {
    // One trailing separator is removed, but never a colon, so "C:" is kept as a drive.
    if (!dir.empty() && dir.back() != ':' && IsDirectoryDelimiter(dir.back())) dir.pop_back();
    if (dir.empty() || (colonIsDelimiter && dir.back() == ':') || IsDriveOrRoot(dir) || IsDirectory(dir)) break;
    missing.push_back(dir);
    // Each step moves to the parent, so missing ends up ordered from deepest to outermost.
    dir = DirectoryPart(dir);
  }
  // Created in reverse, outermost first, so each parent exists before its child.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (MakeOneDirectory(*it)) continue;
    // The error text is taken before IsDirectory can make another system call.
    const std::string reason = LastSystemError();
    // A doubled separator names one directory twice; the second time it already exists.
    if (!IsDirectory(*it)) throw EInOutError("Unable to create directory " + *it + ": " + reason);
  }
}

bool TArchiver::IsDirectory(const std::string& path) { return PathIsDirectory(path); }

bool TArchiver::NameInList(const TStringList& list, const std::string& name) { return list.IndexOf(name) >= 0; }

}  // namespace wendrix
