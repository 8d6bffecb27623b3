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

#include "compress/lzh_tables.h"

namespace wendrix {

inline constexpr uint16_t kLzhNoNode = kLzhWindowSize;
inline constexpr int kLzhTreeCount = 4096;
// Parent value of a tree's top node: kLzhFirstRoot + the tree's number.
inline constexpr int kLzhFirstRoot = kLzhNoNode + 1;

struct LzhTreeNode {
  uint16_t Left;
  uint16_t Right;
  uint16_t Parent;    // kLzhNoNode: the position is in no tree
  uint8_t PrefixLen;  // bytes shared with the parent's string (1-60); 1 under a root
  uint8_t Unused;
};

struct LzhMatchTrees {
  LzhTreeNode Node[kLzhWindowSize + 1];  // the extra entry absorbs writes for missing children
  uint16_t Root[kLzhTreeCount];          // each root's only child
};

// Index of the first byte in [from, 60) at which the strings differ, or 60.
inline int LzhCommonPrefix(const uint8_t* a, const uint8_t* b, int from) {
  for (int i = from; i < kLzhMaxMatch; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (const uint64_t diff = x ^ y) {
      const int at = i + (std::endian::native == std::endian::little ? std::countr_zero(diff) : std::countl_zero(diff)) / 8;
      return at < kLzhMaxMatch ? at : kLzhMaxMatch;
    }
  }
  return kLzhMaxMatch;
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
    LzhTreeNode* const node = t_.Node;
    const uint8_t* const key = w_ + r;
    node[r].Left = node[r].Right = kLzhNoNode;
    matchLen_ = 0;
    const unsigned x = key[1] ^ key[2];
    const int tree = key[0] + 256 * ((x ^ (x >> 4)) & 15);
    int p = t_.Root[tree];
    if (p == kLzhNoNode) {
      t_.Root[tree] = static_cast<uint16_t>(r);
      node[r].Parent = static_cast<uint16_t>(kLzhFirstRoot + tree);
      node[r].PrefixLen = 1;
      return;
    }
    int i = 1;  // bytes known equal to the current node's string (all share the first)
    int cmp = 1;
    for (;;) {
      const int k = node[p].PrefixLen;
      if (i > k) {
        i = k;
        cmp = key[k] - w_[p + k];
      } else if (i == k) {
        i = LzhCommonPrefix(key, w_ + p, i);
        if (i < kLzhMaxMatch) cmp = key[i] - w_[p + i];
      }
      if (i >= kLzhMinMatch) {
        const int distance = ((r - p) & kLzhWindowMask) - 1;
        if (i > matchLen_) {
          matchPos_ = distance;
          matchLen_ = i;
          if (i >= kLzhMaxMatch) {
            Replace(p, r);
            return;
          }
        } else if (i == matchLen_ && distance < matchPos_) {
          matchPos_ = distance;
        }
      }
      uint16_t& link = cmp >= 0 ? node[p].Right : node[p].Left;
      if (link == kLzhNoNode) {
        link = static_cast<uint16_t>(r);
        node[r].Parent = static_cast<uint16_t>(p);
        node[r].PrefixLen = static_cast<uint8_t>(i);
        return;
      }
      p = link;
    }
  }

  // Takes position p out of its tree (nothing if it is in none).
  void Delete(int p) {
    LzhTreeNode* const node = t_.Node;
    if (node[p].Parent == kLzhNoNode) return;
    int q;
    if (node[p].Right == kLzhNoNode) {
      q = node[p].Left;
      if (q != kLzhNoNode) InheritPrefixLen(node[p].Parent, p, q);
    } else if (node[p].Left == kLzhNoNode) {
      q = node[p].Right;
      InheritPrefixLen(node[p].Parent, p, q);
    } else {
      // Two children: p's predecessor q takes its place.
      q = node[p].Left;
      if (node[q].Right != kLzhNoNode) {
        do q = node[q].Right;
        while (node[q].Right != kLzhNoNode);
        const int qParent = node[q].Parent;
        const int qLeft = node[q].Left;
        if (qLeft != kLzhNoNode) InheritPrefixLen(qParent, q, qLeft);
        SetPrefixLen(1, q, node[p].Left);
        node[qParent].Right = static_cast<uint16_t>(qLeft);
        node[qLeft].Parent = static_cast<uint16_t>(qParent);
        node[q].Left = node[p].Left;
        node[node[p].Left].Parent = static_cast<uint16_t>(q);
      }
      SetPrefixLen(1, node[p].Parent, q);
      SetPrefixLen(1, q, node[p].Right);
      node[q].Right = node[p].Right;
      node[node[p].Right].Parent = static_cast<uint16_t>(q);
    }
    node[q].Parent = node[p].Parent;
    LinkTo(node[p].Parent, p) = static_cast<uint16_t>(q);
    node[p].Parent = kLzhNoNode;
  }

  int MatchPos() const { return matchPos_; }
  int MatchLen() const { return matchLen_; }
  void LimitMatchLen(int len) {
    if (matchLen_ > len) matchLen_ = len;
  }

 private:
  // The link in parent that points to child.
  uint16_t& LinkTo(int parent, int child) {
    if (parent >= kLzhFirstRoot) return t_.Root[parent - kLzhFirstRoot];
    LzhTreeNode& n = t_.Node[parent];
    return n.Right == child ? n.Right : n.Left;
  }

  // r equals p in all 60 bytes: it takes p's place, and p's children keep their prefixes.
  void Replace(int p, int r) {
    LzhTreeNode* const node = t_.Node;
    node[r].PrefixLen = node[p].PrefixLen;
    node[r].Parent = node[p].Parent;
    node[r].Left = node[p].Left;
    node[r].Right = node[p].Right;
    node[node[p].Left].Parent = static_cast<uint16_t>(r);
    node[node[p].Right].Parent = static_cast<uint16_t>(r);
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
