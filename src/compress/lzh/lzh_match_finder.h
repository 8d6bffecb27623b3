// The "LZH" encoder's match finder: 4096 binary search trees over the window positions.
//
// The tree of a position is chosen by its string's first byte and a 4-bit hash of the next
// two, so one tree holds strings with one first byte; inside it the strings (60 bytes each,
// read straight into the window's mirror area) are ordered from their second byte on. Each node
// caches the length of the prefix it shares with its parent, so a search compares bytes only
// from the first one that the path has not settled.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "compress/lzh/lzh_tables.h"

namespace wendrix {

inline constexpr uint16_t kLzhNoNode = kLzhWindowSize;
inline constexpr int kLzhTreeCount = 4096;
// Parent value of a tree's top node: kLzhFirstRoot + the tree's number.
inline constexpr int kLzhFirstRoot = kLzhNoNode + 1;

struct LzhTreeNode {
  uint16_t Child[2];  // left (smaller strings), right (greater); kLzhNoNode: none
  uint16_t Parent;    // kLzhNoNode: the position is in no tree
  uint8_t PrefixLen;  // bytes shared with the parent's string (1-60); 1 under a root
  uint8_t Unused;
};
inline constexpr int kLzhLeft = 0;
inline constexpr int kLzhRight = 1;

struct LzhMatchTrees {
  LzhTreeNode Node[kLzhWindowSize + 1];  // the extra entry absorbs writes for missing children
  uint16_t Root[kLzhTreeCount];          // each root's only child
};

inline uint64_t LzhLoad64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Byte index (0-7) of the lowest-addressed byte that differs in a nonzero XOR of two loads.
inline int LzhFirstDifferingByte(uint64_t diff) {
  return (std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff)) / 8;
}

// The byte at index (0-7) of a load.
inline unsigned LzhByteOf(uint64_t word, int index) {
  const int shift = std::endian::native == std::endian::little ? 8 * index : 56 - 8 * index;
  return static_cast<unsigned>(word >> shift) & 0xFF;
}

// Index of the first byte in [from, 60) at which the strings differ, or 60.
inline int LzhCommonPrefix(const uint8_t* a, const uint8_t* b, int from) {
  for (int i = from; i < kLzhMaxMatch; i += 8) {
    if (const uint64_t diff = LzhLoad64(a + i) ^ LzhLoad64(b + i)) {
      const int at = i + LzhFirstDifferingByte(diff);
      return at < kLzhMaxMatch ? at : kLzhMaxMatch;
    }
  }
  return kLzhMaxMatch;
}

// Eight bytes as a number whose order is the bytes' order as a string.
inline uint64_t LzhLoadOrdered64(const uint8_t* p) {
  const uint64_t v = LzhLoad64(p);
  if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
  return v;
}

struct LzhOrder {
  int Shared;   // index of the first differing byte, 60 when the strings are equal
  int Greater;  // 1 when the key's byte there is the greater one
};

// Compares a key with a string from byte `from` on, where they may first differ, 16 bytes at
// a time in two independent halves. Reads up to 15 bytes past the 60 (the window has slack).
// With once set, it looks at the first 16 only; if those are equal and the strings go on,
// Greater is -1 and Shared is where to go on from.
inline LzhOrder LzhCompareFrom(const uint8_t* key, const uint8_t* s, int from, bool once = false) {
  for (;;) {
    const uint64_t a0 = LzhLoadOrdered64(key + from), b0 = LzhLoadOrdered64(s + from);
    const uint64_t a1 = LzhLoadOrdered64(key + from + 8), b1 = LzhLoadOrdered64(s + from + 8);
    const bool inFirst = a0 != b0;
    const int byte = inFirst ? std::countl_zero(a0 ^ b0) / 8 : 8 + std::countl_zero(a1 ^ b1) / 8;
    if (byte < 16 || from + 16 >= kLzhMaxMatch) [[likely]] {
      const int shared = from + byte;
      return {shared < kLzhMaxMatch ? shared : kLzhMaxMatch, inFirst ? a0 > b0 : a1 > b1};
    }
    if (once) return {from + 16, -1};
    from += 16;
  }
}

