// Adds many disk files to an archive with several threads: workers code the files into memory
// while the caller's thread puts them out strictly in their order. The archive, the records,
// the errors and the progress calls (made on the caller's thread, file by file) are those of
// AddDiskFile called for each file in turn.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "compress/archive/archive_writer.h"

namespace wendrix {

struct TDiskFileToAdd {
  std::string StoredName;
  std::string Path;
  // The MS-DOS date to store instead of the file's own (a builder that fixes its dates).
  std::optional<int32_t> FileDate;
};

// Memory for files coded ahead, per worker: the workers start a file only while the files coded
// or being coded ahead and not yet put out add up to no more than this per worker (counted by
// their size, which their coded form does not exceed by much). A file larger than the whole
// budget is coded by the caller's thread straight into the archive.
inline constexpr int64_t kCodedAheadBytesPerThread = 16 << 20;

// Adds every file to writer. beforeFile(i) runs on the caller's thread before file i's progress
// calls and bytes; afterFile(i, record) after them. With threads <= 1 no thread is started. An
// exception (a file's own error, or one a handler raises) stops the workers and passes through
// once the files before it are written. aheadBudget (bytes; 0 for threads times the amount
// above) bounds the files coded ahead.
void AddDiskFiles(TArchiveWriter& writer, const std::vector<TDiskFileToAdd>& files, unsigned threads,
                  const std::function<void(size_t)>& beforeFile,
                  const std::function<void(size_t, const TFileRecord&)>& afterFile, int64_t aheadBudget = 0);

}  // namespace wendrix
