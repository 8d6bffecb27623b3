/*
 * Builds and frees the LH5 tables that a coding state owns through State.LH5. The encoder gets a
 * window with slack, the match tree and the coding tables, and the decoder gets its char lookup
 * table.
 */
#include "compress/lh5/lh5_tables.h"

namespace wendrix {

void AllocLH5Tables(TCodingState& State, bool ForEncoder) {
  // Tables already attached are freed first, so a second call replaces them.
  FreeLH5Tables(State);
  auto t = std::make_unique<LH5Tables>();
  t->Window.reset(new uint8_t[ForEncoder ? kLH5WindowArraySize + kLH5WindowSlack : kLH5DecoderWindowSize]);
  t->TreeLeft.reset(new uint16_t[kLH5TreeNodes]);
  t->TreeRight.reset(new uint16_t[kLH5TreeNodes]);
  t->AuxTable.reset(new uint16_t[kLH5AuxTableSize]);
  t->CharLen.reset(new uint8_t[kLH5CharLenSize]);
  if (ForEncoder) {
    t->Nodes.reset(new TLH5Node[kLH5NodeCount]);
    t->ChildHeads.reset(new uint16_t[kLH5HeadCount]);
    t->SymBuf.reset(new uint8_t[kLH5SymBufSize]);
    t->CharFreq.reset(new uint16_t[kLH5FreqSize]);
    t->CharCode.reset(new uint16_t[kLH5CharLenSize]);
    t->AuxCode.reset(new uint16_t[kLH5AuxLenSize]);
    t->BitCount = 0;
  } else {
    t->CharTable.reset(new uint16_t[kLH5CharTableSize]);
  }
  t->BitBuf = 0;
  t->BlockLeft = 0;
  // State takes ownership only after every allocation succeeded; if one throws, the unique_ptr
  // frees the partial tables.
  State.LH5 = t.release();
}

void FreeLH5Tables(TCodingState& State) {
  delete State.LH5;
  // Reset to null so a later Free or Alloc does not delete the tables again.
  State.LH5 = nullptr;
}

}  // namespace wendrix
