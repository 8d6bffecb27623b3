// The encoder's streams must stay exactly those of the plain algorithm: every position goes
// into a binary tree chosen by its first three bytes, the longest match on the search path
// wins (the nearest among equals), deletion puts the predecessor in place. The plain version
// here compares strings byte by byte from the second byte and keeps no cached prefix lengths,
// so any shortcut in the real match finder that changed a choice shows up as a differing byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "compress/lzh/lzh_tables.h"
#include "compress/method/run_method.h"
#include "support/coding.h"

namespace wendrix::test {
namespace {

// kNil marks an empty link. Node indices run from 0 up to kNil − 1, and the tree roots occupy
// right_ from kNil + 1 on.
constexpr int kNil = kLzhWindowSize;

class PlainEncoder {
 public:
  Bytes Encode(const Bytes& source) {
    LzhStartModel(model_);
    std::fill(right_, right_ + 8194, kNil);
    std::fill(parent_, parent_ + 4098, kNil);
    std::memset(w_, kLzhWindowFill, kLzhStartPos);
    std::memset(w_ + kLzhStartPos, kLzhUnwrittenFill, sizeof w_ - kLzhStartPos);
    size_t next = 0;
    int len = 0;
    while (len < kLzhMaxMatch && next < source.size()) w_[kLzhStartPos + len++] = source[next++];
    if (len == 0) return out_;
    // The positions before the start, all fill bytes, enter the trees so early data can match into
    // the initial window. kLzhStartPos goes in last, so its match is the first one coded.
    for (int i = 1; i <= kLzhMaxMatch; ++i) Insert(kLzhStartPos - i);
    Insert(kLzhStartPos);
    int s = 0, r = kLzhStartPos;
    do {
      // Near the end of the source, a match is cut to the bytes still uncoded.
      if (matchLen_ > len) matchLen_ = len;
      int last = matchLen_;
      // Matches of 2 bytes or fewer are coded as a literal and advance one byte.
      if (last <= 2) {
        last = 1;
        WriteSymbol(w_[r]);
      } else {
        // The length goes out as symbol length + 253. The offset follows as the table code for its
        // upper bits, then 6 low bits, each left-aligned in 16 bits as WriteBits expects.
        WriteSymbol(last + 253);
        const int u = matchPos_ >> 6;
        WriteBits(kLzhOffsetCodes[u].Length, kLzhOffsetCodes[u].Code << 8);
        WriteBits(6, (matchPos_ & 0x3F) << 10);
      }
      int i = 0;
      // Each coded byte drops the oldest position, reads a new byte into its slot, mirrors the
      // first kLzhMaxMatch − 1 bytes past the end, and inserts the new current position.
      for (; i < last && next < source.size(); ++i) {
        Delete(s);
        w_[s] = source[next++];
        if (s < kLzhMaxMatch - 1) w_[s + kLzhWindowSize] = w_[s];
        s = (s + 1) & kLzhWindowMask;
        r = (r + 1) & kLzhWindowMask;
        Insert(r);
      }
      // Once the source runs out, positions still advance but nothing is read; when len reaches 0,
      // no position is inserted.
      for (; i < last; ++i) {
        Delete(s);
        s = (s + 1) & kLzhWindowMask;
        r = (r + 1) & kLzhWindowMask;
        if (--len != 0) Insert(r);
      }
    } while (len > 0);
    // Flushes the bits of a partial last byte, padded with zeros.
    if (outCount_ > 0) out_.push_back(static_cast<uint8_t>(outBits_ >> 8));
    return out_;
  }

 private:
  // The first byte picks the tree, so it always equals the new key's first byte and comparison
  // starts at byte 1. With cmp at 1, the walk begins at the root's right_ link. matchLen_ is
  // reset, so each insert reports its own match.
  void Insert(int r) {
    left_[r] = right_[r] = kNil;
    const uint8_t* key = w_ + r;
    const unsigned x = key[1] ^ key[2];
    int p = kLzhWindowSize + 1 + key[0] + 256 * ((x ^ (x >> 4)) & 15);
    int cmp = 1;
    matchLen_ = 0;
    for (;;) {
      int16_t& link = cmp >= 0 ? right_[p] : left_[p];
      if (link == kNil) {
        link = static_cast<int16_t>(r);
        parent_[r] = static_cast<int16_t>(p);
        return;
      }
      p = link;
      int i = 1;
      while (i < kLzhMaxMatch && key[i] == w_[p + i]) ++i;
      cmp = i < kLzhMaxMatch ? key[i] - w_[p + i] : 0;
      // Prefixes of 2 bytes or fewer are never match candidates.
      if (i <= 2) continue;
      const int d = ((r - p) & kLzhWindowMask) - 1;
      if (i > matchLen_) {
        matchPos_ = d;
        matchLen_ = i;
        // A full-length match stops the search, and r replaces p, so the older equal string leaves
        // the tree.
        if (i >= kLzhMaxMatch) break;
      } else if (i == matchLen_ && d < matchPos_) {
        matchPos_ = d;
      }
    }
    // r equals p: it takes p's place.
    parent_[r] = parent_[p];
    left_[r] = left_[p];
    right_[r] = right_[p];
    parent_[left_[p]] = static_cast<int16_t>(r);
    parent_[right_[p]] = static_cast<int16_t>(r);
    Relink(p, r);
    // kNil in parent_ marks p as out of every tree, which makes a later Delete of p do nothing.
    parent_[p] = kNil;
  }

