// The "LZH" decoder: walks the adaptive Huffman tree bit by bit for each symbol, reads an
// offset for each match, and copies through the 4096-byte window.
#include <algorithm>
#include <bit>
#include <cstring>

#include "compress/exceptions.h"
#include "compress/lzh/lzh.h"
#include "compress/lzh/lzh_tables.h"

namespace wendrix {
namespace {

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Source bits, most significant first, left-aligned in a 64-bit buffer. While the source is
// live and the input block holds 8 more bytes, whole bytes are taken from it directly; near a
// block's end bytes are pulled one at a time through ReadSourceByte, only when their bits are
// needed, so refills, progress reports and the end of the source come exactly as they would
// for a byte-at-a-time reader.
//
// A byte is pulled only for bits a code is about to take, and the encoder pads only the last
// byte of a stream, so a valid stream never pulls a byte past its end: doing so means a code
// runs beyond the data, and raises EDataEndsEarly.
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

  int Count() const { return count_; }

  // The next n bits (1-32), which Need(n) has made available.
  unsigned Peek(int n) const { return static_cast<unsigned>(bits_ >> (64 - n)); }
  void Skip(int n) {
    bits_ <<= n;
    count_ -= n;
  }

 private:
  void PullByte() {
    const uint8_t b = ReadSourceByte(s_);
    if (s_.EndOfSource) throw EDataEndsEarly(kMsgDataEndsEarly);
    bits_ |= static_cast<uint64_t>(b) << (56 - count_);
    count_ += 8;
  }

  TCodingState& s_;
  uint64_t bits_ = 0;
  int count_ = 0;
};

// The first levels of the code tree as a table: the next six bits give the position they
// lead to, or the leaf that a shorter code reaches. Swaps that near the root are rare (about
// one symbol in a hundred), so the table is rebuilt only when one exchanges a position it
// was read from.
class LzhTopLevels {
 public:
  static constexpr int kBits = 6;
  struct Entry {
    int16_t Node;    // the position kBits deep, or a leaf (kLzhLeafBase + symbol)
    uint8_t Length;  // bits that lead there
  };

  void Invalidate() { stale_ = true; }
  void Watch(int c, int l) {
    if (read_[c] | read_[l]) stale_ = true;
  }
  const Entry& Lookup(const LzhModel& m, unsigned bits) {
    if (stale_) [[unlikely]] Rebuild(m);
    return entries_[bits];
  }

 private:
  void Rebuild(const LzhModel& m) {
    for (int i = 0; i < readCount_; ++i) read_[readList_[i]] = false;
    readCount_ = 0;
    Fill(m, kLzhRoot, 0, 0);
    stale_ = false;
  }

  // position is depth deep, reached by prefix.
  void Fill(const LzhModel& m, int position, int depth, unsigned prefix) {
    if (depth == kBits) {
      entries_[prefix] = {static_cast<int16_t>(position), static_cast<uint8_t>(kBits)};
      return;
    }
    read_[position] = true;
    readList_[readCount_++] = static_cast<int16_t>(position);
    const int c = m.Child[position];
    if (c >= kLzhLeafBase) {
      const unsigned first = prefix << (kBits - depth);
      std::fill(entries_ + first, entries_ + first + (1u << (kBits - depth)),
                Entry{static_cast<int16_t>(c), static_cast<uint8_t>(depth)});
      return;
    }
    Fill(m, c, depth + 1, prefix << 1);
    Fill(m, c + 1, depth + 1, prefix << 1 | 1);
  }

  Entry entries_[1 << kBits] = {};
  bool read_[kLzhNodeCount] = {};
  int16_t readList_[1 << kBits] = {};
  int readCount_ = 0;
  bool stale_ = true;
};

// A code is read from the root towards its leaf, bit 0 choosing the first child.
inline int DecodeSymbol(const LzhModel& m, LzhBitReader& in, LzhTopLevels& top) {
  int c;
  if (in.Count() >= LzhTopLevels::kBits) [[likely]] {
    const LzhTopLevels::Entry e = top.Lookup(m, in.Peek(LzhTopLevels::kBits));
    in.Skip(e.Length);
    c = e.Node < kLzhLeafBase ? m.Child[e.Node] : e.Node;
  } else {
    c = m.Child[kLzhRoot];
  }
  while (c < kLzhLeafBase) c = m.Child[c + in.TakeBit()];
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

inline void Copy8(uint8_t* to, const uint8_t* from) {
  uint64_t v;
  std::memcpy(&v, from, sizeof v);
  std::memcpy(to, &v, sizeof v);
}

// WriteTargetByte for n bytes at from, eight at a time while the target block has room for
// what that writes past the end (from must be readable that far too).
inline void WriteTargetBytes(TCodingState& s, const uint8_t* from, int n) {
  if (s.OutStop - s.OutPos >= n + 7) [[likely]] {
    for (int k = 0; k < n; k += 8) Copy8(s.OutPos + k, from + k);
    s.OutPos += n;
    return;
  }
  for (int k = 0; k < n; ++k) WriteTargetByte(s, from[k]);
}

}  // namespace

void LzhExpand(TCodingState& s, int32_t Destsize) {
  if (Destsize <= 0) return;
  LzhTablesGuard guard(s);
  LzhAllocateTables(s, LzhRole::Decoder);
  LzhModel& m = s.Lzh->Model;
  uint8_t* const history = s.Lzh->History;
  LzhStartModel(m);
  // The ring as it starts, oldest byte first: positions 4036-4095, then 0-4035.
  std::memset(history, kLzhUnwrittenFill, kLzhWindowSize - kLzhStartPos);
  std::memset(history + kLzhWindowSize - kLzhStartPos, kLzhWindowFill, kLzhStartPos);

  LzhBitReader in(s);
  LzhTopLevels top;
  int pos = kLzhWindowSize;  // where the next byte goes in history
  int64_t produced = 0;
  while (produced < Destsize) {
    in.TopUp();
    const int symbol = DecodeSymbol(m, in, top);
    if (m.Freq[kLzhRoot] == kLzhRebuildLimit) top.Invalidate();
    LzhUpdateModel(m, symbol, [&top](int c, int l) { top.Watch(c, l); });
    if (symbol < kLzhFirstLengthSymbol) {
      const uint8_t b = static_cast<uint8_t>(symbol);
      history[pos++] = b;
      WriteTargetByte(s, b);
      ++produced;
    } else {
      const int length = LzhLengthOfSymbol(symbol);
      const int distance = static_cast<int>(DecodeOffset(in)) + 1;
      uint8_t* const to = history + pos;
      const uint8_t* const from = to - distance;
      if (distance >= 8) {
        for (int k = 0; k < length; k += 8) Copy8(to + k, from + k);
      } else {
        // Closer than eight: byte by byte, repeating what it has just written.
        for (int k = 0; k < length; ++k) to[k] = from[k];
      }
      // A match that runs past Destsize is cut there: the stream may hold more than asked for.
      const int64_t wanted = Destsize - produced;
      WriteTargetBytes(s, to, length < wanted ? length : static_cast<int>(wanted));
      pos += length;
      produced += length;
    }
    if (pos >= kLzhWindowSize + kLzhHistoryRun) [[unlikely]] {
      std::memmove(history, history + pos - kLzhWindowSize, kLzhWindowSize);
      pos = kLzhWindowSize;
    }
  }
}

}  // namespace wendrix