class LzhMatchFinder {
 public:
  LzhMatchFinder(LzhMatchTrees& trees, const uint8_t* window) : t_(trees), w_(window) {}

  void Clear() {
    for (auto& root : t_.Root) root = kLzhNoNode;
    for (int p = 0; p < kLzhWindowSize; ++p) t_.Node[p].Parent = kLzhNoNode;
  }

  // Adds position r and leaves its best match (length 0 or 3-60, nearest among equal lengths
  // on the search path) in MatchLen/MatchPos. A string equal in all 60 bytes takes the older
  // one's place.
  void Insert(int r) {
    Descent d;
    if (Begin(d, r))
      while (Step(d)) {
      }
    Finish(d);
  }

  // Insert(r1) then Insert(r2), for positions whose trees differ: the two descents touch
  // nothing in common, so they run side by side and their memory waits overlap. Leaves r2's
  // match.
  void InsertPair(int r1, int r2) {
    Descent a, b;
    DescendSideBySide(a, r1, b, r2);
    Finish(b);
  }

  // InsertPair that keeps both matches: r1's in first (length << 12 | offset), r2's in
  // MatchLen/MatchPos.
  void InsertPair(int r1, int r2, unsigned& first) {
    Descent a, b;
    DescendSideBySide(a, r1, b, r2);
    Finish(a);
    first = Packed();
    Finish(b);
  }

  // The last match as length << 12 | offset.
  unsigned Packed() const { return static_cast<unsigned>(matchLen_) << 12 | static_cast<unsigned>(matchPos_); }

  // The tree that position p's string belongs to (by its first three bytes).
  int TreeOf(int p) const {
    const uint8_t* s = w_ + p;
    const unsigned x = s[1] ^ s[2];
    return s[0] + 256 * ((x ^ (x >> 4)) & 15);
  }
  // Whether position p is in tree.
  bool InTree(int p, int tree) const { return t_.Node[p].Parent != kLzhNoNode && TreeOf(p) == tree; }

