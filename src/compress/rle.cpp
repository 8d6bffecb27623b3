/*
 * RLE coding straight on the coding state. Bytes pass through ReadSourceByte and WriteTargetByte.
 * The run fields First, InRun, LastByte and RunCount live in the state itself, which RunMethod
 * resets before each call.
 */
#include "compress/rle.h"

namespace wendrix {
namespace {

void WriteLiteral(TCodingState& s, uint8_t b) {
  WriteTargetByte(s, b);
  if (b == RleFlag) WriteTargetByte(s, 0);
}

}  // namespace

void WriteRun(TCodingState& s, int32_t n, uint8_t b) {
  if (n == 0 || n > 2) {
    WriteTargetByte(s, RleFlag);
    WriteTargetByte(s, static_cast<uint8_t>(n));
  } else if (n == 2) {
    WriteTargetByte(s, b);
  }
}

void RleCompress(TCodingState& s) {
  for (;;) {
    uint8_t b = ReadSourceByte(s);
    if (s.EndOfSource) {
      if (s.InRun) WriteRun(s, s.RunCount, s.LastByte);
      return;
    }
    if (s.InRun) {
      if (b == s.LastByte && s.RunCount < 255) {
        ++s.RunCount;
      } else {
        WriteRun(s, s.RunCount, s.LastByte);
        s.LastByte = b;
        WriteLiteral(s, b);
        s.InRun = false;
      }
    } else {
      if (b == RleFlag) {
        WriteLiteral(s, b);
      } else if (b == s.LastByte && !s.First) {
        s.RunCount = 2;
        s.InRun = true;
      } else {
        WriteTargetByte(s, b);
      }
      s.LastByte = b;
    }
    s.First = false;
  }
}

void RleExpand(TCodingState& s) {
  for (;;) {
    uint8_t b = ReadSourceByte(s);
    if (s.EndOfSource) return;
    if (b != RleFlag) {
      WriteTargetByte(s, b);
    } else {
      uint8_t n = ReadSourceByte(s);  // reads as 0 at the end of the source
      if (n == 0) {
        WriteTargetByte(s, RleFlag);
      } else {
        // The run's first byte is already out as a literal, so n - 1 copies complete it. After a
        // flag, LastByte becomes RleFlag.
        for (int i = 1; i < n; ++i) WriteTargetByte(s, s.LastByte);
      }
    }
    s.LastByte = b;
  }
}

}  // namespace wendrix
