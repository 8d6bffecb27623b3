// The two walks over an archive: listing its records and expanding its files onto disk.
#include <memory>
#include <vector>

#include "compress/archive/archive_expand_ahead.h"
#include "compress/io/buffered_read_stream.h"
#include "compress/archive/archiver.h"
#include "compress/exceptions.h"
#include "compress/io/file_system.h"
#include "compress/lzm/lzm_block_ahead.h"
#include "compress/lzm/lzm_walk.h"

namespace wendrix {
namespace {

// Visits the records the walk would meet, read ahead from the stream's position (kept), as far
// as they look sound: visit(record, name, where its data starts). The walk checks each again.
template <typename Visit>
void ScanRecords(TStream& stream, bool largeForm, int64_t totalSize, Visit visit) {
  const int64_t keep = stream.Position();
  TFileRecord r;
  std::string name;
  int64_t total = 0;
  while (ReadFileEntry(stream, largeForm, r, name)) {
    if ((total >= totalSize && r.ExpandedSize != 0) || r.CompressedSize < 0 || r.ExpandedSize < 0 ||
        (r.Large && IsSolidMethod(r.Method)))
      break;
    visit(r, name, stream.Position());
    total = AddSizes(total, r.ExpandedSize);
    stream.SetPosition(AddSizes(stream.Position(), r.CompressedSize));
  }
  stream.SetPosition(keep);
}

// Where the walk will find each file's data: the records it would expand (a large record's
// segments the walk expands itself).
std::vector<TAheadFile> ScanFiles(TStream& stream, const TStringList* list, bool largeForm, int64_t totalSize) {
  std::vector<TAheadFile> files;
  ScanRecords(stream, largeForm, totalSize, [&](const TFileRecord& r, const std::string& name, int64_t dataAt) {
    if (!r.Large && (!list || TArchiver::NameInList(*list, name))) files.push_back({dataAt, r});
  });
  return files;
}

// The LZM and ZST blocks that hold a file the walk would expand; blocks locked without a key are left
// out, as the walk opens none.
std::vector<TAheadBlock> ScanBlocks(TStream& stream, const TStringList* list, bool largeForm, int64_t totalSize,
                                    int32_t key) {
  std::vector<TAheadBlock> blocks;
  TAheadBlock block;
  bool inBlock = false, added = false;
  ScanRecords(stream, largeForm, totalSize, [&](const TFileRecord& r, const std::string& name, int64_t dataAt) {
    if (!IsSolidMethod(r.Method)) {
      inBlock = false;
    } else if (r.CompressedSize > 0) {
      block = {dataAt, static_cast<int32_t>(r.CompressedSize), r.Lock, r.Method};  // a block's record: 32 bits
      inBlock = !(r.Lock > 0 && key == 0);
      added = false;
    }
    if (inBlock && !added && (!list || TArchiver::NameInList(*list, name))) {
      blocks.push_back(block);
      added = true;
    }
  });
  return blocks;
}

}  // namespace

void TArchiver::ListArchiveFiles(TStream* stream, TStringList* list) {
  if (stream->Size() - stream->Position() < kSmallestArchive) return;
  uint8_t header[kArchiveHeaderSize];
  std::string compressId;
  ReadArchiveHeader(stream, header, compressId);
  const bool largeForm = header[kHeaderArchiveTypeAt] == caLarge;
  TFileRecord r;
  std::string name;
  while (ReadFileEntry(*stream, largeForm, r, name)) {
    CheckFileRecord(r);
    auto info = std::make_shared<TCompressedFileInfo>();
    info->FileDate = r.FileDate;
    info->Attributes = r.Attributes;
    info->ExpandedSize = r.ExpandedSize;
    info->CompressedSize = r.CompressedSize;
    info->Method = r.Method;
    info->Checksum = r.Checksum;
    info->RecordOffset = stream->Position() - kFileRecordSize - (r.Large ? kLargeRecordExtra : 0) - r.NameLength;
    info->Locked = r.Lock > 0;
    list->Add(name, std::move(info));
    stream->SetPosition(AddSizes(stream->Position(), r.CompressedSize));
  }
}

void TArchiver::ExpandArchive(TStream* archive, TStringList* list) {
  // The walk reads records and skips data in small steps, and files are read ahead from their
  // places: through one buffer, most of that costs no call on the archive's stream.
  TBufferedReadStream buffered(*archive);
  TStream* const stream = &buffered;
  std::vector<std::string> written;
  uint8_t header[kArchiveHeaderSize];
  std::string compressId;
  ReadArchiveHeader(stream, header, compressId);
  const bool largeForm = header[kHeaderArchiveTypeAt] == caLarge;
  const int64_t totalSize = HeaderTotal(header);
  int64_t total = 0;  // damaged sizes must not overflow it: each is below 2^63 and checked

  TFileRecord r;
  std::string name;
  std::unique_ptr<TLzmBlockAhead> blocksAhead;
  if (ExpandBlocksAhead && (compressId == kMethodIds[kMethodLzm] || compressId == kMethodIds[kMethodZst]))
    blocksAhead = std::make_unique<TLzmBlockAhead>(buffered, ScanBlocks(buffered, list, largeForm, totalSize, Key), Key);
  TLzmBlockWalk blocks(*stream, Key, blocksAhead.get());
  std::unique_ptr<TExpandAhead> ahead;
  if (ExpandThreads > 1)
    ahead = std::make_unique<TExpandAhead>(buffered, ScanFiles(buffered, list, largeForm, totalSize), compressId, Key, ExpandThreads,
                                           ExpandAheadBytes > 0 ? ExpandAheadBytes : ExpandThreads * kExpandAheadBytesPerThread);
  while (ReadFileEntry(*stream, largeForm, r, name)) {
    // The archive's total is reached: what follows is no file of it. An empty file adds
    // nothing to the total, so it still belongs to the archive when the total is reached.
    if (total >= totalSize && r.ExpandedSize != 0) break;
    CheckFileRecord(r);
    blocks.Meet(r, stream->Position());
    if (list && !NameInList(*list, name)) {
      blocks.Skip(r);
      stream->SetPosition(AddSizes(stream->Position(), r.CompressedSize));
      total = AddSizes(total, r.ExpandedSize);
      continue;
    }

    std::string path;
    if (AllowAbsolutePaths) {
      path = !name.empty() && name[0] == '\\' ? name : FTargetPath + name;
    } else {
      if (IsUnsafeStoredName(name)) throw EUnsafeFileName(kMsgUnsafeFileName + name);
      path = FTargetPath + name;
    }
    if (OnCheckFile) OnCheckFile(path, TCProcessMode::Expand);
    if (path.empty()) {
      blocks.Skip(r);
      stream->SetPosition(AddSizes(stream->Position(), r.CompressedSize));
      continue;
    }
    if (path == "*") break;

    if (!RoomForFile(path, r.ExpandedSize)) throw EInsufficientDiskSpace(kMsgInsufficientDiskSpace + path);
    if (MakeDirectories) CreateDirectoryPath(DirectoryPart(path));

    std::unique_ptr<TFileStream> target;
    try {
      target = std::make_unique<TFileStream>(HostPath(path), TFileMode::fmCreate);
    } catch (const EFCreateError&) {
      if (ExceptionOnFileError) throw;
      blocks.Skip(r);
      stream->SetPosition(AddSizes(stream->Position(), r.CompressedSize));
      continue;
    }
    try {
      const int64_t dataAt = stream->Position();
      std::exception_ptr error;
      // The source stands where expanding in turn would have left it (a seek in the buffer).
      const auto write = [&](const TExpandedPiece& piece) {
        stream->SetPosition(dataAt + piece.SourceRead);
        for (int32_t percent : piece.Progress)
          if (OnShowProgress) OnShowProgress(percent);
        if (!piece.Bytes.empty()) target->Write(piece.Bytes.data(), static_cast<int32_t>(piece.Bytes.size()));
      };
      if (r.Large) {
        ExpandLargeFile(target.get(), stream, r, compressId);
      } else if (IsSolidMethod(r.Method)) {
        ExpandBlockFile(target.get(), blocks.Block(), r);
        stream->SetPosition(AddSizes(dataAt, r.CompressedSize));  // the block's data is read apart from the walk
      } else if (ahead && ahead->Take(dataAt, r, write, error)) {
        if (error) std::rethrow_exception(error);
      } else {
        ExpandFile(target.get(), stream, r.CompressedSize, r.ExpandedSize, r.Checksum, r.Method, compressId,
                   r.Lock);
      }
      target->Flush();
    } catch (const EInvalidKey&) {
      // Nothing of a locked file stays without its key.
      target.reset();
      RemoveFile(path);
      throw;
    } catch (...) {
      target.reset();
      if (RemoveFailedFiles)
        RemoveFile(path);
      else
        ApplyFileAttributes(path, r.Attributes);
      throw;
    }
    SetOpenFileDate(*target, r.FileDate);
    written.push_back(path);
    target.reset();
    ApplyFileAttributes(path, r.Attributes);
    total = AddSizes(total, r.ExpandedSize);
  }

  if (list) {
    list->Clear();
    for (auto& path : written) list->Add(std::move(path));
  }
}

}  // namespace wendrix
