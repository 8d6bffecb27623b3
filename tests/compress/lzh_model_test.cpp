/*
 * Checks the adaptive Huffman model behind LZH: its starting shape, its updates, its rebuild and
 * the offset code table. BrokenInvariant walks the node arrays and reports the first violation:
 * falling counts, an overwritten sentinel, a root with a parent, a leaf its symbol does not point
 * back to, or an internal node whose even-indexed pair of children is misplaced or does not sum to
 * it. SkewedSymbols drives the model. One test catches the rebuild at the limit, and another
 * compares LzhRebuildModel node for node with a literal insertion rebuild.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compress/lzh/lzh_tables.h"

namespace wendrix {
namespace {

// The first broken invariant of the model, or "" when it is sound.
std::string BrokenInvariant(const LzhModel& m) {
  // Counts must never fall with rising index; the arrays stay sorted by count.
  for (int x = 0; x + 1 < kLzhNodeCount; ++x)
    if (m.Freq[x] > m.Freq[x + 1]) return "frequencies fall after node " + std::to_string(x);
  if (m.Freq[kLzhNodeCount] != kLzhFreqSentinel) return "sentinel overwritten";
  if (m.Parent[kLzhRoot] != 0) return "root has a parent";
  uint32_t leafSum = 0;
  int leaves = 0;
  for (int x = 0; x < kLzhNodeCount; ++x) {
    const int c = m.Child[x];
    // Child values from kLzhLeafBase up are leaves holding symbol + kLzhLeafBase, and Parent at
    // that value names the node holding the leaf.
    if (c >= kLzhLeafBase) {
      if (c - kLzhLeafBase >= kLzhSymbolCount) return "bad leaf at node " + std::to_string(x);
      if (m.Parent[c] != x) return "symbol " + std::to_string(c - kLzhLeafBase) + " does not know its leaf";
      leafSum += m.Freq[x];
      ++leaves;
      continue;
    }
    // An internal node's children are the pair c, c + 1 with c even, both below the node.
    if (c % 2 != 0 || c + 1 >= x) return "children of node " + std::to_string(x) + " misplaced";
    if (m.Parent[c] != x || m.Parent[c + 1] != x) return "children of node " + std::to_string(x) + " disown it";
    if (m.Freq[x] != m.Freq[c] + m.Freq[c + 1]) return "node " + std::to_string(x) + " is not its children's sum";
  }
  if (leaves != kLzhSymbolCount) return "leaf count " + std::to_string(leaves);
  if (m.Freq[kLzhRoot] != leafSum) return "root is not the sum of the leaves";
  return "";
}

// Counts the steps from the node holding the symbol's leaf up to the root, which is the symbol's
// code length.
int CodeLength(const LzhModel& m, int symbol) {
  int n = 0;
  for (int k = m.Parent[kLzhLeafBase + symbol]; k != kLzhRoot; k = m.Parent[k]) ++n;
  return n;
}

// Symbols skewed like real data: a few literals very often, lengths now and then.
struct SkewedSymbols {
  uint32_t seed = 1;
  int Next() {
    seed = seed * 1664525u + 1013904223u;
    const uint32_t r = seed >> 8;
    // One draw in five (r % 5 == 0) gives a length symbol. The others give a byte made from a
    // product of residues, which favours some values.
    if (r % 5 == 0) return kLzhFirstLengthSymbol + static_cast<int>(r / 5 % (kLzhSymbolCount - kLzhFirstLengthSymbol));
    return static_cast<int>((r % 97) * (r % 89) % 256);
  }
};

TEST(LzhModel, StartsBalancedWithNineAndEightBitCodes) {
  LzhModel m;
  LzhStartModel(m);
  EXPECT_EQ(BrokenInvariant(m), "");
  EXPECT_EQ(m.Freq[kLzhRoot], kLzhSymbolCount);
  // At the start, symbols below 116 get 9-bit codes and the rest 8-bit codes.
  for (int s = 0; s < kLzhSymbolCount; ++s) EXPECT_EQ(CodeLength(m, s), s < 116 ? 9 : 8) << "symbol " << s;
}

TEST(LzhModel, UpdatesAndRebuildsKeepTheTreeSound) {
  LzhModel m;
  LzhStartModel(m);
  SkewedSymbols symbols;
  int rebuilds = 0;
  for (int n = 0; n < 120000; ++n) {
    const uint16_t rootBefore = m.Freq[kLzhRoot];
    LzhUpdateModel(m, symbols.Next());
    // The root gains exactly one per plain update, so a drop in the root count shows that a
    // rebuild happened.
    const bool rebuilt = m.Freq[kLzhRoot] < rootBefore;
    rebuilds += rebuilt;
    // Every update among the first 3000, every rebuild and every 101st update are checked.
    if (n < 3000 || rebuilt || n % 101 == 0) {
      ASSERT_EQ(BrokenInvariant(m), "") << "after update " << n;
    }
  }
  EXPECT_GE(rebuilds, 4);
}

TEST(LzhModel, RebuildsAtTheUpdateAfterTheRootReachesTheLimit) {
  LzhModel m;
  LzhStartModel(m);
  SkewedSymbols symbols;
  while (m.Freq[kLzhRoot] < kLzhRebuildLimit) LzhUpdateModel(m, symbols.Next());
  ASSERT_EQ(m.Freq[kLzhRoot], kLzhRebuildLimit);  // one count per update: it stops exactly there
  ASSERT_EQ(BrokenInvariant(m), "");

  std::vector<unsigned> halved(kLzhSymbolCount);
  unsigned total = 0;
  for (int s = 0; s < kLzhSymbolCount; ++s) {
    // The expected count after halving rounds up, (f + 1) / 2, so 5 becomes 3 and 1 stays 1.
    halved[s] = (m.Freq[m.Parent[kLzhLeafBase + s]] + 1u) / 2;
    total += halved[s];
  }
  const int next = symbols.Next();
  LzhUpdateModel(m, next);
  EXPECT_EQ(BrokenInvariant(m), "");
  // The halved total plus one shows that the rebuild runs first and the new symbol is counted
  // afterwards.
  EXPECT_EQ(m.Freq[kLzhRoot], total + 1);
  for (int s = 0; s < kLzhSymbolCount; ++s)
    ASSERT_EQ(m.Freq[m.Parent[kLzhLeafBase + s]], halved[s] + (s == next)) << "symbol " << s;
}

// The rebuild's rule taken literally: halve the leaves into the front, then join pairs from
// the front, inserting each new node after every node whose count is not greater.
void RebuildByInsertion(LzhModel& m) {
  int j = 0;
  for (int i = 0; i < kLzhNodeCount; ++i) {
    if (m.Child[i] >= kLzhLeafBase) {
      m.Freq[j] = static_cast<uint16_t>((m.Freq[i] + 1u) / 2);
      m.Child[j] = m.Child[i];
      ++j;
    }
  }
  // Nodes i and i + 1 are joined in turn, and the pair's sum goes after every node whose count is
  // not greater, so among equal counts the new node lands last.
  for (int i = 0; j < kLzhNodeCount; i += 2, ++j) {
    const unsigned f = m.Freq[i] + m.Freq[i + 1];
    int k = j;
    while (k > 0 && f < m.Freq[k - 1]) --k;
    for (int x = j; x > k; --x) {
      m.Freq[x] = m.Freq[x - 1];
      m.Child[x] = m.Child[x - 1];
    }
    m.Freq[k] = static_cast<uint16_t>(f);
    m.Child[k] = static_cast<int16_t>(i);
  }
  // A leaf's Parent is stored at its leaf value, and an internal node's Parent at both of its
  // children.
  for (int i = 0; i < kLzhNodeCount; ++i) {
    const int c = m.Child[i];
    m.Parent[c] = static_cast<int16_t>(i);
    if (c < kLzhLeafBase) m.Parent[c + 1] = static_cast<int16_t>(i);
  }
}

TEST(LzhModel, RebuildMatchesTheInsertionRuleNodeForNode) {
  struct Case {
    const char* name;
    int updates;
    bool lengthsOnly;  // many leaves keep count 1: long runs of equal counts
  };
  const Case cases[] = {{"fresh", 0, false},      {"few", 700, false},        {"skewed", 20000, false},
                        {"near limit", 32000, false}, {"lengths only", 5000, true}};
  for (const Case& c : cases) {
    LzhModel m;
    LzhStartModel(m);
    SkewedSymbols symbols;
    for (int n = 0; n < c.updates; ++n) {
      const int s = symbols.Next();
      LzhUpdateModel(m, c.lengthsOnly ? kLzhFirstLengthSymbol + s % (kLzhSymbolCount - kLzhFirstLengthSymbol) : s);
    }
    LzhModel expected = m;
    RebuildByInsertion(expected);
    LzhRebuildModel(m);
    ASSERT_EQ(BrokenInvariant(m), "") << c.name;
    for (int x = 0; x < kLzhNodeCount; ++x) {
      ASSERT_EQ(m.Freq[x], expected.Freq[x]) << c.name << ", node " << x;
      ASSERT_EQ(m.Child[x], expected.Child[x]) << c.name << ", node " << x;
    }
    for (int x = 0; x < kLzhNodeCount + kLzhSymbolCount; ++x)
      ASSERT_EQ(m.Parent[x], expected.Parent[x]) << c.name << ", parent " << x;
  }
}

TEST(LzhOffsetCode, IsCompleteAndDecodesEveryOffset) {
  double kraft = 0;
  // A Kraft sum of exactly 1 means the offset codes are a prefix code with no unused code space.
  for (const LzhOffsetCode& c : kLzhOffsetCodes) kraft += 1.0 / (1 << c.Length);
  EXPECT_EQ(kraft, 1.0);
  for (unsigned offset = 0; offset < kLzhWindowSize; ++offset) {
    const LzhOffsetCode upper = kLzhOffsetCodes[offset >> kLzhOffsetLowBits];
    // The code and the low six bits, left-aligned in 14 bits as they stand in the stream.
    const unsigned bits = ((upper.Code >> (8 - upper.Length)) << kLzhOffsetLowBits | (offset & 0x3F))
                          << (8 - upper.Length);
    // The top 8 of the 14 bits index the lookup, which yields the upper offset bits and the code's
    // length.
    const LzhOffsetLookup found = kLzhOffsetDecode[bits >> 6];
    ASSERT_EQ(found.Upper, offset >> kLzhOffsetLowBits) << offset;
    ASSERT_EQ(found.Length, upper.Length) << offset;
    ASSERT_EQ((bits >> (8 - found.Length)) & 0x3F, offset & 0x3F) << offset;
  }
}

}  // namespace
}  // namespace wendrix
