// The "LH5" encoder's match finder: every string start of the last 8,192 bytes lives in a
// digital search tree over the text, whose children are kept in hashed lists. It finds the
// longest match (up to 256 bytes) for each position, the most recent one among equals.
//
// Node numbers share one space: 0 is "none", 1..8,191 are internal nodes (on a free list),
// 8,192 + b is the root for first byte b, and 8,192..16,383 are also the leaves, a leaf being
// the text position of its string. Positions are never rewritten when the text slides; a stored
// position that is not below the current one is read as lying 8,192 bytes lower.
#pragma once
#include <cstdint>
#include <memory>

#include "compress/method/coding_state.h"
#include "compress/lh5/lh5_tables.h"

namespace wendrix {

// Source bytes already in memory, for a finder that runs apart from the byte I/O: stream bytes
// [Next, End) of a ring, End being the source's size once Final. EndOfSource stands for the
// byte I/O's flag: a read has failed.
struct TLH5MemoryFeed {
  const uint8_t* Ring = nullptr;
  int64_t Mask = 0;
  int64_t Next = 0;
  int64_t End = 0;
  bool EndOfSource = false;

  // Copies up to want bytes; fewer only at End.
  int Take(uint8_t* to, int want);
};

// The encoder cuts a match to what is left of the source after the finder moves; it matters
// only in the last kLH5MaxMatch positions, where the text past the end may seem to match.
inline void CutMatchToSource(LH5Tables& t) {
  if (t.Remaining < t.MatchLen) t.MatchLen = t.Remaining;
}

// What a finder's next matches depend on, copied at one position (see SameState).
struct TLH5FinderSnapshot {
  std::unique_ptr<TLH5Node[]> Nodes{new TLH5Node[kLH5NodeCount]};
  std::unique_ptr<uint8_t[]> Text{new uint8_t[kLH5TextSize]};
  int CurPos = 0;
  int MatchPos = 0;
  int MatchLen = 0;
  int Remaining = 0;
  bool EndOfSource = false;
};

class TLH5MatchFinder {
 public:
  TLH5MatchFinder(TCodingState& s, LH5Tables& t);
  // A finder that reads its source from memory instead of the byte I/O, with the same
  // outcome: the feed's Next is the stream position that Start takes first.
  TLH5MatchFinder(LH5Tables& t, TLH5MemoryFeed& feed);

  // Empties the tree and reads the first 8,192 source bytes; returns false for an empty
  // source. Otherwise CurPos is the first position, Remaining the bytes from it to the end,
  // and its string is in the tree with MatchPos and MatchLen set.
  bool Start();
  // Moves to the next position: slides the text and reads more source when due, drops the
  // string that falls out of the window and inserts the new one.
  void AdvancePosition();

  void Save(TLH5FinderSnapshot& to) const;
  // Whether this finder and the one saved are in the same state up to node numbers: the same
  // text, position, last match and read state, and trees alike in shape, with the same depth,
  // recent position and child count at each node and the same leaves. A finder's matches
  // depend on nothing else, so two such finders find the same matches from there on.
  bool SameState(const TLH5FinderSnapshot& other) const;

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

  TCodingState* const s_;      // the byte I/O, or
  TLH5MemoryFeed* const feed_;  // the source in memory
  LH5Tables& t_;
  uint8_t* const text_;
  TLH5Node* const nodes_;
  uint16_t* const heads_;
};

}  // namespace wendrix
