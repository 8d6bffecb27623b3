// Writes archives that TArchiver reads: the header, then per file its record, its name and
// the bytes its method produced. Coded data never grows beyond the file: a file whose coding
// would grow is stored (method 0) instead. With the archiver's Key nonzero every file's data
// is scrambled and its record carries Lock 2 and Checksum = sum + Key.
#pragma once
#include <cstdint>
#include <string>

#include "compress/archive.h"
#include "compress/archiver.h"
#include "compress/stream.h"

namespace wendrix {

class TArchiveWriter {
 public:
  // Begins an archive at out's position. out must be seekable: each record and the header's
  // TotalSize are filled in once the data behind them is written. method is 0, 1, 2 or 4.
  TArchiveWriter(TArchiver& archiver, TStream& out, uint8_t method);

  // Adds sourceSize bytes from the source's position under storedName (backslashes between
  // directory names). Raises Exception for a name longer than a record can say, a source
  // that ends early, or an archive whose expanded total would pass 2,147,483,647 bytes; the
  // method's own errors other than EUnableToCompress pass through.
  TFileRecord AddFile(const std::string& storedName, TStream& source, int32_t sourceSize, int32_t fileDate,
                      int16_t attributes);
  // Adds a file from disk with its last-write time and attributes.
  TFileRecord AddDiskFile(const std::string& storedName, const std::string& path);

  // Fills in the header's TotalSize; the stream is left at the archive's end.
  void Finish();

  int64_t TotalSize() const { return totalSize_; }

 private:
  TArchiver& archiver_;
  TStream& out_;
  uint8_t method_;
  int64_t headerAt_;
  int64_t totalSize_ = 0;
};

}  // namespace wendrix
