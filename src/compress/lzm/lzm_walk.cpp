/*
 * Tracks the solid block a walk is inside: a record with compressed bytes opens a new block,
 * records with none are later files of the open block, and FilesLeft tells whether a block is
 * still open.
 */
#include "compress/lzm/lzm_walk.h"

#include "compress/exceptions.h"
#include "compress/method/run_method.h"

namespace wendrix {

void TLzmBlockWalk::Meet(const TFileRecord& r, int64_t dataAt) {
  const bool open = block_ && block_->FilesLeft() > 0;
  if (!IsSolidMethod(r.Method) || (open && r.Method != block_->Method())) {
    if (open) throw ECorruptArchive(kMsgCorruptArchive);
    return;
  }
  // Zero compressed bytes marks a later file of a block; without an open block this is accepted
  // only when the block was locked and no key was given.
  if (r.CompressedSize == 0) {
    if (!open && !lockedWithoutKey_) throw ECorruptArchive(kMsgCorruptArchive);
    return;
  }
  if (open) throw ECorruptArchive(kMsgCorruptArchive);
  block_.reset();
  // With no key a locked block is not opened, and Block() then returns null for its files.
  lockedWithoutKey_ = r.Lock > 0 && key_ == 0;
  if (lockedWithoutKey_) return;
  try {
    block_ = std::make_unique<TLzmBlockReader>(stream_, dataAt, r.CompressedSize, key_, r.Lock == kLockScrambled, r.Method);
  } catch (const Exception&) {
    // A wrong key turns the header into bytes no writer makes.
    if (r.Lock > 0) throw EInvalidKey(kMsgInvalidKey);
    throw;
  }
  if (ahead_) ahead_->Open(dataAt, r, *block_);
}

void TLzmBlockWalk::Skip(const TFileRecord& r) {
  if (IsSolidMethod(r.Method) && block_) block_->Skip(r.ExpandedSize);
}

}  // namespace wendrix
