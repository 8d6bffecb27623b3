// The "LZH" decoder: walks the adaptive Huffman tree bit by bit for each symbol, reads an
// offset for each match, and copies through the 4096-byte window.
#include <cstring>

#include "compress/lzh.h"
#include "compress/lzh_tables.h"

namespace wendrix {
namespace {

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | p[i];
  return v;
}

// Source bits, most significant first, left-aligned in a 64-bit buffer. While the source is
// live and the input block holds 8 more bytes, whole bytes are taken from it directly; near a
// block's end bytes are pulled one at a time through ReadSourceByte, only when their bits are
// needed, so refills, progress reports and the end of the source come exactly as they would
// for a byte-at-a-time reader. A byte read at or after the end of the source counts as zero.
class LzhBitReader {
 public:
  explicit LzhBitReader(TCodingState& state) : s_(state) {}

  static constexpr int kFullLevel = 56;

  // Fills the buffer to at least 56 bits if the input block allows it without a refill.
  void TopUp() {
    if (count_ >= kFullLevel || s_.EndOfSource || s_.InEnd - s_.InPos < 8) return;
    const int take = (63 - count_) >> 3;
    const uint64_t bytes = LoadBigEndian64(s_.InPos) >> (64 - 8 * take);
    bits_ |= bytes << (64 - count_ - 8 * take);
    s_.InPos += take;
    count_ += 8 * take;
  }

  void Need(int n) {
    while (count_ < n) PullByte();
  }

  unsigned TakeBit() {
    if (count_ == 0) PullByte();
    const unsigned bit = static_cast<unsigned>(bits_ >> 63);
    bits_ <<= 1;
    --count_;
    return bit;
  }

  // The next n bits (1-32), which Need(n) has made available.
  unsigned Peek(int n) const { return static_cast<unsigned>(bits_ >> (64 - n)); }
  void Skip(int n) {
    bits_ <<= n;
    count_ -= n;
  }

 private:
  void PullByte() {
    uint8_t b = ReadSourceByte(s_);
    if (s_.EndOfSource) b = 0;
    bits_ |= static_cast<uint64_t>(b) << (56 - count_);
    count_ += 8;
  }

  TCodingState& s_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

inline int DecodeSymbol(const LzhModel& m, LzhBitReader& in) {
  int c = m.Child[kLzhRoot];
  do c = m.Child[c + in.TakeBit()];
  while (c < kLzhLeafBase);
  return c - kLzhLeafBase;
}

inline unsigned DecodeOffset(LzhBitReader& in) {
  in.Need(8);
  const LzhOffsetLookup upper = kLzhOffsetDecode[in.Peek(8)];
  const int n = upper.Length + kLzhOffsetLowBits;
  in.Need(n);
  const unsigned offset = static_cast<unsigned>(upper.Upper) << kLzhOffsetLowBits | (in.Peek(n) & 0x3F);
  in.Skip(n);
  return offset;
}

}  // namespace

void LzhExpand(TCodingState& s, int32_t Destsize) {
  if (Destsize <= 0) return;
  LzhTablesGuard guard(s);
  LzhAllocateTables(s, /*withTrees=*/false);
  LzhModel& m = s.Lzh->Model;
  uint8_t* const window = s.Lzh->Window;
  LzhStartModel(m);
  std::memset(window, kLzhWindowFill, kLzhStartPos);
  std::memset(window + kLzhStartPos, kLzhUnwrittenFill, kLzhWindowBytes - kLzhStartPos);

  LzhBitReader in(s);
  unsigned r = kLzhStartPos;
  int64_t produced = 0;
  while (produced < Destsize) {
    in.TopUp();
    const int symbol = DecodeSymbol(m, in);
    LzhUpdateModel(m, symbol);
    if (symbol < kLzhFirstLengthSymbol) {
      const uint8_t b = static_cast<uint8_t>(symbol);
      WriteTargetByte(s, b);
      window[r] = b;
      r = (r + 1) & kLzhWindowMask;
      ++produced;
      continue;
    }
    // Byte by byte: a match closer than its length repeats what it has just written.
    const int length = LzhLengthOfSymbol(symbol);
    unsigned from = r - DecodeOffset(in) - 1;
    for (int k = 0; k < length; ++k) {
      const uint8_t b = window[from++ & kLzhWindowMask];
      WriteTargetByte(s, b);
      window[r] = b;
      r = (r + 1) & kLzhWindowMask;
    }
    produced += length;
  }
}

}  // namespace wendrix
