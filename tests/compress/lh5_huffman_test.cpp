// The "LH5" encoder's Huffman codes: at most 16 bits, complete and canonical, as the decoder's
// tables require.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "compress/lh5/lh5_huffman.h"

namespace wendrix {
namespace {

struct Code {
  int root;
  std::vector<uint8_t> len;
  std::vector<uint16_t> code;
};

Code Build(const std::vector<uint16_t>& freq) {
  TCodingState state;
  AllocLH5Tables(state, /*ForEncoder=*/true);
  const int n = static_cast<int>(freq.size());
  std::vector<uint16_t> work(freq);
  work.resize(2 * freq.size());
  Code c{0, std::vector<uint8_t>(freq.size()), std::vector<uint16_t>(freq.size())};
  c.root = MakeHuffmanTree(*state.LH5, n, work.data(), c.len.data(), c.code.data());
  FreeLH5Tables(state);
  return c;
}

// Checks that the used symbols' codes form a complete prefix code, assigned in order of length
// and then symbol number, left-aligned in 16 bits.
void ExpectCanonicalAndComplete(const Code& c, const std::vector<uint16_t>& freq) {
  uint32_t kraft = 0;
  std::vector<int> used;
  for (size_t s = 0; s < freq.size(); ++s) {
    EXPECT_EQ(c.len[s] != 0, freq[s] != 0) << s;
    EXPECT_LE(c.len[s], 16) << s;
    if (c.len[s] == 0) continue;
    kraft += 1u << (16 - c.len[s]);
    used.push_back(static_cast<int>(s));
  }
  EXPECT_EQ(kraft, 1u << 16);
  std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return c.len[a] < c.len[b]; });
  uint32_t next = 0;
  for (int s : used) {
    EXPECT_EQ(c.code[s], next) << s;
    next += 1u << (16 - c.len[s]);
  }
}

TEST(LH5Huffman, CutsCodesDeeperThan16BitsAndKeepsThemComplete) {
  // Fibonacci frequencies build a tree 19 levels deep.
  std::vector<uint16_t> freq(20);
  freq[0] = freq[1] = 1;
  for (size_t i = 2; i < freq.size(); ++i) freq[i] = static_cast<uint16_t>(freq[i - 1] + freq[i - 2]);
  Code c = Build(freq);
  EXPECT_GE(c.root, 20);
  ExpectCanonicalAndComplete(c, freq);
  EXPECT_EQ(*std::max_element(c.len.begin(), c.len.end()), 16);
  for (size_t s = 1; s < freq.size(); ++s) EXPECT_LE(c.len[s], c.len[s - 1]) << "rarer symbols get longer codes";
}

TEST(LH5Huffman, BuildsCompleteCodesForTypicalCounts) {
  const std::vector<std::vector<uint16_t>> cases = {
      {5, 5},
      {1, 0, 0, 7, 3, 0, 2},
      std::vector<uint16_t>(510, 3),
      {100, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
  };
  for (const auto& freq : cases) {
    Code c = Build(freq);
    EXPECT_GE(c.root, static_cast<int>(freq.size()));
    ExpectCanonicalAndComplete(c, freq);
  }
}

TEST(LH5Huffman, OneOrNoSymbolIsReturnedAsTheRoot) {
  Code one = Build({0, 0, 9, 0});
  EXPECT_EQ(one.root, 2);
  EXPECT_EQ(one.len, (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(one.code[2], 0);
  EXPECT_EQ(Build({0, 0, 0}).root, 0);
}

}  // namespace
}  // namespace wendrix