  // Takes position p out of its tree (nothing if it is in none). The prefix lengths of the
  // nodes that move follow mostly from the order of the strings: for x < y < z,
  // LCP(x, z) = min(LCP(x, y), LCP(y, z)).
  void Delete(int p) {
    LzhTreeNode* const node = t_.Node;
    const int parent = node[p].Parent;
    if (parent == kLzhNoNode) return;
    const int left = node[p].Child[kLzhLeft];
    const int right = node[p].Child[kLzhRight];
    int q;
    if (right == kLzhNoNode) {
      q = left;
      if (q != kLzhNoNode) InheritPrefixLen(parent, p, q);
    } else if (left == kLzhNoNode) {
      q = right;
      InheritPrefixLen(parent, p, q);
    } else {
      // Two children: p's predecessor q, the greatest node on its left, takes its place.
      int sharedWithP;  // LCP(q, p)
      q = left;
      if (node[q].Child[kLzhRight] == kLzhNoNode) {
        sharedWithP = node[q].PrefixLen;
      } else {
        int pathMin = kLzhMaxMatch;  // LCP(left, q): the least prefix on the way down
        do {
          q = node[q].Child[kLzhRight];
          if (node[q].PrefixLen < pathMin) pathMin = node[q].PrefixLen;
        } while (node[q].Child[kLzhRight] != kLzhNoNode);
        // left < q < p, so LCP(left, p) = min(pathMin, LCP(q, p)).
        const int leftWithP = node[left].PrefixLen;
        sharedWithP = pathMin > leftWithP ? leftWithP : LzhCommonPrefix(w_ + q, w_ + p, leftWithP);
        const int qParent = node[q].Parent;
        const int qLeft = node[q].Child[kLzhLeft];
        if (qLeft != kLzhNoNode) InheritPrefixLen(qParent, q, qLeft);
        node[qParent].Child[kLzhRight] = static_cast<uint16_t>(qLeft);
        node[qLeft].Parent = static_cast<uint16_t>(qParent);
        node[q].Child[kLzhLeft] = static_cast<uint16_t>(left);
        node[left].Parent = static_cast<uint16_t>(q);
        node[left].PrefixLen = static_cast<uint8_t>(pathMin);
      }
      // q < p < right.
      const int pWithRight = node[right].PrefixLen;
      node[right].PrefixLen = static_cast<uint8_t>(sharedWithP < pWithRight ? sharedWithP : pWithRight);
      node[q].Child[kLzhRight] = static_cast<uint16_t>(right);
      node[right].Parent = static_cast<uint16_t>(q);
      // Under p's parent g: p < g gives q < p < g; g < p gives g < q < p, where LCP(g, p)
      // = min(LCP(g, q), LCP(q, p)) settles it unless the two are equal.
      const int pWithParent = node[p].PrefixLen;
      if (parent >= kLzhFirstRoot) {
        node[q].PrefixLen = 1;
      } else if (node[parent].Child[kLzhLeft] == p || sharedWithP > pWithParent) {
        node[q].PrefixLen = static_cast<uint8_t>(sharedWithP < pWithParent ? sharedWithP : pWithParent);
      } else {
        node[q].PrefixLen = static_cast<uint8_t>(LzhCommonPrefix(w_ + q, w_ + parent, pWithParent));
      }
    }
    node[q].Parent = static_cast<uint16_t>(parent);
    LinkTo(parent, p) = static_cast<uint16_t>(q);
    node[p].Parent = kLzhNoNode;
  }

  int MatchPos() const { return matchPos_; }
  int MatchLen() const { return matchLen_; }
  void LimitMatchLen(int len) {
    if (matchLen_ > len) matchLen_ = len;
  }

 private:
  // The best match as one number: length above, nearness below, so one maximum ranks
  // longer first and, among equal lengths, nearer. It starts just below any real match.
  static constexpr unsigned kNoMatch = (kLzhMinMatch << 12) - 1;

  // One insertion on its way down its tree.
  struct Descent {
    int r = 0;
    const uint8_t* key = nullptr;
    int p = 0;             // the node to visit next
    int i = 1;             // bytes the key shares with the last node (all share the first)
    int greater = 1;       // the key is greater than the last node
    unsigned best = kNoMatch;
  };

  // Starts inserting r; false when that is already done (its tree was empty).
  [[gnu::always_inline]] bool Begin(Descent& d, int r) {
    LzhTreeNode* const node = t_.Node;
    d.r = r;
    d.key = w_ + r;
    node[r].Child[kLzhLeft] = node[r].Child[kLzhRight] = kLzhNoNode;
    const int tree = TreeOf(r);
    d.p = t_.Root[tree];
    if (d.p != kLzhNoNode) return true;
    t_.Root[tree] = static_cast<uint16_t>(r);
    node[r].Parent = static_cast<uint16_t>(kLzhFirstRoot + tree);
    node[r].PrefixLen = 1;
    return false;
  }

