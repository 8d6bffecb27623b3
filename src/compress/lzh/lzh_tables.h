// What the "LZH" decoder and encoder share: the constants, the tables that hang off
// TCodingState::Lzh while a call runs, the adaptive Huffman model and the offset prefix code.
//
// The model codes 314 symbols (256 literals, then the match lengths 3-60) in a tree of 627
// nodes kept in frequency order, so that the sibling property holds: encoder and decoder
// update it after every symbol and rebuild it at the same symbol, so they stay in lock-step.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "compress/method/coding_state.h"

namespace wendrix {

inline constexpr int kLzhWindowSize = 4096;
inline constexpr int kLzhWindowMask = kLzhWindowSize - 1;
inline constexpr int kLzhMaxMatch = 60;
inline constexpr int kLzhMinMatch = 3;
// Where the first byte goes; the window before it reads as spaces.
inline constexpr int kLzhStartPos = kLzhWindowSize - kLzhMaxMatch;
inline constexpr uint8_t kLzhWindowFill = 0x20;
// What the rest of the window holds until it is written: only a damaged stream copies from
// it, and only the encoder's choice among equal matches can depend on it. A value below the
// space keeps a short source's strings apart from the space strings before it.
inline constexpr uint8_t kLzhUnwrittenFill = 0x00;
// Bytes 4096.. mirror bytes 0..58 for the encoder, so that any 60-byte string is contiguous;
// the tail is slack for 16-byte loads that start inside the last string.
inline constexpr int kLzhWindowBytes = kLzhWindowSize + kLzhMaxMatch - 1 + 21;

inline constexpr int kLzhSymbolCount = 256 + kLzhMaxMatch - kLzhMinMatch + 1;  // 314
inline constexpr int kLzhFirstLengthSymbol = 256;
inline constexpr int kLzhNodeCount = 2 * kLzhSymbolCount - 1;  // 627
inline constexpr int kLzhRoot = kLzhNodeCount - 1;             // 626
// A child value of kLzhLeafBase + s marks the leaf of symbol s; Parent[kLzhLeafBase + s] is its node.
inline constexpr int kLzhLeafBase = kLzhNodeCount;
inline constexpr uint16_t kLzhRebuildLimit = 0x8000;
inline constexpr uint16_t kLzhFreqSentinel = 0xFFFF;
// Sentinels after the root's frequency; more than one lets the swap scan read four at a time.
inline constexpr int kLzhFreqEntries = kLzhNodeCount + 5;

inline constexpr int LzhLengthOfSymbol(int symbol) { return symbol - kLzhFirstLengthSymbol + kLzhMinMatch; }
inline constexpr int LzhSymbolOfLength(int length) { return length - kLzhMinMatch + kLzhFirstLengthSymbol; }

struct LzhModel {
  uint16_t Freq[kLzhFreqEntries];
  int16_t Parent[kLzhNodeCount + kLzhSymbolCount + 1];
  int16_t Child[kLzhNodeCount + 1];
};

struct LzhMatchTrees;  // compress/lzh/lzh_match_finder.h, the encoder's

// The decoder keeps the window as a straight run instead of a ring: the last 4096 bytes, then
// what is being produced, slid back every kLzhHistoryRun bytes. A match then copies without
// wrapping, eight bytes at a time; the slack takes what such a copy writes past its end.
inline constexpr int kLzhHistoryRun = 32768;
inline constexpr int kLzhHistoryBytes = kLzhWindowSize + kLzhHistoryRun + kLzhMaxMatch + 16;

struct LzhTables {
  LzhModel Model;
  alignas(64) uint8_t Window[kLzhWindowBytes];  // the encoder's ring
  LzhMatchTrees* Trees = nullptr;               // the encoder's
  uint8_t* History = nullptr;                   // the decoder's, kLzhHistoryBytes
};

enum class LzhRole { Decoder, Encoder };

// Allocates the tables for the role into state.Lzh.
void LzhAllocateTables(TCodingState& state, LzhRole role);
// Frees whatever is allocated and leaves state.Lzh nil; safe after a partial allocation.
void LzhReleaseBuffers(TCodingState& state);

// Releases the tables on every way out of a method call, exceptions included.
class LzhTablesGuard {
 public:
  explicit LzhTablesGuard(TCodingState& state) : state_(state) { state_.Lzh = nullptr; }
  ~LzhTablesGuard() { LzhReleaseBuffers(state_); }
  LzhTablesGuard(const LzhTablesGuard&) = delete;
  LzhTablesGuard& operator=(const LzhTablesGuard&) = delete;