  // A node with two children is replaced by its predecessor, the rightmost node of its left
  // subtree.
  void Delete(int p) {
    if (parent_[p] == kNil) return;
    int q;
    if (right_[p] == kNil) {
      q = left_[p];
    } else if (left_[p] == kNil) {
      q = right_[p];
    } else {
      q = left_[p];
      // When the left child has no right child, it is itself the predecessor and keeps its own
      // left subtree.
      if (right_[q] != kNil) {
        while (right_[q] != kNil) q = right_[q];
        right_[parent_[q]] = left_[q];
        parent_[left_[q]] = parent_[q];
        left_[q] = left_[p];
        parent_[left_[p]] = static_cast<int16_t>(q);
      }
      right_[q] = right_[p];
      parent_[right_[p]] = static_cast<int16_t>(q);
    }
    parent_[q] = parent_[p];
    Relink(p, q);
    parent_[p] = kNil;
  }

  // In p's parent, the link to p now leads to q.
  void Relink(int p, int q) {
    const int up = parent_[p];
    if (right_[up] == p) right_[up] = static_cast<int16_t>(q);
    else left_[up] = static_cast<int16_t>(q);
  }

  // Bits arrive left-aligned, and outBits_ holds the pending ones at its top. Once two bytes are
  // full, the bits of the input not yet written start a new buffer. For example, with 5 pending
  // and n = 12, both bytes go out and bits << 11 keeps the one remaining bit.
  void WriteBits(int n, unsigned bits) {
    outBits_ = static_cast<uint16_t>(outBits_ | bits >> outCount_);
    outCount_ += n;
    if (outCount_ < 8) return;
    out_.push_back(static_cast<uint8_t>(outBits_ >> 8));
    outCount_ -= 8;
    if (outCount_ >= 8) {
      out_.push_back(static_cast<uint8_t>(outBits_));
      outCount_ -= 8;
      outBits_ = static_cast<uint16_t>(bits << (n - outCount_));
    } else {
      outBits_ = static_cast<uint16_t>(outBits_ << 8);
    }
  }

  // Climbs from the leaf to the root. Each node's low bit is the branch taken, and it is pushed in
  // from the top, so the bit next to the root comes first. Codes over 16 bits go out in two
  // writes. The model updates only after the code is written.
  void WriteSymbol(int symbol) {
    uint32_t code = 0;
    int n = 0;
    int k = model_.Parent[kLzhLeafBase + symbol];
    do {
      code = code >> 1 | static_cast<uint32_t>(k & 1) << 31;
      ++n;
      k = model_.Parent[k];
    } while (k != kLzhRoot);
    if (n > 16) {
      WriteBits(16, code >> 16);
      WriteBits(n - 16, code & 0xFFFF);
    } else {
      WriteBits(n, code >> 16);
    }
    LzhUpdateModel(model_, symbol);
  }

  LzhModel model_;
  uint8_t w_[kLzhWindowSize + kLzhMaxMatch];
  int16_t left_[4097];
  int16_t right_[8194];  // also the trees' roots, from 4097 on
  int16_t parent_[4098];
  int matchPos_ = 0;
  int matchLen_ = 0;
  uint16_t outBits_ = 0;
  int outCount_ = 0;
  Bytes out_;
};

// The encoder object holds several arrays, so it is allocated on the heap.
Bytes PlainStream(const Bytes& source) { return std::make_unique<PlainEncoder>()->Encode(source); }

// Both ends are clamped to the vector's size, so an out-of-range slice comes back short or empty.
Bytes Slice(const Bytes& b, size_t from, size_t n) {
  from = std::min(from, b.size());
  return Bytes(b.begin() + static_cast<long>(from), b.begin() + static_cast<long>(std::min(b.size(), from + n)));
}

TEST(LzhEncoder, WritesExactlyThePlainAlgorithmsStream) {
  const Bytes license = ReadFileBytes("/usr/share/common-licenses/GPL-3");
  const Bytes bash = ReadFileBytes("/usr/bin/bash");
  Bytes headers;
  for (const char* name : {"vector.tcc", "stl_algo.h", "basic_string.h", "stl_tree.h", "hashtable.h"}) {
    const std::string path = std::string("/usr/include/c++/12/bits/") + name;
    if (std::filesystem::exists(path)) {
      const Bytes b = ReadFileBytes(path);
      headers.insert(headers.end(), b.begin(), b.end());
    }
  }
  Bytes mixed(3000, ' ');
  for (int i = 0; i < 20000; ++i) mixed.push_back(static_cast<uint8_t>(i % 7 == 0 ? 0 : (i * i) >> 5));
  mixed.insert(mixed.end(), 500, 'z');
  const struct {
    std::string name;
    Bytes bytes;
  } cases[] = {
      {"license", license},
      {"headers", headers},
      {"binary", Slice(bash, 0, 400000)},
      {"binary tail", Slice(bash, bash.size() - 100000, 100000)},
      {"spaces, noise, run", mixed},
      {"short", Slice(license, 100, 45)},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    const Bytes ours = Encode(kMethodLzh, c.bytes, 0, /*unlimited=*/true).bytes;
    const Bytes plain = PlainStream(c.bytes);
    // Sizes are compared first, because std::mismatch with three iterators reads plain as far as
    // ours goes.
    ASSERT_EQ(ours.size(), plain.size()) << c.name;
    const auto diff = std::mismatch(ours.begin(), ours.end(), plain.begin());
    EXPECT_TRUE(diff.first == ours.end()) << c.name << ": first difference at byte " << (diff.first - ours.begin());
  }
}

}  // namespace
}  // namespace wendrix::test
