// Expands the LZM blocks of an archive on two cores while the walk writes their files: the walk
// expands every other block itself, as a single thread would, and a worker thread expands the
// blocks between into one buffer each, ahead of the walk. Never more than two blocks are in
// memory: the walk's and the worker's. The walk stays the one thread that reads the archive,
// writes files, reports progress and raises; it reads a worker's block from its buffer as the
// bytes come, and gets the error that stopped the worker where its bytes end, so a damaged block
// fails the same file as before.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "compress/archive/archive.h"
#include "compress/io/buffered_read_stream.h"
#include "compress/lzm/lzm.h"
#include "compress/sys/threads.h"

namespace wendrix {

// A block's data in the archive: where the record that carries it puts it.
struct TAheadBlock {
  int64_t DataAt = 0;
  int32_t CompressedSize = 0;
  int32_t Lock = 0;
  uint8_t Method = kMethodLzm;  // LZM or ZST
};

class TLzmBlockAhead {
 public:
  // blocks: the blocks the walk will open, in archive order. Reads made here leave the stream's
  // position alone.
  TLzmBlockAhead(TBufferedReadStream& stream, std::vector<TAheadBlock> blocks, int32_t key);
  // Abandons the expansion in progress at its next step.
  ~TLzmBlockAhead();
  TLzmBlockAhead(const TLzmBlockAhead&) = delete;
  TLzmBlockAhead& operator=(const TLzmBlockAhead&) = delete;

  // Called by the walk as it opens the block at dataAt with its reader, before the reader reads:
  // gives the reader the worker's expansion of that block when there is one (else the reader
  // expands it itself), drops the blocks before it and queues the worker's next block.
  void Open(int64_t dataAt, const TFileRecord& record, TLzmBlockReader& reader);

 private:
  struct TJob;

  void Queue(size_t i);  // on the walk's thread
  void Work();
  void Expand(TJob& job);
  size_t Await(TJob& job, int64_t from, const uint8_t*& bytes);
  static void Release(TJob& job);  // under the lock, once the worker is out of it

  TBufferedReadStream& stream_;
  const std::vector<TAheadBlock> blocks_;
  const int32_t key_;
  std::vector<std::unique_ptr<TJob>> jobs_;  // by block, once queued; changed under the lock
  size_t cursor_ = 0;                        // first block the walk may still open
  bool stopping_ = false;
  TLock mutex_;
  TSignal forWorker_;  // a block queued or stopping
  TSignal forWalk_;    // bytes expanded, a block done
  std::unique_ptr<TWorkerThread> worker_;
};

}  // namespace wendrix
