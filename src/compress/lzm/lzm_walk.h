// Follows the LZM blocks of an archive as a walk meets their records: opens a block at the
// record that carries its data and checks that each record stands where the layout puts it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "compress/archive/archive.h"
#include "compress/lzm/lzm.h"
#include "compress/lzm/lzm_block_ahead.h"
#include "compress/io/stream.h"

namespace wendrix {

class TLzmBlockWalk {
 public:
  // ahead (may be null) expands the blocks on a worker as the walk opens them.
  TLzmBlockWalk(TStream& stream, int32_t key, TLzmBlockAhead* ahead = nullptr)
      : stream_(stream), key_(key), ahead_(ahead) {}

  // Called for every record, with the stream at the record's data. Raises ECorruptArchive for
  // a record out of place (a block's file without its block, a block cut short by another
  // record), EInvalidKey for a locked block whose header the key does not open, and what the
  // block's header check raises.
  void Meet(const TFileRecord& r, int64_t dataAt);
  // The open block, for a record of method 5 after Meet; null when the block is locked and
  // there is no key (the file's own check then refuses it).
  TLzmBlockReader* Block() { return block_.get(); }
  // Passes over a file the walk does not expand.
  void Skip(const TFileRecord& r);

 private:
  TStream& stream_;
  int32_t key_;
  TLzmBlockAhead* ahead_;
  std::unique_ptr<TLzmBlockReader> block_;
  bool lockedWithoutKey_ = false;
};

}  // namespace wendrix
