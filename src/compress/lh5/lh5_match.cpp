#include "compress/lh5/lh5_match.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace wendrix {
namespace {

constexpr unsigned kLeafBase = kLH5WindowSize;  // leaves are text positions 8,192..16,383
constexpr unsigned kRootBase = kLH5RootBase;
constexpr unsigned kFirstInternalNode = 1;
constexpr unsigned kLastInternalNode = kLH5WindowSize - 1;
constexpr uint16_t kPercolate = 0x8000;  // NodePos still to be carried up to the ancestors
constexpr uint16_t kPosMask = 0x7FFF;
// The previous position matched this much or more: the next search starts from the tree node
// at that depth instead of the root.
constexpr int kResumeMinMatch = 4;

// The list of node q's child whose next byte is c. Children of one node never share a list, so
// a search finds the one child wherever the lists put other nodes' children.
inline unsigned ChildHead(unsigned q, unsigned c) {
  return kLH5HashBase + (((q << 8 | c) * 0x9E3779B1u) >> (32 - kLH5HeadBits));
}

// Length of the common prefix of a and b, counted from `from` and at most `limit`.
inline int CommonLength(const uint8_t* a, const uint8_t* b, int from, int limit) {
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

TLH5MatchFinder::TLH5MatchFinder(TCodingState& s, LH5Tables& t)
    : s_(&s), feed_(nullptr), t_(t), text_(t.Window.get()), nodes_(t.Nodes.get()), heads_(t.ChildHeads.get()) {}

TLH5MatchFinder::TLH5MatchFinder(LH5Tables& t, TLH5MemoryFeed& feed)
    : s_(nullptr), feed_(&feed), t_(t), text_(t.Window.get()), nodes_(t.Nodes.get()), heads_(t.ChildHeads.get()) {}

int TLH5MemoryFeed::Take(uint8_t* to, int want) {
  const int n = static_cast<int>(std::min<int64_t>(want, End - Next));
  for (int done = 0; done < n;) {
    const int64_t at = (Next + done) & Mask;
    const int run = static_cast<int>(std::min<int64_t>(n - done, Mask + 1 - at));
    std::memcpy(to + done, Ring + at, static_cast<size_t>(run));
    done += run;
  }
  Next += n;
  return n;
}

void TLH5MatchFinder::InitMatchTree() {
  for (unsigned r = kRootBase; r < kRootBase + 256; ++r) {
    nodes_[r].Level = 1;
    nodes_[r].Pos = 0;
    nodes_[r].ChildCount = 0;
    nodes_[r].ChildXor = 0;
  }
  for (unsigned i = kLeafBase; i < kLeafBase + kLH5WindowSize; ++i) nodes_[i].Parent = 0;
  t_.FreeNode = kFirstInternalNode;
  for (unsigned i = kFirstInternalNode; i < kLastInternalNode; ++i) nodes_[i].Next = static_cast<uint16_t>(i + 1);
  nodes_[kLastInternalNode].Next = 0;
  std::memset(heads_, 0, kLH5HeadCount * sizeof(uint16_t));
}

bool TLH5MatchFinder::Start() {
  InitMatchTree();
  t_.CurPos = kLH5FirstPos;
  t_.Remaining = 0;
  if (feed_) {
    // As below: bytes past the end are spaces, and the source has ended only if it fell short.
    const int want = kLH5TextSize - kLH5FirstPos;
    t_.Remaining = feed_->Take(text_ + kLH5FirstPos, want);
    if (t_.Remaining < want) {
      std::memset(text_ + kLH5FirstPos + t_.Remaining, kLH5InitialWindowByte, static_cast<size_t>(want - t_.Remaining));
      feed_->EndOfSource = true;
    }
  }
  // All 8,192 reads are made even past the end, as the byte I/O's counters expect; bytes past
  // the end are spaces.
  for (int j = feed_ ? kLH5TextSize : kLH5FirstPos; j < kLH5TextSize;) {
    if (!s_->EndOfSource) {
      const int run = static_cast<int>(std::min<std::ptrdiff_t>(s_->InEnd - s_->InPos, kLH5TextSize - j));
      if (run > 0) {
        std::memcpy(text_ + j, s_->InPos, static_cast<size_t>(run));
        s_->InPos += run;
        j += run;
        t_.Remaining += run;
        continue;
      }
    }
    const uint8_t b = ReadSourceByte(*s_);
    if (s_->EndOfSource) {
      text_[j] = kLH5InitialWindowByte;
    } else {
      text_[j] = b;
      ++t_.Remaining;
    }
    ++j;
  }
  if (t_.Remaining == 0) return false;
  t_.MatchPos = 0;
  t_.MatchLen = 0;
  InsertPosition();
  return true;
}

unsigned TLH5MatchFinder::FindChild(unsigned q, unsigned c) {
  unsigned r = heads_[ChildHead(q, c) - kLH5HashBase];
  nodes_[0].Parent = static_cast<uint16_t>(q);  // sentinel: ends the walk at 0
  while (nodes_[r].Parent != q) r = nodes_[r].Next;
  return r;
}

void TLH5MatchFinder::LinkChild(unsigned q, unsigned c, unsigned r) {
  const unsigned h = ChildHead(q, c);
  uint16_t& head = heads_[h - kLH5HashBase];
  const unsigned first = head;
  head = static_cast<uint16_t>(r);
  TLH5Node& n = nodes_[r];
  n.Next = static_cast<uint16_t>(first);
  n.Prev = static_cast<uint16_t>(h);
  n.Parent = static_cast<uint16_t>(q);
  nodes_[first].Prev = static_cast<uint16_t>(r);
  ++nodes_[q].ChildCount;
  nodes_[q].ChildXor ^= static_cast<uint16_t>(r);
}

void TLH5MatchFinder::SplitNode(unsigned old) {
  const unsigned node = static_cast<unsigned>(t_.FreeNode);
  const unsigned curPos = static_cast<unsigned>(t_.CurPos);
  const int matchLen = t_.MatchLen;
  TLH5Node& n = nodes_[node];
  TLH5Node& o = nodes_[old];
  t_.FreeNode = n.Next;
  // The new node takes old's place in its list, then gets old and the new string as children.
  n.Prev = o.Prev;
  NextOf(o.Prev) = static_cast<uint16_t>(node);
  n.Next = o.Next;
  nodes_[o.Next].Prev = static_cast<uint16_t>(node);
  n.Parent = o.Parent;
  n.Level = static_cast<uint16_t>(matchLen);
  n.Pos = static_cast<uint16_t>(curPos);
  n.ChildCount = 0;
  n.ChildXor = 0;
  nodes_[o.Parent].ChildXor ^= static_cast<uint16_t>(old ^ node);
  LinkChild(node, text_[t_.MatchPos + matchLen], old);
  LinkChild(node, text_[curPos + static_cast<unsigned>(matchLen)], curPos);
}

inline void TLH5MatchFinder::InsertPosition() {
  const int curPos = t_.CurPos;
  const uint8_t* const cur = text_ + curPos;
  int matchLen = t_.MatchLen;
  unsigned q, r;
  if (matchLen >= kResumeMinMatch) {
    // This string shares at least matchLen - 1 bytes with the one after the previous match:
    // start from that leaf's ancestor at this depth.
    --matchLen;
    r = static_cast<unsigned>((t_.MatchPos + 1) | kLeafBase);
    while ((q = nodes_[r].Parent) == 0) r = nodes_[r].Next;  // follow leaves replaced by newer equal strings
    while (nodes_[q].Level >= matchLen) {
      r = q;
      q = nodes_[q].Parent;
    }
    unsigned u = q;
    while (nodes_[u].Pos & kPercolate) {
      nodes_[u].Pos = static_cast<uint16_t>(curPos);
      u = nodes_[u].Parent;
    }
    if (u < kLeafBase) nodes_[u].Pos = static_cast<uint16_t>(curPos | kPercolate);
  } else {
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
    if (r >= kLeafBase) {
      limit = kLH5MaxMatch;
      matchPos = static_cast<int>(r);
    } else {
      limit = nodes_[r].Level;
      matchPos = nodes_[r].Pos & kPosMask;
    }
    if (matchPos >= curPos) matchPos -= kLH5WindowSize;
    t_.MatchPos = matchPos;
    if (matchLen < limit) {
      const int common = CommonLength(cur, text_ + matchPos, matchLen, limit);
      if (common < limit) {
        t_.MatchLen = common;
        SplitNode(r);
        return;
      }
      matchLen = limit;
    }
    if (matchLen == kLH5MaxMatch) break;
    nodes_[r].Pos = static_cast<uint16_t>(curPos);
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
  TLH5Node& n = nodes_[curPos];
  TLH5Node& old = nodes_[r];
  n.Prev = old.Prev;
  NextOf(old.Prev) = static_cast<uint16_t>(curPos);
  n.Next = old.Next;
  nodes_[old.Next].Prev = static_cast<uint16_t>(curPos);
  n.Parent = static_cast<uint16_t>(q);
  nodes_[q].ChildXor ^= static_cast<uint16_t>(r ^ static_cast<unsigned>(curPos));
  old.Parent = 0;
  old.Next = static_cast<uint16_t>(curPos);
}

inline void TLH5MatchFinder::DeletePosition() {
  const int curPos = t_.CurPos;
  TLH5Node& leaf = nodes_[curPos];
  if (leaf.Parent == 0) return;
  nodes_[leaf.Next].Prev = leaf.Prev;
  NextOf(leaf.Prev) = leaf.Next;
  const unsigned r = leaf.Parent;
  leaf.Parent = 0;
  TLH5Node& gone = nodes_[r];
  --gone.ChildCount;
  gone.ChildXor ^= static_cast<uint16_t>(curPos);
  if (r >= kLeafBase || gone.ChildCount > 1) return;

  // r is left with one child and goes; its recent position is carried up to the ancestors.
  int t = gone.Pos & kPosMask;
  if (t >= curPos) t -= kLH5WindowSize;
  int s = t;
  unsigned q = gone.Parent;
  while (nodes_[q].Pos & kPercolate) {
    int u = nodes_[q].Pos & kPosMask;
    if (u >= curPos) u -= kLH5WindowSize;
    if (u > s) s = u;
    nodes_[q].Pos = static_cast<uint16_t>(s | kLeafBase);
    q = nodes_[q].Parent;
  }
  if (q < kLeafBase) {
    int u = nodes_[q].Pos;
    if (u >= curPos) u -= kLH5WindowSize;
    if (u > s) s = u;
    nodes_[q].Pos = static_cast<uint16_t>(s | kLeafBase | kPercolate);
  }
  const unsigned child = gone.ChildXor;  // the one child left
  nodes_[gone.Parent].ChildXor ^= static_cast<uint16_t>(r ^ child);
  TLH5Node& c = nodes_[child];
  NextOf(c.Prev) = c.Next;
  nodes_[c.Next].Prev = c.Prev;
  // The child takes r's place in r's list.
  NextOf(gone.Prev) = static_cast<uint16_t>(child);
  c.Prev = gone.Prev;
  nodes_[gone.Next].Prev = static_cast<uint16_t>(child);
  c.Next = gone.Next;
  c.Parent = gone.Parent;
  gone.Parent = 0;
  gone.Next = static_cast<uint16_t>(t_.FreeNode);
  t_.FreeNode = static_cast<int>(r);
}

void TLH5MatchFinder::Slide() {
  std::memmove(text_, text_ + kLH5WindowSize, kLH5TextSize - kLH5WindowSize);
  // Bytes past the end keep what the text held; the failed read's 0 is stored, not counted.
  int i = kLH5FirstPos;
  if (feed_) {
    // As below: the failed read's 0 is stored where the source ended.
    if (feed_->EndOfSource) {
      text_[i] = 0;
    } else {
      const int want = kLH5TextSize - i;
      const int got = feed_->Take(text_ + i, want);
      i += got;
      if (got < want) {
        text_[i] = 0;
        feed_->EndOfSource = true;
      }
    }
  } else if (s_->EndOfSource) {
    text_[i] = ReadSourceByte(*s_);
  } else {
    while (i < kLH5TextSize) {
      const int run = static_cast<int>(std::min<std::ptrdiff_t>(s_->InEnd - s_->InPos, kLH5TextSize - i));
      if (run > 0) {
        std::memcpy(text_ + i, s_->InPos, static_cast<size_t>(run));
        s_->InPos += run;
        i += run;
        continue;
      }
      text_[i] = ReadSourceByte(*s_);
      if (s_->EndOfSource) break;
      ++i;
    }
  }
  t_.Remaining += i - kLH5FirstPos;
  t_.CurPos = kLH5WindowSize;
}

void TLH5MatchFinder::Save(TLH5FinderSnapshot& to) const {
  std::memcpy(to.Nodes.get(), nodes_, kLH5NodeCount * sizeof(TLH5Node));
  std::memcpy(to.Text.get(), text_, kLH5TextSize);
  to.CurPos = t_.CurPos;
  to.MatchPos = t_.MatchPos;
  to.MatchLen = t_.MatchLen;
  to.Remaining = t_.Remaining;
  to.EndOfSource = feed_ ? feed_->EndOfSource : s_->EndOfSource;
}

bool TLH5MatchFinder::SameState(const TLH5FinderSnapshot& other) const {
  const bool endOfSource = feed_ ? feed_->EndOfSource : s_->EndOfSource;
  if (t_.CurPos != other.CurPos || t_.MatchPos != other.MatchPos || t_.MatchLen != other.MatchLen ||
      t_.Remaining != other.Remaining || endOfSource != other.EndOfSource ||
      std::memcmp(text_, other.Text.get(), kLH5TextSize) != 0)
    return false;
  const TLH5Node* const b = other.Nodes.get();
  for (unsigned r = kRootBase; r < kRootBase + 256; ++r) {
    if (nodes_[r].Pos != b[r].Pos || nodes_[r].ChildCount != b[r].ChildCount) return false;
  }
  // Internal nodes are matched up from the leaves: each one met is paired with the node in
  // the same place of the other tree, and must agree with it and stay paired with it only.
  std::unique_ptr<uint16_t[]> mine(new uint16_t[kLastInternalNode + 1]());
  std::unique_ptr<uint16_t[]> theirs(new uint16_t[kLastInternalNode + 1]());
  for (unsigned leaf = kLeafBase; leaf < kLeafBase + kLH5WindowSize; ++leaf) {
    unsigned x = nodes_[leaf].Parent;
    unsigned y = b[leaf].Parent;
    if (x == 0 || y == 0) {
      // Out of the tree, replaced by the newer string that Next names.
      if (x != y || nodes_[leaf].Next != b[leaf].Next) return false;
      continue;
    }
    for (;;) {
      if (x >= kRootBase || y >= kRootBase) {
        if (x != y) return false;  // different roots, or a root against an internal node
        break;
      }
      if (mine[x] != 0 || theirs[y] != 0) {
        if (mine[x] != y || theirs[y] != x) return false;
        break;  // the rest of the way up is checked
      }
      mine[x] = static_cast<uint16_t>(y);
      theirs[y] = static_cast<uint16_t>(x);
      if (nodes_[x].Level != b[y].Level || nodes_[x].Pos != b[y].Pos || nodes_[x].ChildCount != b[y].ChildCount)
        return false;
      x = nodes_[x].Parent;
      y = b[y].Parent;
    }
  }
  return true;
}

void TLH5MatchFinder::AdvancePosition() {
  --t_.Remaining;
  if (++t_.CurPos == kLH5SlidePos) Slide();
  DeletePosition();
  InsertPosition();
}

}  // namespace wendrix
