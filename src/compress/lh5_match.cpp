/*
 * Keeps a search tree of every string start in the last 8,192 bytes and, while inserting each new
 * position, finds its longest earlier match. Start resets the tree and fills the text.
 * AdvancePosition then runs once per position: Slide when CurPos reaches kLH5SlidePos,
 * DeletePosition to drop the string leaving the window, and InsertPosition to add the current one
 * and set MatchPos and MatchLen. Children sit in doubly linked lists hashed by (node, byte), and
 * free internal nodes are chained through next_.
 */
#include "compress/lh5_match.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace wendrix {
namespace {

// A leaf number is its text position, so parent_[pos] == 0 means that position is not in the tree;
// DeletePosition relies on this.
constexpr unsigned kLeafBase = kLH5WindowSize;  // leaves are text positions 8,192..16,383
constexpr unsigned kRootBase = kLH5RootBase;
constexpr unsigned kFirstInternalNode = 1;
constexpr unsigned kLastInternalNode = kLH5WindowSize - 1;
constexpr unsigned kHashStride = 16;
// Set on a node whose stored position is stale: a fresher one still has to be carried up to it and
// its ancestors.
constexpr uint16_t kPercolate = 0x8000;  // NodePos still to be carried up to the ancestors
constexpr uint16_t kPosMask = 0x7FFF;
// The previous position matched this much or more: the next search starts from the tree node
// at that depth instead of the root.
constexpr int kResumeMinMatch = 4;

// Different (node, byte) pairs can share a head, which is why FindChild also checks the parent.
// Example: ChildHead(8257, 66) = 8257 + 1056 + 16384 = 25697.
inline unsigned ChildHead(unsigned q, unsigned c) { return q + kHashStride * c + kLH5HashBase; }

// Length of the common prefix of a and b, counted from `from` and at most `limit`.
inline int CommonLength(const uint8_t* a, const uint8_t* b, int from, int limit) {
  // Compares eight bytes at a time. The first differing byte is the lowest set bit of the XOR on
  // little-endian machines and the highest on others; a lowest bit of 17 gives byte 17 >> 3 = 2.
  int k = from;
  while (limit - k >= 8) {
    uint64_t x, y;
    std::memcpy(&x, a + k, 8);
    std::memcpy(&y, b + k, 8);
    if (uint64_t diff = x ^ y) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      return k + (__builtin_ctzll(diff) >> 3);
#else
      return k + (__builtin_clzll(diff) >> 3);
#endif
    }
    k += 8;
  }
  while (k < limit && a[k] == b[k]) ++k;
  return k;
}

}  // namespace

// The tables must already be allocated and must outlive the finder, because only their pointers
// are kept.
TLH5MatchFinder::TLH5MatchFinder(TCodingState& s, LH5Tables& t)
    : s_(s),
      t_(t),
      text_(t.Window.get()),
      level_(t.NodeLevel.get()),
      childCount_(t.ChildCount.get()),
      nodePos_(t.NodePos.get()),
      parent_(t.NodeParent.get()),
      prev_(t.NodePrev.get()),
      next_(t.NodeNext.get()) {}

// Roots start at level 1 with no children, every leaf is marked absent, and internal nodes
// 1..8,191 form the free list ending at 0.
void TLH5MatchFinder::InitMatchTree() {
  for (unsigned r = kRootBase; r < kRootBase + 256; ++r) {
    level_[r] = 1;
    nodePos_[r] = 0;
    childCount_[r] = 0;
  }
  std::memset(parent_ + kLeafBase, 0, kLH5WindowSize * sizeof(uint16_t));
  t_.FreeNode = kFirstInternalNode;
  for (unsigned i = kFirstInternalNode; i < kLastInternalNode; ++i) next_[i] = static_cast<uint16_t>(i + 1);
  next_[kLastInternalNode] = 0;
  std::memset(next_ + kLH5HashBase, 0, (kLH5MaxHead + 1 - kLH5HashBase) * sizeof(uint16_t));
}

bool TLH5MatchFinder::Start() {
  InitMatchTree();
  t_.CurPos = kLH5FirstPos;
  t_.Remaining = 0;
  // All 8,192 reads are made even past the end, as the byte I/O's counters expect; bytes past
  // the end are spaces.
  for (int j = kLH5FirstPos; j < kLH5TextSize;) {
    // Copies whatever the input buffer holds. ReadSourceByte is used only when the buffer is
    // empty, to refill it or to set EndOfSource.
    if (!s_.EndOfSource) {
      const int run = static_cast<int>(std::min<std::ptrdiff_t>(s_.InEnd - s_.InPos, kLH5TextSize - j));
      if (run > 0) {
        std::memcpy(text_ + j, s_.InPos, static_cast<size_t>(run));
        s_.InPos += run;
        j += run;
        t_.Remaining += run;
        continue;
      }
    }
    const uint8_t b = ReadSourceByte(s_);
    if (s_.EndOfSource) {
      // Bytes past the end are spaces and are not counted in Remaining.
      text_[j] = kLH5InitialWindowByte;
    } else {
      text_[j] = b;
      ++t_.Remaining;
    }
    ++j;
  }
  return t_.Remaining > 0;
}

