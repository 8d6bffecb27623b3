// The "LZH" encoder's output side: the bit writer, and symbols and offsets in their codes.
#pragma once
#include <cstdint>

#include "compress/method/coding_state.h"
#include "compress/lzh/lzh_tables.h"

namespace wendrix {

// Bits most significant first, left-aligned in a 64-bit buffer; every whole byte goes out as
// soon as it is complete, so the target sees each byte when a byte-wise writer would send it.
class LzhBitWriter {
 public:
  explicit LzhBitWriter(TCodingState& state) : s_(state) {}

  // The low n bits of code, 1 <= n <= 32.
  void Put(uint32_t code, int n) {
    bits_ |= static_cast<uint64_t>(code) << (64 - count_ - n);
    count_ += n;
    while (count_ >= 8) {
      WriteTargetByte(s_, static_cast<uint8_t>(bits_ >> 56));
      bits_ <<= 8;
      count_ -= 8;
    }
  }

  // The last bits, padded with zeros; nothing when none are pending.
  void Flush() {
    if (count_ > 0) WriteTargetByte(s_, static_cast<uint8_t>(bits_ >> 56));
    bits_ = 0;
    count_ = 0;
  }

 private:
  TCodingState& s_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// The symbol's code is its path from the root: collected leaf first, so each bit goes above
// the ones before it. The model keeps frequencies below 2^15, which bounds a Huffman tree's
// depth well below 32.
inline void LzhWriteSymbol(LzhModel& m, LzhBitWriter& out, int symbol) {
  uint32_t code = 0;
  int n = 0;
  int k = m.Parent[kLzhLeafBase + symbol];
  do {
    code |= static_cast<uint32_t>(k & 1) << n;
    ++n;
    k = m.Parent[k];
  } while (k != kLzhRoot);
  out.Put(code, n);
  LzhUpdateModel(m, symbol);
}

inline void LzhWriteOffset(LzhBitWriter& out, unsigned offset) {
  const LzhOffsetCode upper = kLzhOffsetCodes[offset >> kLzhOffsetLowBits];
  const uint32_t code = static_cast<uint32_t>(upper.Code >> (8 - upper.Length)) << kLzhOffsetLowBits | (offset & 0x3F);
  out.Put(code, upper.Length + kLzhOffsetLowBits);
}

}  // namespace wendrix
