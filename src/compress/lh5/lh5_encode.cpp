// The "LH5" encoder: lazy parse over the match finder, a symbol buffer per block, and the block
// writer that sends each block's three codes and then its symbols.
#include <algorithm>
#include <cstring>

#include "compress/lh5/lh5.h"
#include "compress/lh5/lh5_huffman.h"
#include "compress/lh5/lh5_match.h"
#include "compress/lh5/lh5_split_matches.h"

namespace wendrix {
namespace {

constexpr int kBytesPerFlush = 4;
constexpr int kFlushBits = 8 * kBytesPerFlush;
constexpr unsigned kFirstFlag = 0x80;
constexpr int kSymbolsPerFlag = 8;
constexpr int kZeroRunShortMax = 18;  // pre-code symbol 1 and 4 bits: 3 to 18 zeros
constexpr int kZeroRunPair = 19;      // one zero, then a run of 18
constexpr int kZeroRunLongBase = 20;  // pre-code symbol 2 and 9 bits: 20 and more zeros
constexpr int kPlainLengthMax = 6;    // longer aux lengths are sent as 111 plus unary
constexpr unsigned kUnaryLengthBits = 0xFFFE;

// Number of significant bits of d (0 for 0): the distance class of distance d + 1.
inline int BitLength(unsigned d) { return d == 0 ? 0 : 32 - __builtin_clz(d); }

// Bits from the top of each byte down. Pending bits sit at the top of a 64-bit word and leave
// in whole bytes; the block writer lets out every complete byte before it returns, so bytes
// reach WriteTargetByte before any further source byte is read, as with a byte-wide writer.
class TLH5BitWriter {
 public:
  TLH5BitWriter(TCodingState& s, LH5Tables& t) : s_(s), t_(t), acc_(t.BitBuf), pending_(t.BitCount) {}
  ~TLH5BitWriter() {
    t_.BitBuf = acc_;
    t_.BitCount = pending_;
  }
  TLH5BitWriter(const TLH5BitWriter&) = delete;
  TLH5BitWriter& operator=(const TLH5BitWriter&) = delete;

  // Writes the top n bits of the 16-bit value x (the rest of x is zero).
  void PutCode(int n, unsigned x) {
    acc_ |= static_cast<uint64_t>(x) << (48 - pending_);
    pending_ += n;
    if (pending_ >= kFlushBits) {
      Emit(kBytesPerFlush);
    }
  }
  // Writes the low n bits of v.
  void PutBits(int n, unsigned v) {
    if (n > 0) PutCode(n, (v << (16 - n)) & 0xFFFF);
  }
  // Lets out every complete byte; a partial byte stays.
  void FlushBytes() { Emit(pending_ / 8); }

 private:
  void Emit(int bytes) {
    if (s_.OutStop - s_.OutPos >= 8) {
      uint64_t word = acc_;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      word = __builtin_bswap64(word);
#endif
      std::memcpy(s_.OutPos, &word, 8);  // only the first `bytes` count; the rest is overwritten later
      s_.OutPos += bytes;
    } else {
      for (int i = 0; i < bytes; ++i) WriteTargetByte(s_, static_cast<uint8_t>(acc_ >> (56 - 8 * i)));
    }
    acc_ = bytes == 8 ? 0 : acc_ << (8 * bytes);
    pending_ -= 8 * bytes;
  }

