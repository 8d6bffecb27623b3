// Writes archives that TArchiver reads: the header, then per file its record, its name and
// the bytes its method produced. Coded data never grows beyond the file: a file whose coding
// would grow is stored (method 0) instead. With the archiver's Key nonzero every file's data
// is scrambled and its record carries Lock 2 and Checksum = sum + Key.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compress/archive/archive.h"
#include "compress/archive/archiver.h"
#include "compress/lzm/lzm.h"
#include "compress/io/stream.h"

namespace wendrix {

// A file coded apart from the archive, to be put out in its turn by AddCoded: its record,
// the bytes of its data and the progress percentages its coding reported, in order.
struct TCodedFile {
  TFileRecord Record;
  std::vector<uint8_t> Data;
  std::vector<int32_t> Progress;
};

// Codes a file from disk as AddDiskFile would, into memory, with a coding state of its own and
// the given key; safe to run on any thread. Raises what AddDiskFile raises for the file itself.
TCodedFile CodeDiskFile(const std::string& storedName, const std::string& path, uint8_t method, int32_t key,
                        std::optional<int32_t> fileDate = {});

class TArchiveWriter {
 public:
  // Begins an archive at out's position. out must be seekable: each record and the header's
  // TotalSize are filled in once the data behind them is written. method is 0, 1, 2, 4 or 5
  // (LZM: AddFile and AddDiskFile make a block of one file; AddDiskFiles makes solid blocks).
  TArchiveWriter(TArchiver& archiver, TStream& out, uint8_t method);

  // Adds sourceSize bytes from the source's position under storedName (backslashes between
  // directory names). Raises Exception for a name longer than a record can say (32,767
  // bytes), a source that ends early, or an archive whose expanded total would pass 2^63 - 1
  // bytes; the method's own errors other than EUnableToCompress pass through. An archive
  // whose total passes 2,147,483,647 bytes is finished in the large form (archive.h).
  TFileRecord AddFile(const std::string& storedName, TStream& source, int32_t sourceSize, int32_t fileDate,
                      int16_t attributes);
  // Adds a file of more than 2,147,483,647 bytes as a large record, in segments of 1 GB coded
  // one after the other (memory does not grow with the file); the archive is then finished in
  // the large form. Raises what AddFile raises, and Exception for an LZM archive (its solid
  // blocks take files up to 2,147,483,647 bytes).
  TFileRecord AddLargeFile(const std::string& storedName, TStream& source, int64_t sourceSize, int32_t fileDate,
                           int16_t attributes);
  // Adds a file from disk with its last-write time and attributes (a large record past
  // 2,147,483,647 bytes).
  // fileDate, when given, is stored instead of the file's own date.
  TFileRecord AddDiskFile(const std::string& storedName, const std::string& path, std::optional<int32_t> fileDate = {});

  // Puts out a file coded by CodeDiskFile: the same bytes and record as AddDiskFile gives, and
  // the same progress calls, replayed to the archiver's OnShowProgress (a handler that asks to
  // stop can no longer shorten the file). Raises what AddFile raises before it codes.
  TFileRecord AddCoded(const std::string& storedName, const TCodedFile& coded);

  // Fills in the header's TotalSize; the stream is left at the archive's end.
  void Finish();

  int64_t TotalSize() const { return totalSize_; }
  uint8_t Method() const { return method_; }
  int32_t Key() const { return archiver_.Key; }

  // LZM and ZST: a block's expanded bytes, and the dictionary (a block smaller than it uses its own size).
  void SetBlockBytes(int64_t bytes) { blockBytes_ = bytes; }
  void SetDictionary(uint32_t bytes) { dictionary_ = bytes; }
  int64_t BlockBytes() const { return blockBytes_; }
  uint32_t Dictionary() const { return dictionary_; }
  // LZM: the smallest archive where time does not matter: blocks of up to twice the dictionary,
  // none cut for two cores.
  void SetLzmBest(bool best) { best_ = best; }
  bool LzmBest() const { return best_; }

 private:
  void CheckRoomFor(const std::string& storedName, int64_t sourceSize) const;

  TArchiver& archiver_;
  TStream& out_;
  uint8_t method_;
  int64_t headerAt_;
  int64_t totalSize_ = 0;
  bool large_ = false;  // a large record was written
  int64_t blockBytes_ = kLzmDefaultBlock;
  uint32_t dictionary_ = kLzmDefaultBlock;
  bool best_ = false;
};

}  // namespace wendrix
