#include "compress/lh5/lh5_huffman.h"

#include <algorithm>

namespace wendrix {
namespace {

constexpr int kMaxSymbols = kLH5CharCount;

// A binary min-heap of symbol and node numbers keyed by their frequencies, from index 1.
class THeap {
 public:
  explicit THeap(const uint16_t* freq) : freq_(freq) {}
  int size = 0;
  uint16_t item[kMaxSymbols + 1] = {};

  // Sinks item[i] to its place. Equal frequencies keep the element higher up and prefer the
  // left child, which decides the code lengths of ties.
  void Restore(int i) {
    const uint16_t k = item[i];
    for (int j; (j = 2 * i) <= size; i = j) {
      if (j < size && freq_[item[j]] > freq_[item[j + 1]]) ++j;
      if (freq_[k] <= freq_[item[j]]) break;
      item[i] = item[j];
    }
    item[i] = k;
  }

 private:
  const uint16_t* freq_;
};

// Number of symbols at each depth of the tree below root, depths past 16 counted as 16.
void CountLengths(const LH5Tables& t, int node, int symbolCount, int depth, uint16_t count[kLH5MaxCodeLen + 1]) {
  while (node >= symbolCount) {
    CountLengths(t, t.TreeLeft[node], symbolCount, depth + 1, count);
    node = t.TreeRight[node];
    ++depth;
  }
  ++count[std::min(depth, kLH5MaxCodeLen)];
}

// Gives the symbols of order (least frequent first) their lengths, cut to 16 bits.
void AssignLengths(const LH5Tables& t, int root, int symbolCount, const uint16_t* order, uint8_t* len) {
  uint16_t count[kLH5MaxCodeLen + 1] = {};
  CountLengths(t, root, symbolCount, 0, count);
  uint16_t total = 0;  // Kraft sum in 2^-16 units, modulo 2^16: 0 for a complete code
  for (int i = 1; i <= kLH5MaxCodeLen; ++i) total = static_cast<uint16_t>(total + (count[i] << (kLH5MaxCodeLen - i)));
  // Depths over 16 were counted as 16, which overfills the code by total units: lengthen
  // shorter codes until it fits again.
  if (total != 0) {
    count[kLH5MaxCodeLen] = static_cast<uint16_t>(count[kLH5MaxCodeLen] - total);
    for (; total > 0; --total) {
      for (int i = kLH5MaxCodeLen - 1; i >= 1; --i) {
        if (count[i] != 0) {
          --count[i];
          count[i + 1] = static_cast<uint16_t>(count[i + 1] + 2);
          break;
        }
      }
    }
  }
  int k = 0;
  for (int i = kLH5MaxCodeLen; i >= 1; --i)
    for (int c = count[i]; c > 0; --c) len[order[k++]] = static_cast<uint8_t>(i);
}

// Canonical codes: by length, then by symbol number, left-aligned in 16 bits.
void AssignCodes(int symbolCount, const uint8_t* len, uint16_t* code) {
  uint16_t count[kLH5MaxCodeLen + 1] = {};
  for (int s = 0; s < symbolCount; ++s) ++count[len[s]];
  uint16_t first[kLH5MaxCodeLen + 1];
  uint16_t next = 0;
  for (int i = 1; i <= kLH5MaxCodeLen; ++i) {
    first[i] = next;
    next = static_cast<uint16_t>(next + count[i] * (0x8000u >> (i - 1)));
  }
  for (int s = 0; s < symbolCount; ++s) {
    const int l = len[s];
    if (l == 0) continue;
    code[s] = first[l];
    first[l] = static_cast<uint16_t>(first[l] + (0x8000u >> (l - 1)));
  }
}

}  // namespace

int MakeHuffmanTree(LH5Tables& t, int SymbolCount, uint16_t* Freq, uint8_t* Len, uint16_t* Code) {
  THeap heap(Freq);
  for (int i = 0; i < SymbolCount; ++i) {
    Len[i] = 0;
    if (Freq[i] != 0) heap.item[++heap.size] = static_cast<uint16_t>(i);
  }
  if (heap.size < 2) {
    Code[heap.item[1]] = 0;
    return heap.item[1];
  }
  for (int i = heap.size / 2; i >= 1; --i) heap.Restore(i);

  uint16_t order[kMaxSymbols];  // symbols in the order they leave the heap
  int ordered = 0;
  int avail = SymbolCount;
  int k;
  do {
    const int i = heap.item[1];
    if (i < SymbolCount) order[ordered++] = static_cast<uint16_t>(i);
    heap.item[1] = heap.item[heap.size--];
    heap.Restore(1);
    const int j = heap.item[1];
    if (j < SymbolCount) order[ordered++] = static_cast<uint16_t>(j);
    k = avail++;
    Freq[k] = static_cast<uint16_t>(Freq[i] + Freq[j]);
    heap.item[1] = static_cast<uint16_t>(k);
    heap.Restore(1);
    t.TreeLeft[k] = static_cast<uint16_t>(i);
    t.TreeRight[k] = static_cast<uint16_t>(j);
  } while (heap.size > 1);
  AssignLengths(t, k, SymbolCount, order, Len);
  AssignCodes(SymbolCount, Len, Code);
  return k;
}

}  // namespace wendrix