  // Visits one node; false once r is attached or has replaced an equal string.
  [[gnu::always_inline]] bool Step(Descent& d) {
    LzhTreeNode* const node = t_.Node;
    const int p = d.p;
    LzhTreeNode& n = node[p];
    const int k = n.PrefixLen;
    const int left = n.Child[kLzhLeft], right = n.Child[kLzhRight];
    // p shares k bytes with its parent, the last node. If i < k, the key still differs from p
    // where it differed from the parent, and the same way. Otherwise it first differs at k
    // (i > k) or somewhere from k on (i == k): one compare from k, which does not wait for
    // i, settles both.
    LzhOrder order = LzhCompareFrom(d.key, w_ + p, k, /*once=*/true);
    const bool settled = d.i < k;
    if (order.Greater < 0 && !settled) [[unlikely]] order = LzhCompareFrom(d.key, w_ + p, order.Shared);
    // Selects by mask: which way it goes is data, not something to predict.
    const int keep = -static_cast<int>(settled);
    const int i = (d.i & keep) | (order.Shared & ~keep);
    const int greater = (d.greater & keep) | (order.Greater & ~keep);
    const unsigned candidate = static_cast<unsigned>(i) << 12 | ((p - d.r) & kLzhWindowMask);
    d.best = candidate > d.best ? candidate : d.best;
    d.i = i;
    d.greater = greater;
    if (i >= kLzhMaxMatch) [[unlikely]] {
      Replace(p, d.r);
      return false;
    }
    const int next = greater ? right : left;
    if (next == kLzhNoNode) {
      n.Child[greater] = static_cast<uint16_t>(d.r);
      node[d.r].Parent = static_cast<uint16_t>(p);
      node[d.r].PrefixLen = static_cast<uint8_t>(i);
      return false;
    }
    d.p = next;
    return true;
  }

  // Inserts r1 and r2, whose trees differ, stepping both descents in turn.
  void DescendSideBySide(Descent& a, int r1, Descent& b, int r2) {
    bool goA = Begin(a, r1), goB = Begin(b, r2);
    while (goA && goB) {
      goA = Step(a);
      goB = Step(b);
    }
    while (goA) goA = Step(a);
    while (goB) goB = Step(b);
  }

  void Finish(const Descent& d) {
    matchLen_ = d.best > kNoMatch ? static_cast<int>(d.best >> 12) : 0;
    matchPos_ = static_cast<int>(kLzhWindowSize - 1 - (d.best & kLzhWindowMask));
  }

  // The link in parent that points to child.
  uint16_t& LinkTo(int parent, int child) {
    if (parent >= kLzhFirstRoot) return t_.Root[parent - kLzhFirstRoot];
    LzhTreeNode& n = t_.Node[parent];
    return n.Child[n.Child[kLzhRight] == child ? kLzhRight : kLzhLeft];
  }

  // r equals p in all 60 bytes: it takes p's place, and p's children keep their prefixes.
  void Replace(int p, int r) {
    LzhTreeNode* const node = t_.Node;
    node[r].PrefixLen = node[p].PrefixLen;
    node[r].Parent = node[p].Parent;
    node[r].Child[kLzhLeft] = node[p].Child[kLzhLeft];
    node[r].Child[kLzhRight] = node[p].Child[kLzhRight];
    node[node[p].Child[kLzhLeft]].Parent = static_cast<uint16_t>(r);
    node[node[p].Child[kLzhRight]].Parent = static_cast<uint16_t>(r);
    LinkTo(node[p].Parent, p) = static_cast<uint16_t>(r);
    node[p].Parent = kLzhNoNode;
  }

  void SetPrefixLen(int start, int parent, int child) {
    t_.Node[child].PrefixLen =
        static_cast<uint8_t>(parent >= kLzhNoNode ? 1 : LzhCommonPrefix(w_ + child, w_ + parent, start));
  }

  // y's parent x leaves the tree and y moves up under a, x's parent. What y shared with x
  // and x with a often settles what y shares with a.
  void InheritPrefixLen(int a, int x, int y) {
    const int px = t_.Node[x].PrefixLen;
    const int py = t_.Node[y].PrefixLen;
    if (px == py) SetPrefixLen(px, a, y);
    else if (px < py) t_.Node[y].PrefixLen = static_cast<uint8_t>(px);
  }

  LzhMatchTrees& t_;
  const uint8_t* w_;
  int matchPos_ = 0;
  int matchLen_ = 0;
};

}  // namespace wendrix
