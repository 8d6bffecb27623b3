// The "LH5" decoder's main loop.
#include <algorithm>
#include <cstring>

#include "compress/lh5.h"
#include "compress/lh5_decode.h"

namespace wendrix {
namespace {

// The most bits one symbol can take: a character code, a position code and 12 plain bits.
constexpr int kMaxSymbolBits = kLH5MaxCodeLen + kLH5MaxCodeLen + (kLH5PosCount - 2);
// The window is kept as a straight run of text whose last 8,192 bytes are the history; when
// the position passes kSlideAt the history moves back to the start in one piece.
constexpr int kHistoryStart = kLH5WindowSize;
constexpr int kSlideAt = kLH5DecoderSlideAt;
constexpr int kWordCopyMinDistance = 8;

// Target bytes, written straight into the coding state's buffer while it has room before
// OutStop, otherwise through WriteTargetByte's slow path. The pointers live in locals while
// the loop runs and go back to the state before anything else looks at them.
class TLH5Output {
 public:
  explicit TLH5Output(TCodingState& s) : s_(s), pos_(s.OutPos), stop_(s.OutStop) {}
  ~TLH5Output() { s_.OutPos = pos_; }
  TLH5Output(const TLH5Output&) = delete;
  TLH5Output& operator=(const TLH5Output&) = delete;

  void Put(uint8_t b) {
    if (pos_ != stop_) [[likely]] {
      *pos_++ = b;
      return;
    }
    PutSlow(b);
  }
  // Copies n bytes (at most a match) from p, which may be read up to 7 bytes past its end.
  void PutBlock(const uint8_t* p, int n) {
    if (stop_ - pos_ >= n + 8) [[likely]] {
      // Whole words, the last one partly past n: those bytes are overwritten before anything
      // reads them, and stay before OutStop.
      for (int k = 0; k < n; k += 8) std::memcpy(pos_ + k, p + k, 8);
      pos_ += n;
      return;
    }
    for (int i = 0; i < n; ++i) Put(p[i]);
  }
  void Sync() { s_.OutPos = pos_; }

 private:
  void PutSlow(uint8_t b) {
    s_.OutPos = pos_;
    s_.WriteTargetByteSlow(b);
    pos_ = s_.OutPos;
    stop_ = s_.OutStop;
  }

  TCodingState& s_;
  uint8_t* pos_;
  uint8_t* stop_;
};

// Copies a match of length bytes from distance bytes back; the regions may overlap, in which
// case the copy repeats the recent bytes as a byte-by-byte copy would. May write up to 7 bytes
// past the end of the match.
inline void CopyMatch(uint8_t* dst, int distance, int length) {
  const uint8_t* src = dst - distance;
  if (distance >= kWordCopyMinDistance) {
    for (int k = 0; k < length; k += 8) std::memcpy(dst + k, src + k, 8);
  } else if (distance == 1) {
    const uint64_t run = uint64_t{*src} * 0x0101010101010101u;
    for (int k = 0; k < length; k += 8) std::memcpy(dst + k, &run, 8);
  } else {
    for (int k = 0; k < length; ++k) dst[k] = src[k];
  }
}

}  // namespace

unsigned ReadCharSymbol(LH5Tables& t, TLH5BitReader& in) {
  if (t.BlockLeft == 0) t.BlockLeft = ReadBlockHeader(t, in);
  --t.BlockLeft;
  return DecodeCharCode<true>(t, t.CharTable.get(), t.CharLen.get(), in);
}

unsigned ReadDistance(LH5Tables& t, TLH5BitReader& in) { return DecodeDistance<true>(t, in); }

void LH5Decode(TCodingState& State, int32_t ExpandedSize) {
  if (ExpandedSize == 0) return;
  TLH5TablesGuard guard(State, /*ForEncoder=*/false);
  LH5Tables& t = *State.LH5;
  TLH5BitReader in(State);
  in.Start();
  uint8_t* const window = t.Window.get();
  const uint16_t* const charTable = t.CharTable.get();
  const uint8_t* const charLen = t.CharLen.get();
  std::memset(window, kLH5InitialWindowByte, kHistoryStart);
  int pos = kHistoryStart;
  int64_t written = 0;
  uint32_t blockLeft = 0;
  TLH5Output out(State);

  while (written < ExpandedSize) {
    if (blockLeft == 0) {
      out.Sync();
      blockLeft = ReadBlockHeader(t, in);
    }
    --blockLeft;
    unsigned c;
    unsigned distance = 0;
    if (in.TryReserve(kMaxSymbolBits)) [[likely]] {
      c = DecodeCharCode<false>(t, charTable, charLen, in);
      if (c >= 256) distance = DecodeDistance<false>(t, in);
      in.EnsureMinimum();
    } else {
      c = DecodeCharCode<true>(t, charTable, charLen, in);
      if (c >= 256) distance = DecodeDistance<true>(t, in);
    }

    if (c < 256) {
      window[pos++] = static_cast<uint8_t>(c);
      out.Put(static_cast<uint8_t>(c));
      ++written;
    } else {
      // A match that runs past the size asked for is cut there.
      const int length = static_cast<int>(std::min<int64_t>(static_cast<int>(c) - kLH5LengthBias, ExpandedSize - written));
      CopyMatch(window + pos, static_cast<int>(distance) + 1, length);
      out.PutBlock(window + pos, length);
      pos += length;
      written += length;
    }
    if (pos >= kSlideAt) [[unlikely]] {
      std::memmove(window, window + pos - kLH5WindowSize, kLH5WindowSize);
      pos = kHistoryStart;
    }
  }
  out.Sync();
  in.Finish();
}

std::vector<TLH5Symbol> LH5ReadSymbols(TCodingState& State, int32_t ExpandedSize) {
  std::vector<TLH5Symbol> symbols;
  if (ExpandedSize == 0) return symbols;
  TLH5TablesGuard guard(State, /*ForEncoder=*/false);
  LH5Tables& t = *State.LH5;
  TLH5BitReader in(State);
  in.Start();
  for (int64_t written = 0; written < ExpandedSize;) {
    TLH5Symbol sym{static_cast<uint16_t>(ReadCharSymbol(t, in)), 0};
    if (sym.symbol < 256) {
      ++written;
    } else {
      sym.distance = static_cast<uint16_t>(ReadDistance(t, in));
      written += sym.symbol - kLH5LengthBias;
    }
    symbols.push_back(sym);
  }
  in.Finish();
  return symbols;
}

}  // namespace wendrix
