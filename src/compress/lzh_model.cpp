/*
 * Allocates and frees the LZH tables and builds the adaptive Huffman tree: the start model pairs
 * neighbours bottom-up, and the rebuild halves the leaf counts and re-sorts the internal nodes.
 * Both keep Freq non-decreasing by position and end by setting every parent.
 */
#include <algorithm>
#include <memory>

#include "compress/lzh_match_finder.h"
#include "compress/lzh_tables.h"

namespace wendrix {

void LzhAllocateTables(TCodingState& state, LzhRole role) {
  state.Lzh = new LzhTables;
  // The other pointer stays nullptr, so the release may delete both.
  if (role == LzhRole::Encoder) state.Lzh->Trees = new LzhMatchTrees;
  else state.Lzh->History = new uint8_t[kLzhHistoryBytes];
}

void LzhReleaseBuffers(TCodingState& state) {
  if (!state.Lzh) return;
  delete state.Lzh->Trees;
  delete[] state.Lzh->History;
  delete state.Lzh;
  state.Lzh = nullptr;
}

void LzhStartModel(LzhModel& m) {
  for (int s = 0; s < kLzhSymbolCount; ++s) {
    m.Freq[s] = 1;
    m.Child[s] = static_cast<int16_t>(kLzhLeafBase + s);
    m.Parent[kLzhLeafBase + s] = static_cast<int16_t>(s);
  }
  for (int i = 0, j = kLzhSymbolCount; j < kLzhNodeCount; i += 2, ++j) {
    // With 314 leaves of 1, nodes 314-470 get 2 and the root reaches 314.
    m.Freq[j] = static_cast<uint16_t>(m.Freq[i] + m.Freq[i + 1]);
    m.Child[j] = static_cast<int16_t>(i);
    m.Parent[i] = m.Parent[i + 1] = static_cast<int16_t>(j);
  }
  // The 0xFFFF entries end LzhMoveUp's run scan.
  std::fill(m.Freq + kLzhNodeCount, m.Freq + kLzhFreqEntries, kLzhFreqSentinel);
  m.Child[kLzhNodeCount] = 0;
  // Parent 0 ends LzhCountUpFrom's walk at the root.
  m.Parent[kLzhRoot] = 0;
}

void LzhRebuildModel(LzhModel& m) {
  // Leaves to the front, in their order, with halved counts (rounded up so none becomes 0).
  int j = 0;
  for (int i = 0; i < kLzhNodeCount; ++i) {
    if (m.Child[i] >= kLzhLeafBase) {
      m.Freq[j] = static_cast<uint16_t>((m.Freq[i] + 1u) / 2);
      m.Child[j] = m.Child[i];
      ++j;
    }
  }
  // Join pairs from the front; each new node goes after every node of equal frequency.
  for (int i = 0; j < kLzhNodeCount; i += 2, ++j) {
    const unsigned f = m.Freq[i] + m.Freq[i + 1];
    int k = j - 1;
    while (f < m.Freq[k]) --k;
    // f >= Freq[i + 1], so k falls past the pair and the shift never moves it.
    ++k;
    std::copy_backward(m.Freq + k, m.Freq + j, m.Freq + j + 1);
    std::copy_backward(m.Child + k, m.Child + j, m.Child + j + 1);
    m.Freq[k] = static_cast<uint16_t>(f);
    m.Child[k] = static_cast<int16_t>(i);
  }
  for (int i = 0; i < kLzhNodeCount; ++i) {
    const int c = m.Child[i];
    m.Parent[c] = static_cast<int16_t>(i);
    // Child c names the pair c, c + 1.
    if (c < kLzhLeafBase) m.Parent[c + 1] = static_cast<int16_t>(i);
  }
}

}  // namespace wendrix
