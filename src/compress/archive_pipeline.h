// Adds many disk files to an archive with several threads: workers code the files into memory
// while the caller's thread puts them out strictly in their order. The archive, the records,
// the errors and the progress calls (made on the caller's thread, file by file) are those of
// AddDiskFile called for each file in turn.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "compress/archive_writer.h"

namespace wendrix {

struct TDiskFileToAdd {
  std::string StoredName;
  std::string Path;
};

// Files larger than this are coded by the caller's thread straight into the archive, so that
// memory stays bounded: at most a few such files' worth of coded data waits at any time.
inline constexpr int64_t kLargestFileCodedAhead = 4 << 20;

// Adds every file to writer. beforeFile(i) runs on the caller's thread before file i's progress
// calls and bytes; afterFile(i, record) after them. With threads <= 1 no thread is started. An
// exception (a file's own error, or one a handler raises) stops the workers and passes through
// once the files before it are written.
void AddDiskFiles(TArchiveWriter& writer, const std::vector<TDiskFileToAdd>& files, unsigned threads,
                  const std::function<void(size_t)>& beforeFile,
                  const std::function<void(size_t, const TFileRecord&)>& afterFile);

}  // namespace wendrix