unsigned TLH5MatchFinder::FindChild(unsigned q, unsigned c) {
  unsigned r = next_[ChildHead(q, c)];
  // The sentinel makes a list that ends at 0 return 0, meaning "no such child".
  parent_[0] = static_cast<uint16_t>(q);  // sentinel: ends the walk at 0
  while (parent_[r] != q) r = next_[r];
  return r;
}

// Pushes r at the front of its list. The first entry's prev is the head number; an empty list
// gives first = 0, so prev_[0] is written.
void TLH5MatchFinder::LinkChild(unsigned q, unsigned c, unsigned r) {
  const unsigned h = ChildHead(q, c);
  const unsigned first = next_[h];
  next_[h] = static_cast<uint16_t>(r);
  next_[r] = static_cast<uint16_t>(first);
  prev_[first] = static_cast<uint16_t>(r);
  prev_[r] = static_cast<uint16_t>(h);
  parent_[r] = static_cast<uint16_t>(q);
  ++childCount_[q];
}

// Used when the new string leaves the edge into old at depth MatchLen. A free node takes old's
// place among its siblings, gets level MatchLen and position CurPos, and adopts old and the new
// leaf by their bytes at that depth.
void TLH5MatchFinder::SplitNode(unsigned old) {
  const unsigned node = static_cast<unsigned>(t_.FreeNode);
  t_.FreeNode = next_[node];
  childCount_[node] = 0;
  unsigned u = prev_[old];
  prev_[node] = static_cast<uint16_t>(u);
  next_[u] = static_cast<uint16_t>(node);
  u = next_[old];
  next_[node] = static_cast<uint16_t>(u);
  prev_[u] = static_cast<uint16_t>(node);
  parent_[node] = parent_[old];
  level_[node] = static_cast<uint8_t>(t_.MatchLen);
  nodePos_[node] = static_cast<uint16_t>(t_.CurPos);
  LinkChild(node, text_[t_.MatchPos + t_.MatchLen], old);
  LinkChild(node, text_[t_.CurPos + t_.MatchLen], static_cast<unsigned>(t_.CurPos));
}

void TLH5MatchFinder::InsertPosition() {
  const int curPos = t_.CurPos;
  const uint8_t* const cur = text_ + curPos;
  int matchLen = t_.MatchLen;
  unsigned q, r;
  if (matchLen >= kResumeMinMatch) {
    // This string shares at least matchLen - 1 bytes with the one after the previous match:
    // start from that leaf's ancestor at this depth.
    --matchLen;
    // OR-ing in kLeafBase turns a lowered position back into a leaf number: MatchPos 8000 gives
    // 8001 | 8192 = 16193.
    r = static_cast<unsigned>((t_.MatchPos + 1) | kLeafBase);
    while ((q = parent_[r]) == 0) r = next_[r];  // follow leaves replaced by newer equal strings
    while (level_[q] >= matchLen) {
      r = q;
      q = parent_[q];
    }
    unsigned u = q;
    // Flagged ancestors get the current position directly. The first unflagged internal node is
    // only flagged, while roots (8,192 and up) are left alone.
    while (nodePos_[u] & kPercolate) {
      nodePos_[u] = static_cast<uint16_t>(curPos);
      u = parent_[u];
    }
    if (u < kLeafBase) nodePos_[u] = static_cast<uint16_t>(curPos | kPercolate);
  } else {
    // Without a resume the walk starts at the root of the first byte and follows the child for the
    // second byte.
    q = kRootBase + cur[0];
    const unsigned c = cur[1];
    r = FindChild(q, c);
    if (r == 0) {
      LinkChild(q, c, static_cast<unsigned>(curPos));
      t_.MatchLen = 1;
      return;
    }
    matchLen = 2;
  }

  for (;;) {
    int limit, matchPos;
    // A leaf's edge runs to the maximum match; an internal node's edge ends at its level, and its
    // position comes from nodePos_.
    if (r >= kLeafBase) {
      limit = kLH5MaxMatch;
      matchPos = static_cast<int>(r);
    } else {
      limit = level_[r];
      matchPos = nodePos_[r] & kPosMask;
    }
    // A stored position not below the current one lies 8,192 bytes lower.
    if (matchPos >= curPos) matchPos -= kLH5WindowSize;
    t_.MatchPos = matchPos;
    if (matchLen < limit) {
      const int common = CommonLength(cur, text_ + matchPos, matchLen, limit);
      // The strings part inside this edge, so a new node is made there.
      if (common < limit) {
        t_.MatchLen = common;
        SplitNode(r);
        return;
      }
      matchLen = limit;
    }
    if (matchLen == kLH5MaxMatch) break;
    // Lets later searches that pass this node see the most recent position.
    nodePos_[r] = static_cast<uint16_t>(curPos);
    q = r;
    r = FindChild(q, cur[matchLen]);
    if (r == 0) {
      t_.MatchLen = matchLen;
      LinkChild(q, cur[matchLen], static_cast<unsigned>(curPos));
      return;
    }
    ++matchLen;
  }

  // A full-length match: the new string replaces leaf r, which keeps a link to it.
  t_.MatchLen = matchLen;
  // At full length the new leaf takes r's place among its siblings. r keeps a link to the new
  // leaf, which is what the resume path follows.
  unsigned u = prev_[r];
  prev_[curPos] = static_cast<uint16_t>(u);
  next_[u] = static_cast<uint16_t>(curPos);
  u = next_[r];
  next_[curPos] = static_cast<uint16_t>(u);
  prev_[u] = static_cast<uint16_t>(curPos);
  parent_[curPos] = static_cast<uint16_t>(q);
  parent_[r] = 0;
  next_[r] = static_cast<uint16_t>(curPos);
}