 private:
  TCodingState& state_;
};

// Every symbol with frequency 1 in a balanced tree; resets nothing else.
void LzhStartModel(LzhModel& model);
// Halves the leaf frequencies and rebuilds the tree; run when the root reaches the limit.
void LzhRebuildModel(LzhModel& model);
inline void LzhStartModel(TCodingState& state) { LzhStartModel(state.Lzh->Model); }
inline void LzhRebuildModel(TCodingState& state) { LzhRebuildModel(state.Lzh->Model); }

struct LzhNoSwapWatch {
  void operator()(int, int) const {}
};

// The node at position c has just counted up to k: it moves to the last position still
// holding k - 1, exchanging contents (count and what hangs below) with the node there. The
// positions keep their parents. Returns the new position.
template <class OnSwap>
inline int LzhMoveUp(LzhModel& m, int c, uint16_t k, OnSwap& onSwap) {
  // Nodes c+1..l all hold k-1; find the last of them, four at a time: the first lane that
  // differs from k-1 in a group of four ends the run.
  const uint16_t old = static_cast<uint16_t>(k - 1);
  const uint64_t four = old * 0x0001000100010001ull;
  int l = c + 1;
  for (;;) {
    uint64_t next;
    std::memcpy(&next, &m.Freq[l + 1], sizeof next);
    if (const uint64_t differ = next ^ four) {
      l += (std::endian::native == std::endian::little ? std::countr_zero(differ) : std::countl_zero(differ)) / 16;
      break;
    }
    l += 4;
  }

  onSwap(c, l);
  m.Freq[c] = old;
  m.Freq[l] = k;
  const int i = m.Child[c];
  m.Parent[i] = static_cast<int16_t>(l);
  if (i < kLzhLeafBase) m.Parent[i + 1] = static_cast<int16_t>(l);
  const int j = m.Child[l];
  m.Child[l] = static_cast<int16_t>(i);
  m.Parent[j] = static_cast<int16_t>(c);
  if (j < kLzhLeafBase) m.Parent[j + 1] = static_cast<int16_t>(c);
  m.Child[c] = static_cast<int16_t>(j);
  return l;
}

// Counts one up at position c and at every position above it, moving nodes as needed.
// Positions and parents are never negative: read as unsigned, a parent indexes straight
// away, without a sign extension on the walk's chain of loads.
template <class OnSwap>
inline void LzhCountUpFrom(LzhModel& m, int start, OnSwap& onSwap) {
  size_t c = static_cast<size_t>(start);
  do {
    const uint16_t k = ++m.Freq[c];
    if (k > m.Freq[c + 1]) [[unlikely]] c = static_cast<size_t>(LzhMoveUp(m, static_cast<int>(c), k, onSwap));
    c = static_cast<uint16_t>(m.Parent[c]);
  } while (c != 0);
}

// Counts one occurrence of symbol. Each node on the way up moves past the nodes whose
// frequency it now exceeds, which keeps the frequencies in node order. onSwap(c, l) hears of
// every exchange of two positions' contents.
template <class OnSwap = LzhNoSwapWatch>
inline void LzhUpdateModel(LzhModel& m, int symbol, OnSwap&& onSwap = {}) {
  if (m.Freq[kLzhRoot] == kLzhRebuildLimit) LzhRebuildModel(m);
  LzhCountUpFrom(m, m.Parent[kLzhLeafBase + symbol], onSwap);
}

inline void LzhUpdateModel(TCodingState& state, int symbol) { LzhUpdateModel(state.Lzh->Model, symbol); }

// The offset prefix code: the upper six bits u of a 12-bit offset get a canonical code of 3 to
// 8 bits; the lower six bits follow as they are.
inline constexpr int kLzhOffsetLowBits = 6;
inline constexpr int kLzhOffsetCodeCount = 64;

constexpr int LzhOffsetCodeLength(int u) {
  return u == 0 ? 3 : u < 4 ? 4 : u < 12 ? 5 : u < 24 ? 6 : u < 48 ? 7 : 8;
}

struct LzhOffsetCode {
  uint8_t Code;    // left-aligned in the byte
  uint8_t Length;  // 3 to 8
};

constexpr std::array<LzhOffsetCode, kLzhOffsetCodeCount> MakeLzhOffsetCodes() {
  std::array<LzhOffsetCode, kLzhOffsetCodeCount> codes{};
  int code = 0;
  for (int u = 0; u < kLzhOffsetCodeCount; ++u) {
    codes[u] = {static_cast<uint8_t>(code), static_cast<uint8_t>(LzhOffsetCodeLength(u))};
    code += 1 << (8 - LzhOffsetCodeLength(u));
  }
  return codes;
}
inline constexpr auto kLzhOffsetCodes = MakeLzhOffsetCodes();

struct LzhOffsetLookup {
  uint8_t Upper;   // the upper six bits of the offset
  uint8_t Length;  // of their code
};

// Inverse form: the next eight bits of the stream begin exactly one code.
constexpr std::array<LzhOffsetLookup, 256> MakeLzhOffsetDecodeTable() {
  std::array<LzhOffsetLookup, 256> table{};
  for (int u = 0; u < kLzhOffsetCodeCount; ++u) {
    const int span = 1 << (8 - kLzhOffsetCodes[u].Length);
    for (int b = kLzhOffsetCodes[u].Code; b < kLzhOffsetCodes[u].Code + span; ++b)
      table[b] = {static_cast<uint8_t>(u), kLzhOffsetCodes[u].Length};
  }
  return table;
}
inline constexpr auto kLzhOffsetDecode = MakeLzhOffsetDecodeTable();

static_assert(kLzhOffsetCodes[1].Code == 0x20 && kLzhOffsetCodes[4].Code == 0x50 &&
              kLzhOffsetCodes[12].Code == 0x90 && kLzhOffsetCodes[24].Code == 0xC0 &&
              kLzhOffsetCodes[48].Code == 0xF0 && kLzhOffsetCodes[63].Code == 0xFF);

}  // namespace wendrix
