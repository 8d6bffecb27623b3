// The "LH5" decoder's main loop.
#include <algorithm>
#include <cstring>

#include "compress/lh5/lh5.h"
#include "compress/lh5/lh5_decode.h"

namespace wendrix {
namespace {

// The most bits one symbol can take: a character code, a position code and 12 plain bits.
constexpr int kMaxSymbolBits = kLH5MaxCodeLen + kLH5MaxCodeLen + (kLH5PosCount - 2);
// The window is kept as a straight run of text whose last 8,192 bytes are the history; when
// the position passes kSlideAt the history moves back to the start in one piece.
constexpr int kHistoryStart = kLH5WindowSize;
constexpr int kSlideAt = kLH5DecoderSlideAt;
constexpr int kWordCopyMinDistance = 8;

// Target bytes go out from the window itself: the bytes decoded since the last hand-over are
// passed to the coding state's buffer in one piece as soon as they no longer fit in the room
// it had left, that is, after the same symbol whose bytes would have made a byte-wide writer
// flush. Flushes therefore reach Dest at the same points between source reads as before; bytes
// held when an exception leaves would have sat unflushed in the state's buffer, which is
// dropped then too.
class TLH5Output {
 public:
  TLH5Output(TCodingState& s, const uint8_t* from) : s_(s) { Restart(from); }

  // Past this point the window's bytes no longer fit in the room the state's buffer had left.
  const uint8_t* FlushAt() const { return flushAt_; }
  // Hands over every byte up to end, then counts from there.
  void HandOver(const uint8_t* end) {
    const uint8_t* p = pending_;
    while (p != end) {
      const size_t n = static_cast<size_t>(std::min(end - p, s_.OutStop - s_.OutPos));
      if (n > 0) {
        std::memcpy(s_.OutPos, p, n);
        s_.OutPos += n;
        p += n;
      } else {
        s_.WriteTargetByteSlow(*p++);
      }
    }
    Restart(end);
  }
  void Restart(const uint8_t* from) {
    pending_ = from;
    flushAt_ = from + (s_.OutStop - s_.OutPos);
  }

 private:
  TCodingState& s_;
  const uint8_t* pending_ = nullptr;  // first byte not handed over
  const uint8_t* flushAt_ = nullptr;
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
  if (ExpandedSize < 0) {  // nothing to produce
    in.Finish();
    return;
  }
  uint8_t* const window = t.Window.get();
  const uint16_t* const charTable = t.CharTable.get();
  const uint8_t* const charLen = t.CharLen.get();
  std::memset(window, kLH5InitialWindowByte, kHistoryStart);
  uint8_t* const history = window + kHistoryStart;
  uint8_t* const slideAt = window + kSlideAt;
  // Bytes still to produce from history on, and where they end; when that is beyond the
  // longest reach of this pass (a match begun just before slideAt), end stands there, where no
  // match is cut and p never arrives.
  int64_t left = ExpandedSize;
  auto endOfPass = [&] { return history + std::min<int64_t>(left, kSlideAt - kHistoryStart + kLH5MaxMatch); };
  uint8_t* p = history;
  uint8_t* end = endOfPass();
  uint32_t blockLeft = 0;
  TLH5Output out(State, p);
  // One comparison per symbol: past check, output is due, the history moves back, or the
  // size is reached.
  auto nextCheck = [&] { return std::min<const uint8_t*>({out.FlushAt(), slideAt - 1, end - 1}); };
  const uint8_t* check = nextCheck();

  for (;;) {
    if (blockLeft == 0) blockLeft = ReadBlockHeader(t, in);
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
      *p++ = static_cast<uint8_t>(c);
    } else {
      // A match that runs past the size asked for is cut there.
      const int length = static_cast<int>(std::min<std::ptrdiff_t>(static_cast<int>(c) - kLH5LengthBias, end - p));
      CopyMatch(p, static_cast<int>(distance) + 1, length);
      p += length;
    }
    if (p <= check) [[likely]]
      continue;

    if (p > out.FlushAt()) out.HandOver(p);
    if (p >= end) break;
    if (p >= slideAt) {
      out.HandOver(p);
      left -= p - history;
      std::memmove(window, p - kLH5WindowSize, kLH5WindowSize);
      p = history;
      out.Restart(p);
      end = endOfPass();
    }
    check = nextCheck();
  }
  out.HandOver(p);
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
