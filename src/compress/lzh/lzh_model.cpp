#include <algorithm>
#include <memory>

#include "compress/lzh/lzh_match_finder.h"
#include "compress/lzh/lzh_tables.h"

namespace wendrix {

void LzhAllocateTables(TCodingState& state, LzhRole role) {
  state.Lzh = new LzhTables;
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
    m.Freq[j] = static_cast<uint16_t>(m.Freq[i] + m.Freq[i + 1]);
    m.Child[j] = static_cast<int16_t>(i);
    m.Parent[i] = m.Parent[i + 1] = static_cast<int16_t>(j);
  }
  std::fill(m.Freq + kLzhNodeCount, m.Freq + kLzhFreqEntries, kLzhFreqSentinel);
  m.Child[kLzhNodeCount] = 0;
  m.Parent[kLzhRoot] = 0;
}

void LzhRebuildModel(LzhModel& m) {
  // The leaves in their order, with halved counts (rounded up so none becomes 0): halving
  // keeps them sorted.
  uint16_t leafFreq[kLzhSymbolCount];
  int16_t leafChild[kLzhSymbolCount];
  int leaves = 0;
  for (int i = 0; i < kLzhNodeCount; ++i) {
    if (m.Child[i] >= kLzhLeafBase) {
      leafFreq[leaves] = static_cast<uint16_t>((m.Freq[i] + 1u) / 2);
      leafChild[leaves] = m.Child[i];
      ++leaves;
    }
  }
  // Pairs join from the front, and each new node goes after every node of equal count. The
  // joined counts never fall, so the order is a merge of the leaves with the joined nodes in
  // the order they are made, a leaf first on a tie. The next joined node pairs the positions
  // 2t and 2t+1; it can be due only once both are placed.
  int leaf = 0;
  int joined = 0;
  for (int out = 0; out < kLzhNodeCount; ++out) {
    const bool canJoin = 2 * joined + 1 < out;
    const unsigned f = canJoin ? m.Freq[2 * joined] + m.Freq[2 * joined + 1] : 0;
    if (leaf < leaves && (!canJoin || leafFreq[leaf] <= f)) {
      m.Freq[out] = leafFreq[leaf];
      m.Child[out] = leafChild[leaf];
      ++leaf;
    } else {
      m.Freq[out] = static_cast<uint16_t>(f);
      m.Child[out] = static_cast<int16_t>(2 * joined);
      ++joined;
    }
  }
  for (int i = 0; i < kLzhNodeCount; ++i) {
    const int c = m.Child[i];
    m.Parent[c] = static_cast<int16_t>(i);
    if (c < kLzhLeafBase) m.Parent[c + 1] = static_cast<int16_t>(i);
  }
}

}  // namespace wendrix
