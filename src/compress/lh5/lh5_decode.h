// Building blocks of the "LH5" decoder: code tables, block headers and symbol reading. Every
// routine raises ELZHBadDecodeTable on code tables that a stream cannot hold, before any
// array is read or written out of its bounds.
#pragma once
#include <cstdint>
#include <vector>

#include "compress/exceptions.h"
#include "compress/lh5/lh5_bit_reader.h"
#include "compress/lh5/lh5_tables.h"

namespace wendrix {

// A lookup-table entry no code covers (a code table whose lengths are all zero).
inline constexpr uint16_t kLH5EmptyEntry = 0xFFFF;

[[noreturn]] inline void ThrowBadDecodeTable() { throw ELZHBadDecodeTable(kMsgBadDecodeTable); }

// Builds Table (2^TableBits entries) for the canonical code of Lengths[0..SymbolCount-1];
// codes longer than TableBits continue as tree nodes numbered from SymbolCount. Lengths must
// form a complete prefix code, or all be zero (then every entry is empty and a lookup raises).
void MakeDecodeTable(LH5Tables& t, int SymbolCount, const uint8_t* Lengths, int TableBits, uint16_t* Table);
// Reads the lengths of the pre-code (19, 5, 3) or of the position code (14, 4, -1) into AuxLen
// and builds AuxTable.
void ReadAuxLengths(LH5Tables& t, TLH5BitReader& in, int SymbolCount, int CountBits, int SpecialIndex);
// Reads the 510 character-code lengths through the pre-code and builds CharTable.
void ReadCharLengths(LH5Tables& t, TLH5BitReader& in);
// Reads a block header and its three codes; returns the block's symbol count (1 to 65,536).
uint32_t ReadBlockHeader(LH5Tables& t, TLH5BitReader& in);

// Follows tree nodes from a table entry of a code longer than the table; bits holds the bits
// after the table's, first in bit 63.
[[gnu::noinline]] unsigned WalkDecodeTree(const LH5Tables& t, unsigned node, uint64_t bits, unsigned symbolCount,
                                          int maxSteps);

// The next character-code symbol (0 to 509). kChecked tops the reader up after each code;
// unchecked, the caller has reserved enough bits for the whole symbol.
template <bool kChecked>
inline unsigned DecodeCharCode(const LH5Tables& t, const uint16_t* charTable, const uint8_t* charLen,
                               TLH5BitReader& in) {
  uint64_t bits = in.Peek64();
  unsigned j = charTable[bits >> (64 - kLH5CharTableBits)];
  if (j >= kLH5CharCount) [[unlikely]]
    j = WalkDecodeTree(t, j, bits << kLH5CharTableBits, kLH5CharCount, kLH5MaxCodeLen - kLH5CharTableBits);
  if constexpr (kChecked)
    in.FillBitBuf(charLen[j]);
  else
    in.SkipUnchecked(charLen[j]);
  return j;
}

// The next distance minus one (0 to 8,191).
template <bool kChecked>
inline unsigned DecodeDistance(const LH5Tables& t, TLH5BitReader& in) {
  uint64_t bits = in.Peek64();
  unsigned j = t.AuxTable[bits >> (64 - kLH5AuxTableBits)];
  if (j >= kLH5PosCount) [[unlikely]]
    j = WalkDecodeTree(t, j, bits << kLH5AuxTableBits, kLH5PosCount, kLH5MaxCodeLen - kLH5AuxTableBits);
  if (j <= 1) {
    if constexpr (kChecked)
      in.FillBitBuf(t.AuxLen[j]);
    else
      in.SkipUnchecked(t.AuxLen[j]);
    return j;
  }
  int extraBits = static_cast<int>(j) - 1;
  if constexpr (kChecked) {
    in.FillBitBuf(t.AuxLen[j]);
    return (1u << extraBits) + in.GetBits(extraBits);
  } else {
    int codeLen = t.AuxLen[j];
    unsigned extra = static_cast<unsigned>((in.Peek64() << codeLen) >> (64 - extraBits));
    in.SkipUnchecked(codeLen + extraBits);
    return (1u << extraBits) + extra;
  }
}

// The next character-code symbol, starting a new block when the current one is used up.
unsigned ReadCharSymbol(LH5Tables& t, TLH5BitReader& in);
// The next distance minus one.
unsigned ReadDistance(LH5Tables& t, TLH5BitReader& in);

// One decoded symbol: a literal byte (0-255) or a match length + 253 with its distance - 1.
struct TLH5Symbol {
  uint16_t symbol;
  uint16_t distance;
  bool operator==(const TLH5Symbol&) const = default;
};

// The symbols LH5Decode would act on for ExpandedSize bytes of output, read from the state's
// source; writes nothing. A diagnostic view of a stream's parse.
std::vector<TLH5Symbol> LH5ReadSymbols(TCodingState& State, int32_t ExpandedSize);

}  // namespace wendrix
