/*
 * Checks the LZH match finder against brute force while a source slides through its window.
 * SlidingWindow fills the window as the encoder does, inserts one position per byte after deleting
 * the oldest, and keeps a set of live positions. MatchProblem compares the finder's reported
 * length and offset with the longest common prefix against every live position. TreeProblem walks
 * every node to check links, root placement by TreeOf, byte order and cached prefix lengths. The
 * test calls MatchProblem after every step, TreeProblem every 64 steps and once at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compress/lzh/lzh_match_finder.h"
#include "support/coding.h"

namespace wendrix {
namespace {

using test::Bytes;

// Stops at kLzhMaxMatch, so it reads up to that many bytes past each pointer; the window's
// mirrored tail keeps this inside the buffer.
int Lcp(const uint8_t* a, const uint8_t* b) {
  int i = 0;
  while (i < kLzhMaxMatch && a[i] == b[i]) ++i;
  return i;
}

// The tree is the first byte plus 256 times a 4-bit hash of the next two. For "abc": x = 0x62 ^
// 0x63 = 1, so the tree is 97 + 256 = 353.
int TreeOf(const uint8_t* s) {
  const unsigned x = s[1] ^ s[2];
  return s[0] + 256 * ((x ^ (x >> 4)) & 15);
}

// Slides a source through the window the way the encoder does (one position per byte) and
// keeps the set of positions inserted and not yet deleted, to check the finder against.
class SlidingWindow {
 public:
  explicit SlidingWindow(const Bytes& source) : source_(source), finder_(*trees_, window_) {
    finder_.Clear();
    std::memset(window_, kLzhWindowFill, kLzhStartPos);
    std::memset(window_ + kLzhStartPos, kLzhUnwrittenFill, kLzhWindowBytes - kLzhStartPos);
    // The first kLzhMaxMatch source bytes fill the look-ahead, so the source must be at least that
    // long.
    for (int i = 0; i < kLzhMaxMatch; ++i) window_[kLzhStartPos + i] = source_[next_++];
    // Inserts the kLzhMaxMatch + 1 positions from kLzhStartPos − kLzhMaxMatch up to kLzhStartPos,
    // ending on the current position.
    for (int i = kLzhMaxMatch; i >= 0; --i) Insert(kLzhStartPos - i);
  }

  bool Step() {
    if (next_ >= source_.size()) return false;
    // The oldest position leaves the trees before its byte is overwritten, since its old string is
    // its key.
    finder_.Delete(oldest_);
    live_.erase(oldest_);
    window_[oldest_] = source_[next_++];
    // The first kLzhMaxMatch − 1 bytes are mirrored past the window's end, so comparisons that run
    // over the end see the wrapped bytes.
    if (oldest_ < kLzhMaxMatch - 1) window_[oldest_ + kLzhWindowSize] = window_[oldest_];
    oldest_ = (oldest_ + 1) & kLzhWindowMask;
    r_ = (r_ + 1) & kLzhWindowMask;
    Insert(r_);
    return true;
  }

  // The finder's match for the current position against the longest one among all positions.
  std::string MatchProblem() const {
    int best = 0;
    for (int p : live_)
      if (p != r_) best = std::max(best, Lcp(window_ + r_, window_ + p));
    // A best match shorter than kLzhMinMatch counts as no match, which the finder must report as
    // length 0.
    if (best < kLzhMinMatch) best = 0;
    if (finder_.MatchLen() != best)
      return "length " + std::to_string(finder_.MatchLen()) + ", longest " + std::to_string(best);
    if (best == 0) return "";
    if (finder_.MatchPos() > kLzhStartPos - 1) return "offset " + std::to_string(finder_.MatchPos()) + " too far";
    // The offset is counted from one before r_, so the position is r_ − offset − 1, wrapped by the
    // mask.
    const int from = (r_ - finder_.MatchPos() - 1) & kLzhWindowMask;
    if (!live_.count(from) || Lcp(window_ + r_, window_ + from) < best) return "offset does not match";
    return "";
  }

  // Links, order, tree choice and the cached prefix lengths of every node.
  std::string TreeProblem() const {
    const auto& node = trees_->Node;
    for (int p = 0; p < kLzhWindowSize; ++p) {
      const int parent = node[p].Parent;
      if (parent == kLzhNoNode) continue;
      const std::string at = "node " + std::to_string(p) + ": ";
      if (!live_.count(p)) return at + "deleted but still in a tree";
      // Parent values from kLzhFirstRoot up are roots, so the node is the top of its tree.
      if (parent >= kLzhFirstRoot) {
        if (trees_->Root[parent - kLzhFirstRoot] != p) return at + "root does not point to it";
        if (parent - kLzhFirstRoot != TreeOf(window_ + p)) return at + "in the wrong tree";
        if (node[p].PrefixLen != 1) return at + "prefix under a root is not 1";
      } else {
        const auto& links = node[parent].Child;
        if (links[kLzhLeft] != p && links[kLzhRight] != p) return at + "parent does not point to it";
        if (node[p].PrefixLen != Lcp(window_ + p, window_ + parent)) return at + "stale prefix length";
        const int order = std::memcmp(window_ + p, window_ + parent, kLzhMaxMatch);
        // The left child must sort below its parent and the right child above it; equal strings
        // must never both be in a tree.
        if ((links[kLzhLeft] == p) != (order < 0) || order == 0) return at + "out of order";
      }
      for (int child : node[p].Child)
        if (child != kLzhNoNode && node[child].Parent != p) return at + "child does not point back";
    }
    return "";
  }

 private:
  void Insert(int r) {
    finder_.Insert(r);
    live_.insert(r);
  }

  const Bytes& source_;
  std::unique_ptr<LzhMatchTrees> trees_ = std::make_unique<LzhMatchTrees>();
  uint8_t window_[kLzhWindowBytes];
  LzhMatchFinder finder_;
  std::set<int> live_;
  size_t next_ = 0;
  int oldest_ = 0;
  int r_ = kLzhStartPos;
};

Bytes Mixed() {
  // Text, long runs (full-length matches replace nodes), binary with zeros, spaces.
  const Bytes license = test::ReadFileBytes("/usr/share/common-licenses/GPL-3");
  Bytes out(license.begin(), license.begin() + 5000);
  out.insert(out.end(), 300, 'r');
  const Bytes binary = test::ReadFileBytes("/usr/bin/bash");
  out.insert(out.end(), binary.begin(), binary.begin() + 3000);
  out.insert(out.end(), 150, ' ');
  out.insert(out.end(), license.begin() + 2000, license.begin() + 4000);
  return out;
}

TEST(LzhMatchFinder, FindsTheLongestMatchAndKeepsItsTreesExact) {
  const Bytes source = Mixed();
  SlidingWindow w(source);
  int steps = 0;
  do {
    ASSERT_EQ(w.MatchProblem(), "") << "at step " << steps;
    if (steps % 64 == 0) {
      ASSERT_EQ(w.TreeProblem(), "") << "at step " << steps;
    }
    ++steps;
  } while (w.Step());
  EXPECT_EQ(w.TreeProblem(), "");
}

}  // namespace
}  // namespace wendrix
