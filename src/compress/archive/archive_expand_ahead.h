// Expands an archive's files ahead of the walk on worker threads, into pieces of memory that the
// walk writes out as they come. The walk stays the one thread that reads records, asks its
// handlers, creates and writes files and raises; a file expanded ahead gives it the same bytes,
// progress calls, error and source position that expanding it in turn would have given.
#pragma once
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "compress/archive/archive.h"
#include "compress/io/buffered_read_stream.h"
#include "compress/io/stream.h"
#include "compress/sys/threads.h"

namespace wendrix {

// One file's data in the archive, as a walk that reads every record would find it.
struct TAheadFile {
  int64_t DataAt = 0;
  TFileRecord Record;
};

// A stretch of a file expanded ahead: the progress percentages reported before its bytes, its
// bytes, and the source bytes read once they were written.
struct TExpandedPiece {
  std::vector<int32_t> Progress;
  std::vector<uint8_t> Bytes;
  int64_t SourceRead = 0;
};

// Memory per thread for files expanded ahead: their packed bytes and the pieces not yet written.
inline constexpr int64_t kExpandAheadBytesPerThread = 8 << 20;
// A piece is handed to the walk when it holds this many bytes. A file keeps at most a quarter
// of the memory in pieces waiting, so that a large file expands well ahead of the walk yet
// leaves room for the files after it.
inline constexpr size_t kExpandAheadPieceBytes = 128 << 10;
// Files queued ahead of the walk, per thread, as far as the memory allows.
inline constexpr size_t kExpandAheadFilesPerThread = 16;

class TExpandAhead {
 public:
  // stream is the archive the walk reads; reads made here leave its position alone.
  // Files are queued in order while the ones queued and not yet taken need no more than budget
  // bytes; a file that alone needs more is left to the walk.
  TExpandAhead(TBufferedReadStream& stream, std::vector<TAheadFile> files, std::string compressId, int32_t key, unsigned threads,
               int64_t budget);
  ~TExpandAhead();
  TExpandAhead(const TExpandAhead&) = delete;
  TExpandAhead& operator=(const TExpandAhead&) = delete;

  // Takes the file whose data starts at dataAt when it is expanded ahead under this very record:
  // hands each of its pieces to write in order (waiting for them), then gives the error that
  // ended it, if any; files before it are dropped. False: nothing was handed over, expand it in
  // turn. What write throws leaves here as it is.
  bool Take(int64_t dataAt, const TFileRecord& record, const std::function<void(const TExpandedPiece&)>& write,
            std::exception_ptr& error);

 private:
  struct TJob {
    std::vector<uint8_t> packed;
    int64_t cost = 0;  // bytes of the budget it holds while queued
    bool queued = false;
    bool done = false;  // every piece is handed over
    std::deque<TExpandedPiece> pieces;
    std::exception_ptr error;
  };
  class TPieceSink;
  struct TAbandoned {};  // the walk has passed the file by, or the walk is over

  void Stop();  // ends and joins the workers
  void Queue(size_t upTo);
  void Release(TJob& job);  // under the lock
  void Work();
  void Expand(size_t i, const std::vector<uint8_t>& packed);
  // Under the lock: hands a piece of file i over, waiting while the file has its fill waiting.
  void Publish(TLockHold& lock, size_t i, TExpandedPiece&& piece);
  std::vector<uint8_t> NewPieceBytes();  // under the lock

  TBufferedReadStream& stream_;
  const std::vector<TAheadFile> files_;
  const std::string compressId_;
  const int32_t key_;
  const size_t ahead_;
  const int64_t budget_;
  const size_t piecesPerFile_;  // pieces a file may keep waiting
  int64_t held_ = 0;  // bytes held by queued files not yet taken or dropped
  std::vector<TJob> jobs_;
  std::vector<std::vector<uint8_t>> spare_;  // piece buffers written out, for reuse
  size_t cursor_ = 0;   // first file the walk may still take
  size_t queued_ = 0;   // files up to here are queued or left to the walk
  size_t nextJob_ = 0;  // next queued file a worker looks at
  bool stopping_ = false;
  TLock mutex_;
  TSignal forWorkers_;  // a file queued, the walk moved on or stopping
  TSignal forRoom_;     // a piece written out, the walk moved on or stopping
  TSignal forWalk_;     // a piece handed over, a file done
  int waitingForRoom_ = 0;
  std::vector<std::unique_ptr<TWorkerThread>> workers_;
};

}  // namespace wendrix