void TLH5MatchFinder::DeletePosition() {
  const int curPos = t_.CurPos;
  // CurPos is the slot about to be reused; the leaf there holds the string 8,192 bytes older, if
  // it is present.
  if (parent_[curPos] == 0) return;
  prev_[next_[curPos]] = prev_[curPos];
  next_[prev_[curPos]] = next_[curPos];
  const unsigned r = parent_[curPos];
  parent_[curPos] = 0;
  --childCount_[r];
  // Leaves, and nodes that still have two or more children, stay.
  if (r >= kLeafBase || childCount_[r] > 1) return;

  // r is left with one child and goes; its recent position is carried up to the ancestors.
  int t = nodePos_[r] & kPosMask;
  if (t >= curPos) t -= kLH5WindowSize;
  int s = t;
  unsigned q = parent_[r];
  // Carries the newest position upward, kept in the 8,192..16,383 form.
  while (nodePos_[q] & kPercolate) {
    int u = nodePos_[q] & kPosMask;
    if (u >= curPos) u -= kLH5WindowSize;
    if (u > s) s = u;
    nodePos_[q] = static_cast<uint16_t>(s | kLeafBase);
    q = parent_[q];
  }
  if (q < kLeafBase) {
    int u = nodePos_[q];
    if (u >= curPos) u -= kLH5WindowSize;
    if (u > s) s = u;
    nodePos_[q] = static_cast<uint16_t>(s | kLeafBase | kPercolate);
  }
  // The one remaining child is found by the byte at depth level_[r] of r's string. That child is
  // then spliced into r's place, and r goes back on the free list.
  const unsigned child = FindChild(r, text_[t + level_[r]]);
  next_[prev_[child]] = next_[child];
  prev_[next_[child]] = prev_[child];
  unsigned u = prev_[r];
  next_[u] = static_cast<uint16_t>(child);
  prev_[child] = static_cast<uint16_t>(u);
  u = next_[r];
  prev_[u] = static_cast<uint16_t>(child);
  next_[child] = static_cast<uint16_t>(u);
  parent_[child] = parent_[r];
  parent_[r] = 0;
  next_[r] = static_cast<uint16_t>(t_.FreeNode);
  t_.FreeNode = static_cast<int>(r);
}

// Moves the last window and the look-ahead down by 8,192 bytes; stored positions keep their
// numbers.
void TLH5MatchFinder::Slide() {
  std::memmove(text_, text_ + kLH5WindowSize, kLH5TextSize - kLH5WindowSize);
  // Bytes past the end keep what the text held; the failed read's 0 is stored, not counted.
  int i = kLH5FirstPos;
  // Once the source has ended, only one more read is made; its result is stored but not counted.
  if (s_.EndOfSource) {
    text_[i] = ReadSourceByte(s_);
  } else {
    while (i < kLH5TextSize) {
      const int run = static_cast<int>(std::min<std::ptrdiff_t>(s_.InEnd - s_.InPos, kLH5TextSize - i));
      if (run > 0) {
        std::memcpy(text_ + i, s_.InPos, static_cast<size_t>(run));
        s_.InPos += run;
        i += run;
        continue;
      }
      text_[i] = ReadSourceByte(s_);
      if (s_.EndOfSource) break;
      ++i;
    }
  }
  t_.Remaining += i - kLH5FirstPos;
  t_.CurPos = kLH5WindowSize;
}

// Slide must come first, so that CurPos is back in the leaf range. Delete must precede Insert,
// because the same leaf number is reused for the new string.
void TLH5MatchFinder::AdvancePosition() {
  --t_.Remaining;
  if (++t_.CurPos == kLH5SlidePos) Slide();
  DeletePosition();
  InsertPosition();
}

}  // namespace wendrix
