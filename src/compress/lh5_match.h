// The "LH5" encoder's match finder: every string start of the last 8,192 bytes lives in a
// digital search tree over the text, whose children are kept in hashed lists. It finds the
// longest match (up to 256 bytes) for each position, the most recent one among equals.
//
// Node numbers share one space: 0 is "none", 1..8,191 are internal nodes (on a free list),
// 8,192 + b is the root for first byte b, and 8,192..16,383 are also the leaves, a leaf being
// the text position of its string. Positions are never rewritten when the text slides; a stored
// position that is not below the current one is read as lying 8,192 bytes lower.
#pragma once
#include "compress/coding_state.h"
#include "compress/lh5_tables.h"

namespace wendrix {

class TLH5MatchFinder {
 public:
  TLH5MatchFinder(TCodingState& s, LH5Tables& t);

  // Empties the tree and reads the first 8,192 source bytes; returns false for an empty
  // source. Otherwise CurPos is the first position, Remaining the bytes from it to the end,
  // and its string is in the tree with MatchPos and MatchLen set.
  bool Start();
  // Moves to the next position: slides the text and reads more source when due, drops the
  // string that falls out of the window and inserts the new one.
  void AdvancePosition();

 private:
  // Inserts the string at CurPos and sets MatchPos and MatchLen to its longest match.
  void InsertPosition();
  void InitMatchTree();
  unsigned FindChild(unsigned q, unsigned c);
  void LinkChild(unsigned q, unsigned c, unsigned r);
  void SplitNode(unsigned old);
  void DeletePosition();
  void Slide();

  // The Next field of a node, or the head of a child list.
  uint16_t& NextOf(unsigned p) { return p >= kLH5HashBase ? heads_[p - kLH5HashBase] : nodes_[p].Next; }

  TCodingState& s_;
  LH5Tables& t_;
  uint8_t* const text_;
  TLH5Node* const nodes_;
  uint16_t* const heads_;
};

}  // namespace wendrix
