/*
 * RLE coding through a local byte reader and writer over the coding state. A run's first byte goes
 * out as a literal. Its repeats end as one more copy (two equal bytes) or as RleFlag and the
 * count. A literal RleFlag is sent as RleFlag, 0. Both routines keep their run state in locals and
 * put it back when they return or raise.
 */
#include "compress/method/rle.h"

namespace wendrix {
namespace {

void WriteLiteral(TLocalByteIO& io, uint8_t b) {
  io.Write(b);
  if (b == RleFlag) io.Write(0);
}

void WriteRunTo(TLocalByteIO& io, int32_t n, uint8_t b) {
  // Example: A A A A gives A, RleFlag, 4, and the expander writes A and then 3 more A. A count of
  // 1 writes nothing.
  if (n == 0 || n > 2) {
    io.Write(RleFlag);
    io.Write(static_cast<uint8_t>(n));
  } else if (n == 2) {
    io.Write(b);
  }
}

}  // namespace

void WriteRun(TCodingState& s, int32_t n, uint8_t b) {
  TLocalByteIO io(s);
  WriteRunTo(io, n, b);
}

void RleCompress(TCodingState& s) {
  TLocalByteIO io(s);
  // The run state lives in locals while coding and goes back to the state on every way out.
  struct Keep {
    TCodingState& s;
    bool first, inRun;
    uint8_t last;
    int32_t count;
    ~Keep() { s.First = first, s.InRun = inRun, s.LastByte = last, s.RunCount = count; }
  } k{s, s.First, s.InRun, s.LastByte, s.RunCount};
  for (;;) {
    uint8_t b = io.Read();
    if (io.EndOfSource()) {
      if (k.inRun) WriteRunTo(io, k.count, k.last);
      return;
    }
    if (k.inRun) {
      // The cap keeps the count within the uint8_t written after RleFlag.
      if (b == k.last && k.count < 255) {
        ++k.count;
      } else {
        WriteRunTo(io, k.count, k.last);
        k.last = b;
        WriteLiteral(io, b);
        k.inRun = false;
      }
    } else {
      if (b == RleFlag) {
        WriteLiteral(io, b);
      } else if (b == k.last && !k.first) {
        k.count = 2;
        k.inRun = true;
      } else {
        io.Write(b);
      }
      k.last = b;
    }
    k.first = false;
  }
}

void RleExpand(TCodingState& s) {
  TLocalByteIO io(s);
  uint8_t last = s.LastByte;
  struct Keep {
    TCodingState& s;
    uint8_t& last;
    ~Keep() { s.LastByte = last; }
  } keep{s, last};
  for (;;) {
    uint8_t b = io.Read();
    if (io.EndOfSource()) return;
    if (b != RleFlag) {
      io.Write(b);
    } else {
      uint8_t n = io.Read();  // reads as 0 at the end of the source
      if (n == 0) {
        io.Write(RleFlag);
      } else {
        for (int i = 1; i < n; ++i) io.Write(last);
      }
    }
    last = b;
  }
}

}  // namespace wendrix
