// The "LZH" encoder: a literal or a (length, offset) pair at each step, the longest match from
// the match finder, coded with the adaptive model and the offset prefix code.
#include <cstring>

#include "compress/lzh/lzh.h"
#include "compress/lzh/lzh_compress_split.h"
#include "compress/lzh/lzh_match_finder.h"
#include "compress/lzh/lzh_symbol_writer.h"
#include "compress/lzh/lzh_tables.h"

namespace wendrix {

void LzhCompress(TCodingState& s) {
  if (LzhSplitWorthIt(s) && LzhCompressSplit(s)) return;
  LzhTablesGuard guard(s);
  LzhAllocateTables(s, LzhRole::Encoder);
  LzhModel& m = s.Lzh->Model;
  uint8_t* const window = s.Lzh->Window;
  LzhStartModel(m);
  LzhMatchFinder finder(*s.Lzh->Trees, window);
  finder.Clear();
  std::memset(window, kLzhWindowFill, kLzhStartPos);
  std::memset(window + kLzhStartPos, kLzhUnwrittenFill, kLzhWindowBytes - kLzhStartPos);

  int len = 0;
  while (len < kLzhMaxMatch) {
    const uint8_t c = ReadSourceByte(s);
    if (s.EndOfSource) break;
    window[kLzhStartPos + len++] = c;
  }
  if (len == 0) return;

  // The space strings just before the start reach into the first bytes of the source.
  for (int i = 1; i <= kLzhMaxMatch; ++i) finder.Insert(kLzhStartPos - i);
  finder.Insert(kLzhStartPos);

  LzhBitWriter out(s);
  int oldest = 0;  // the position about to be overwritten
  int r = kLzhStartPos;
  do {
    finder.LimitMatchLen(len);
    int step = finder.MatchLen();
    if (step < kLzhMinMatch) {
      step = 1;
      LzhWriteSymbol(m, out, window[r]);
    } else {
      LzhWriteSymbol(m, out, LzhSymbolOfLength(step));
      LzhWriteOffset(out, static_cast<unsigned>(finder.MatchPos()));
    }
    // Takes in the next byte: the oldest position leaves, the window moves on by one.
    auto advance = [&](uint8_t c) {
      finder.Delete(oldest);
      window[oldest] = c;
      if (oldest < kLzhMaxMatch - 1) window[oldest + kLzhWindowSize] = c;
      oldest = (oldest + 1) & kLzhWindowMask;
      r = (r + 1) & kLzhWindowMask;
    };
    int i = 0;
    while (i < step) {
      const uint8_t c = ReadSourceByte(s);
      if (s.EndOfSource) break;
      advance(c);
      ++i;
      if (i == step) {
        finder.Insert(r);
        break;
      }
      const uint8_t next = ReadSourceByte(s);
      if (s.EndOfSource) {
        finder.Insert(r);
        break;
      }
      // Only the last position of a step needs its match, so two positions whose trees
      // differ (with the next one to leave outside the first's tree) go in side by side.
      const int first = r;
      const int tree = finder.TreeOf(first);
      if (finder.TreeOf((first + 1) & kLzhWindowMask) != tree && !finder.InTree(oldest, tree)) {
        advance(next);
        finder.InsertPair(first, r);
      } else {
        finder.Insert(first);
        advance(next);
        finder.Insert(r);
      }
      ++i;
    }
    // The source has ended: the look-ahead shrinks.
    for (; i < step; ++i) {
      finder.Delete(oldest);
      oldest = (oldest + 1) & kLzhWindowMask;
      r = (r + 1) & kLzhWindowMask;
      if (--len != 0) finder.Insert(r);
    }
  } while (len > 0);
  out.Flush();
}

}  // namespace wendrix
