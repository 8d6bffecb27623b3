#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compress/lzh_tables.h"

namespace wendrix {
namespace {

// The first broken invariant of the model, or "" when it is sound.
std::string BrokenInvariant(const LzhModel& m) {
  for (int x = 0; x + 1 < kLzhNodeCount; ++x)
    if (m.Freq[x] > m.Freq[x + 1]) return "frequencies fall after node " + std::to_string(x);
  if (m.Freq[kLzhNodeCount] != kLzhFreqSentinel) return "sentinel overwritten";
  if (m.Parent[kLzhRoot] != 0) return "root has a parent";
  uint32_t leafSum = 0;
  int leaves = 0;
  for (int x = 0; x < kLzhNodeCount; ++x) {
    const int c = m.Child[x];
    if (c >= kLzhLeafBase) {
      if (c - kLzhLeafBase >= kLzhSymbolCount) return "bad leaf at node " + std::to_string(x);
      if (m.Parent[c] != x) return "symbol " + std::to_string(c - kLzhLeafBase) + " does not know its leaf";
      leafSum += m.Freq[x];
      ++leaves;
      continue;
    }
    if (c % 2 != 0 || c + 1 >= x) return "children of node " + std::to_string(x) + " misplaced";
    if (m.Parent[c] != x || m.Parent[c + 1] != x) return "children of node " + std::to_string(x) + " disown it";
    if (m.Freq[x] != m.Freq[c] + m.Freq[c + 1]) return "node " + std::to_string(x) + " is not its children's sum";
  }
  if (leaves != kLzhSymbolCount) return "leaf count " + std::to_string(leaves);
  if (m.Freq[kLzhRoot] != leafSum) return "root is not the sum of the leaves";
  return "";
}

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
    if (r % 5 == 0) return kLzhFirstLengthSymbol + static_cast<int>(r / 5 % (kLzhSymbolCount - kLzhFirstLengthSymbol));
    return static_cast<int>((r % 97) * (r % 89) % 256);
  }
};

TEST(LzhModel, StartsBalancedWithNineAndEightBitCodes) {
  LzhModel m;
  LzhStartModel(m);
  EXPECT_EQ(BrokenInvariant(m), "");
  EXPECT_EQ(m.Freq[kLzhRoot], kLzhSymbolCount);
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
    const bool rebuilt = m.Freq[kLzhRoot] < rootBefore;
    rebuilds += rebuilt;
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
    halved[s] = (m.Freq[m.Parent[kLzhLeafBase + s]] + 1u) / 2;
    total += halved[s];
  }
  const int next = symbols.Next();
  LzhUpdateModel(m, next);
  EXPECT_EQ(BrokenInvariant(m), "");
  EXPECT_EQ(m.Freq[kLzhRoot], total + 1);
  for (int s = 0; s < kLzhSymbolCount; ++s)
    ASSERT_EQ(m.Freq[m.Parent[kLzhLeafBase + s]], halved[s] + (s == next)) << "symbol " << s;
}

TEST(LzhOffsetCode, IsCompleteAndDecodesEveryOffset) {
  double kraft = 0;
  for (const LzhOffsetCode& c : kLzhOffsetCodes) kraft += 1.0 / (1 << c.Length);
  EXPECT_EQ(kraft, 1.0);
  for (unsigned offset = 0; offset < kLzhWindowSize; ++offset) {
    const LzhOffsetCode upper = kLzhOffsetCodes[offset >> kLzhOffsetLowBits];
    // The code and the low six bits, left-aligned in 14 bits as they stand in the stream.
    const unsigned bits = ((upper.Code >> (8 - upper.Length)) << kLzhOffsetLowBits | (offset & 0x3F))
                          << (8 - upper.Length);
    const LzhOffsetLookup found = kLzhOffsetDecode[bits >> 6];
    ASSERT_EQ(found.Upper, offset >> kLzhOffsetLowBits) << offset;
    ASSERT_EQ(found.Length, upper.Length) << offset;
    ASSERT_EQ((bits >> (8 - found.Length)) & 0x3F, offset & 0x3F) << offset;
  }
}

}  // namespace
}  // namespace wendrix
