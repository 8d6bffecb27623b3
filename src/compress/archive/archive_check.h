// Checks an archive without writing anything: every file is expanded into nothing and its
// checksum and lock are tested, as an expansion would.
#pragma once
#include <functional>
#include <string>

#include "compress/archive/archive.h"
#include "compress/archive/archiver.h"
#include "compress/io/stream.h"

namespace wendrix {

// A stream that takes every byte written and keeps none of it.
class TNullStream : public TStream {
 public:
  int32_t Read(void*, int32_t) override { return 0; }
  void Write(const void*, int32_t count) override { size_ += count > 0 ? count : 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return size_; }
  int64_t Size() override { return size_; }

 private:
  int64_t size_ = 0;
};

// Called once per file; error is empty when the file is sound, else the engine's message.
using TFileCheckReport = std::function<void(const std::string& name, const TFileRecord& record, const std::string& error)>;

struct TArchiveCheck {
  int Files = 0;
  int Failed = 0;
  int64_t ExpandedTotal = 0;  // sum of the files' ExpandedSize
  int64_t HeaderTotal = 0;    // what the header says they add up to
  // The walk ended before the header's total was reached: records are missing.
  bool EndsEarly() const { return ExpandedTotal < HeaderTotal; }
};

// Walks the archive at the stream's position with ExpandArchive's rules (records past the
// header's total end the walk; names that expansion would refuse as unsafe are failures) and
// reports each file. One file's failure does not stop the walk: the next record is found from
// the record's CompressedSize. Raises what the header check raises, and ECorruptArchive for a
// record with negative sizes.
TArchiveCheck CheckArchive(TArchiver& archiver, TStream& stream, const TFileCheckReport& report);

}  // namespace wendrix
