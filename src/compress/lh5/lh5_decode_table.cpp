// Code tables of the "LH5" decoder and the block header that carries them.
#include <algorithm>
#include <cstring>

#include "compress/lh5/lh5_decode.h"

namespace wendrix {
namespace {

constexpr uint32_t kCompleteCodeSum = 1u << kLH5MaxCodeLen;  // Kraft sum of a complete code, in 2^-16 units
constexpr int kCharZeroRunShortBits = 4;                      // pre-code symbol 1: 3 to 18 zeros
constexpr int kCharZeroRunShortBase = 3;
constexpr int kCharZeroRunLongBits = 9;  // pre-code symbol 2: 20 to 531 zeros
constexpr int kCharZeroRunLongBase = 20;
constexpr int kPreCodeLengthBias = 2;  // pre-code symbols 3..18 are lengths 1..16
constexpr int kLongLengthMark = 7;     // a 3-bit length of 7 continues in unary
constexpr int kAuxZeroRunBits = 2;

}  // namespace

void MakeDecodeTable(LH5Tables& t, int SymbolCount, const uint8_t* Lengths, int TableBits, uint16_t* Table) {
  uint32_t count[kLH5MaxCodeLen + 1] = {};
  for (int s = 0; s < SymbolCount; ++s) {
    if (Lengths[s] > kLH5MaxCodeLen) ThrowBadDecodeTable();
    ++count[Lengths[s]];
  }
  // Start of each length's codes, left-aligned in 16 bits; summed without wrapping, so that a
  // set of lengths whose sum only wraps to the complete value is refused too.
  uint32_t start[kLH5MaxCodeLen + 2];
  uint32_t weight[kLH5MaxCodeLen + 1];
  start[1] = 0;
  for (int i = 1; i <= kLH5MaxCodeLen; ++i) {
    weight[i] = 1u << (kLH5MaxCodeLen - i);
    start[i + 1] = start[i] + count[i] * weight[i];
  }
  const uint32_t tableSize = 1u << TableBits;
  if (start[kLH5MaxCodeLen + 1] == 0) {
    // No symbol at all: harmless until a code of this table is read.
    std::fill(Table, Table + tableSize, kLH5EmptyEntry);
    return;
  }
  if (start[kLH5MaxCodeLen + 1] != kCompleteCodeSum) ThrowBadDecodeTable();

  const int shift = kLH5MaxCodeLen - TableBits;
  for (int i = 1; i <= TableBits; ++i) {
    start[i] >>= shift;
    weight[i] >>= shift;
  }
  // Entries past the short codes become the roots of the long codes' trees.
  const uint32_t firstLong = start[TableBits + 1] >> shift;
  std::fill(Table + firstLong, Table + tableSize, uint16_t{0});

  uint16_t* left = t.TreeLeft.get();
  uint16_t* right = t.TreeRight.get();
  unsigned avail = static_cast<unsigned>(SymbolCount);
  for (int s = 0; s < SymbolCount; ++s) {
    const int len = Lengths[s];
    if (len == 0) continue;
    const uint32_t next = start[len] + weight[len];
    if (len <= TableBits) {
      std::fill(Table + start[len], Table + next, static_cast<uint16_t>(s));
    } else {
      uint16_t* p = &Table[start[len] >> shift];
      uint32_t bits = start[len] << TableBits;  // the code's bits after the table's, from bit 15
      for (int i = len - TableBits; i > 0; --i) {
        if (*p == 0) {
          if (avail >= static_cast<unsigned>(kLH5TreeNodes)) ThrowBadDecodeTable();
          left[avail] = right[avail] = 0;
          *p = static_cast<uint16_t>(avail++);
        }
        p = (bits & 0x8000) ? &right[*p] : &left[*p];
        bits <<= 1;
      }
      *p = static_cast<uint16_t>(s);
    }
    start[len] = next;
  }
}

unsigned WalkDecodeTree(const LH5Tables& t, unsigned node, uint64_t bits, unsigned symbolCount, int maxSteps) {
  if (node == kLH5EmptyEntry) ThrowBadDecodeTable();
  const uint16_t* left = t.TreeLeft.get();
  const uint16_t* right = t.TreeRight.get();
  for (int step = 0; node >= symbolCount; ++step) {
    if (step == maxSteps || node >= static_cast<unsigned>(kLH5TreeNodes)) ThrowBadDecodeTable();
    node = (bits >> 63) ? right[node] : left[node];
    bits <<= 1;
  }
  return node;
}

void ReadAuxLengths(LH5Tables& t, TLH5BitReader& in, int SymbolCount, int CountBits, int SpecialIndex) {
  const int n = static_cast<int>(in.GetBits(CountBits));
  if (n == 0) {
    const unsigned v = in.GetBits(CountBits);
    if (v >= static_cast<unsigned>(SymbolCount)) ThrowBadDecodeTable();
    std::fill(t.AuxLen, t.AuxLen + SymbolCount, uint8_t{0});
    std::fill(t.AuxTable.get(), t.AuxTable.get() + (1 << kLH5AuxTableBits), static_cast<uint16_t>(v));
    return;
  }
  int i = 0;
  while (i < n) {
    const uint32_t bitBuf = in.BitBuf();
    int c = static_cast<int>(bitBuf >> 13);
    if (c == kLongLengthMark) {
      for (uint32_t mask = 1u << 12; mask != 0 && (bitBuf & mask) != 0; mask >>= 1) ++c;
      if (c > kLH5MaxCodeLen) ThrowBadDecodeTable();
    }
    in.FillBitBuf(c < kLongLengthMark ? 3 : c - 3);
    t.AuxLen[i++] = static_cast<uint8_t>(c);
    if (i == SpecialIndex) {
      for (unsigned r = in.GetBits(kAuxZeroRunBits); r > 0; --r) t.AuxLen[i++] = 0;
    }
  }
  // A count can announce up to 31 lengths (and a run of 3 zeros): stored, past the alphabet ignored.
  if (i < SymbolCount) std::fill(t.AuxLen + i, t.AuxLen + SymbolCount, uint8_t{0});
  MakeDecodeTable(t, SymbolCount, t.AuxLen, kLH5AuxTableBits, t.AuxTable.get());
}

void ReadCharLengths(LH5Tables& t, TLH5BitReader& in) {
  uint8_t* charLen = t.CharLen.get();
  const int n = static_cast<int>(in.GetBits(kLH5CharCountBits));
  if (n == 0) {
    const unsigned v = in.GetBits(kLH5CharCountBits);
    if (v >= static_cast<unsigned>(kLH5CharCount)) ThrowBadDecodeTable();
    std::fill(charLen, charLen + kLH5CharCount, uint8_t{0});
    std::fill(t.CharTable.get(), t.CharTable.get() + (1 << kLH5CharTableBits), static_cast<uint16_t>(v));
    return;
  }
  if (n > kLH5CharCount) ThrowBadDecodeTable();
  int i = 0;
  while (i < n) {
    const uint64_t bits = in.Peek64();
    unsigned c = t.AuxTable[bits >> (64 - kLH5AuxTableBits)];
    if (c >= static_cast<unsigned>(kLH5PreCount))
      c = WalkDecodeTree(t, c, bits << kLH5AuxTableBits, kLH5PreCount, kLH5MaxCodeLen - kLH5AuxTableBits);
    in.FillBitBuf(t.AuxLen[c]);
    if (c >= static_cast<unsigned>(kPreCodeLengthBias + 1)) {
      charLen[i++] = static_cast<uint8_t>(c - kPreCodeLengthBias);
      continue;
    }
    int zeros = 1;
    if (c == 1)
      zeros = static_cast<int>(in.GetBits(kCharZeroRunShortBits)) + kCharZeroRunShortBase;
    else if (c == 2)
      zeros = static_cast<int>(in.GetBits(kCharZeroRunLongBits)) + kCharZeroRunLongBase;
    if (zeros > kLH5CharCount - i) ThrowBadDecodeTable();
    std::memset(charLen + i, 0, static_cast<size_t>(zeros));
    i += zeros;
  }
  if (i < kLH5CharCount) std::memset(charLen + i, 0, static_cast<size_t>(kLH5CharCount - i));
  MakeDecodeTable(t, kLH5CharCount, charLen, kLH5CharTableBits, t.CharTable.get());
}

uint32_t ReadBlockHeader(LH5Tables& t, TLH5BitReader& in) {
  uint32_t size = in.GetBits(kLH5BlockSizeBits);
  if (size == 0) size = 1u << kLH5BlockSizeBits;  // the 16-bit count wraps
  ReadAuxLengths(t, in, kLH5PreCount, kLH5PreCountBits, kLH5PreSpecialIndex);
  ReadCharLengths(t, in);
  ReadAuxLengths(t, in, kLH5PosCount, kLH5PosCountBits, kLH5NoSpecialIndex);
  return size;
}

}  // namespace wendrix
