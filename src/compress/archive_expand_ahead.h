// Expands an archive's files ahead of the walk on worker threads, into memory, so that the walk
// only writes them out. The walk stays the one thread that reads records, asks its handlers,
// creates files and raises; a file expanded ahead gives it the same bytes, progress calls, error
// and source position that expanding it in turn would have given.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "compress/archive.h"
#include "compress/stream.h"

namespace wendrix {

// One file's data in the archive, as a walk that reads every record would find it.
struct TAheadFile {
  int64_t DataAt = 0;
  TFileRecord Record;
};

// A file expanded ahead: its bytes, the progress percentages reported, the source bytes read
// and the exception that ended it, if any.
struct TExpandedFile {
  std::vector<uint8_t> Bytes;
  std::vector<int32_t> Progress;
  int64_t SourceRead = 0;
  std::exception_ptr Error;
};

// Memory per thread for files expanded ahead, packed and expanded bytes together.
inline constexpr int64_t kExpandAheadBytesPerThread = 16 << 20;

class TExpandAhead {
 public:
  // stream is the archive the walk reads; its position is kept across every read made here.
  // Files are queued in order while the ones queued and not yet taken need no more than budget
  // bytes; a file that alone needs more is left to the walk.
  TExpandAhead(TStream& stream, std::vector<TAheadFile> files, std::string compressId, int32_t key, unsigned threads,
               int64_t budget);
  ~TExpandAhead();
  TExpandAhead(const TExpandAhead&) = delete;
  TExpandAhead& operator=(const TExpandAhead&) = delete;

  // Takes the file whose data starts at dataAt when it was expanded ahead under this very
  // record (waiting for it); files before it are dropped. False: expand it in turn.
  bool Take(int64_t dataAt, const TFileRecord& record, TExpandedFile& out);

 private:
  struct TJob {
    std::vector<uint8_t> packed;
    int64_t cost = 0;  // bytes of the budget it holds while queued
    bool queued = false;
    bool done = false;
    TExpandedFile result;
  };
  void Queue(size_t upTo);
  void Release(TJob& job);  // under the lock
  void Work();
  TExpandedFile Expand(const TAheadFile& f, const std::vector<uint8_t>& packed) const;

  TStream& stream_;
  const std::vector<TAheadFile> files_;
  const std::string compressId_;
  const int32_t key_;
  const size_t ahead_;
  const int64_t budget_;
  int64_t held_ = 0;  // bytes held by queued files not yet taken or dropped
  std::vector<TJob> jobs_;
  size_t cursor_ = 0;   // first file the walk may still take
  size_t queued_ = 0;   // files up to here are queued or left to the walk
  size_t nextJob_ = 0;  // next queued file a worker looks at
  bool stopping_ = false;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
};

}  // namespace wendrix