  TCodingState& s_;
  LH5Tables& t_;
  uint64_t acc_;
  int pending_;
};

// Frequencies of the pre-code symbols that WriteCharLengths will send.
void CountPreFreq(LH5Tables& t, int used) {
  std::fill(t.PreFreq, t.PreFreq + kLH5PreCount, uint16_t{0});
  const uint8_t* len = t.CharLen.get();
  for (int i = 0; i < used;) {
    const int k = len[i++];
    if (k != 0) {
      ++t.PreFreq[k + 2];
      continue;
    }
    int zeros = 1;
    while (i < used && len[i] == 0) ++i, ++zeros;
    if (zeros <= 2) {
      t.PreFreq[0] = static_cast<uint16_t>(t.PreFreq[0] + zeros);
    } else if (zeros <= kZeroRunShortMax) {
      ++t.PreFreq[1];
    } else if (zeros == kZeroRunPair) {
      ++t.PreFreq[0];
      ++t.PreFreq[1];
    } else {
      ++t.PreFreq[2];
    }
  }
}

// Symbols up to the last one with a code.
int UsedSymbols(const uint8_t* len, int count) {
  while (count > 0 && len[count - 1] == 0) --count;
  return count;
}

void WriteAuxLengths(LH5Tables& t, TLH5BitWriter& out, int SymbolCount, int CountBits, int SpecialIndex) {
  const int used = UsedSymbols(t.AuxLen, SymbolCount);
  out.PutBits(CountBits, static_cast<unsigned>(used));
  for (int i = 0; i < used;) {
    const int k = t.AuxLen[i++];
    if (k <= kPlainLengthMax)
      out.PutBits(3, static_cast<unsigned>(k));
    else
      out.PutBits(k - 3, kUnaryLengthBits);
    if (i == SpecialIndex) {
      while (i < kLH5PreSpecialIndex + 3 && t.AuxLen[i] == 0) ++i;
      out.PutBits(2, static_cast<unsigned>(i - kLH5PreSpecialIndex));
    }
  }
}

void WriteCharLengths(LH5Tables& t, TLH5BitWriter& out, int used) {
  const uint8_t* len = t.CharLen.get();
  auto putPre = [&](int symbol) { out.PutCode(t.AuxLen[symbol], t.AuxCode[symbol]); };
  out.PutBits(kLH5CharCountBits, static_cast<unsigned>(used));
  for (int i = 0; i < used;) {
    const int k = len[i++];
    if (k != 0) {
      putPre(k + 2);
      continue;
    }
    int zeros = 1;
    while (i < used && len[i] == 0) ++i, ++zeros;
    if (zeros <= 2) {
      for (int z = 0; z < zeros; ++z) putPre(0);
    } else if (zeros <= kZeroRunShortMax) {
      putPre(1);
      out.PutBits(4, static_cast<unsigned>(zeros - 3));
    } else if (zeros == kZeroRunPair) {
      putPre(0);
      putPre(1);
      out.PutBits(4, 15);
    } else {
      putPre(2);
      out.PutBits(kLH5CharCountBits, static_cast<unsigned>(zeros - kZeroRunLongBase));
    }
  }
}

// Codes the buffered block: its size, its three codes, then its symbols.
void SendBlock(TCodingState& s, LH5Tables& t) {
  TLH5BitWriter out(s, t);
  uint16_t* charFreq = t.CharFreq.get();
  int root = MakeHuffmanTree(t, kLH5CharCount, charFreq, t.CharLen.get(), t.CharCode.get());
  const unsigned size = charFreq[root];
  out.PutBits(kLH5BlockSizeBits, size);
  if (root >= kLH5CharCount) {
    const int used = UsedSymbols(t.CharLen.get(), kLH5CharCount);
    CountPreFreq(t, used);
    root = MakeHuffmanTree(t, kLH5PreCount, t.PreFreq, t.AuxLen, t.AuxCode.get());
    if (root >= kLH5PreCount) {
      WriteAuxLengths(t, out, kLH5PreCount, kLH5PreCountBits, kLH5PreSpecialIndex);
    } else {
      out.PutBits(kLH5PreCountBits, 0);
      out.PutBits(kLH5PreCountBits, static_cast<unsigned>(root));
    }
    WriteCharLengths(t, out, used);
  } else {
    out.PutBits(kLH5PreCountBits, 0);
    out.PutBits(kLH5PreCountBits, 0);
    out.PutBits(kLH5CharCountBits, 0);
    out.PutBits(kLH5CharCountBits, static_cast<unsigned>(root));
  }
  root = MakeHuffmanTree(t, kLH5PosCount, t.PosFreq, t.AuxLen, t.AuxCode.get());
  if (root >= kLH5PosCount) {
    WriteAuxLengths(t, out, kLH5PosCount, kLH5PosCountBits, kLH5NoSpecialIndex);
  } else {
    out.PutBits(kLH5PosCountBits, 0);
    out.PutBits(kLH5PosCountBits, static_cast<unsigned>(root));
  }

  const uint8_t* symBuf = t.SymBuf.get();
  const uint8_t* charLen = t.CharLen.get();
  const uint16_t* charCode = t.CharCode.get();
  unsigned flags = 0;
  for (unsigned i = 0, p = 0; i < size; ++i) {
    if (i % kSymbolsPerFlag == 0)
      flags = symBuf[p++];
    else
      flags <<= 1;
    if (flags & kFirstFlag) {
      const unsigned c = symBuf[p] + 256u;
      out.PutCode(charLen[c], charCode[c]);
      const unsigned d = (unsigned{symBuf[p + 1]} << 8) | symBuf[p + 2];
      p += 3;
      const int b = BitLength(d);
      out.PutCode(t.AuxLen[b], t.AuxCode[b]);
      if (b > 1) out.PutBits(b - 1, d);
    } else {
      const unsigned c = symBuf[p++];
      out.PutCode(charLen[c], charCode[c]);
    }
  }
  out.FlushBytes();
  std::memset(charFreq, 0, kLH5CharCount * sizeof(uint16_t));
  std::fill(t.PosFreq, t.PosFreq + kLH5PosCount, uint16_t{0});
}

// Buffers a literal (c < 256) or a match (c = length + 253, d = distance - 1).
inline void PutSymbol(TCodingState& s, LH5Tables& t, unsigned c, unsigned d) {
  uint8_t* symBuf = t.SymBuf.get();
  t.FlagMask >>= 1;
  if (t.FlagMask == 0) {
    t.FlagMask = kFirstFlag;
    if (t.SymBufPos >= kLH5SymBufFlushAt) {
      SendBlock(s, t);
      t.SymBufPos = 0;
    }
    t.FlagPos = t.SymBufPos;
    symBuf[t.FlagPos] = 0;
    ++t.SymBufPos;
  }
  symBuf[t.SymBufPos++] = static_cast<uint8_t>(c);
  ++t.CharFreq[c];
  if (c >= 256) {
    symBuf[t.FlagPos] = static_cast<uint8_t>(symBuf[t.FlagPos] | t.FlagMask);
    symBuf[t.SymBufPos] = static_cast<uint8_t>(d >> 8);
    symBuf[t.SymBufPos + 1] = static_cast<uint8_t>(d);
    t.SymBufPos += 2;
    ++t.PosFreq[BitLength(d)];
  }
}

void FinishStream(TCodingState& s, LH5Tables& t) {
  SendBlock(s, t);
  TLH5BitWriter out(s, t);
  out.PutBits(kLH5EndPadBits, 0);
  out.FlushBytes();
}

// The tokens as the single-finder loop below chooses them, from the matches of each position.
void EncodeFromMatches(TCodingState& s, LH5Tables& t, TLH5SplitMatches& matches) {
  uint32_t found = matches.Take();
  for (int64_t cur = 0; matches.Before(cur);) {
    const int lastLen = static_cast<int>(found >> 16);
    const unsigned lastDistance = found & 0xFFFF;
    found = matches.Take();
    if (lastLen < static_cast<int>(found >> 16) || lastLen < kLH5MinMatch) {
      PutSymbol(s, t, matches.ByteAt(cur), 0);
      ++cur;
    } else {
      PutSymbol(s, t, static_cast<unsigned>(lastLen + kLH5LengthBias), (lastDistance - 1) & kLH5WindowMask);
      // As below, only the last of the positions passed over is cut to the source.
      for (int k = lastLen - 1; k > 1; --k) matches.Take(/*cut=*/false);
      found = matches.Take();
      cur += lastLen;
    }
  }
  FinishStream(s, t);
}

}  // namespace

void LH5Encode(TCodingState& State) {
  TLH5TablesGuard guard(State, /*ForEncoder=*/true);
  LH5Tables& t = *State.LH5;
  std::memset(t.CharFreq.get(), 0, kLH5CharCount * sizeof(uint16_t));
  std::memset(t.PosFreq, 0, sizeof t.PosFreq);
  t.SymBuf[0] = 0;
  t.SymBufPos = 0;
  t.FlagMask = 0;
  t.FlagPos = 0;
  t.BitBuf = 0;
  t.BitCount = 0;
  if (LH5SplitWorthIt(State)) {
    TLH5SplitMatches matches(State, t);
    if (matches.Begin()) {
      if (matches.Before(0)) EncodeFromMatches(State, t, matches);  // else empty: no output at all
      return;
    }
  }
  TLH5MatchFinder finder(State, t);
  if (!finder.Start()) return;  // an empty source gives no output at all
  const uint8_t* text = t.Window.get();
  while (t.Remaining > 0) {
    // Lazy by one position: a match is taken only if the next position's is not longer.
    const int lastLen = t.MatchLen;
    const int lastPos = t.MatchPos;
    finder.AdvancePosition();
    CutMatchToSource(t);
    if (lastLen < t.MatchLen || lastLen < kLH5MinMatch) {
      PutSymbol(State, t, text[t.CurPos - 1], 0);
    } else {
      PutSymbol(State, t, static_cast<unsigned>(lastLen + kLH5LengthBias),
                static_cast<unsigned>(t.CurPos - lastPos - 2) & kLH5WindowMask);
      for (int k = lastLen - 1; k > 0; --k) finder.AdvancePosition();
      CutMatchToSource(t);
    }
  }
  FinishStream(State, t);
}

}  // namespace wendrix
