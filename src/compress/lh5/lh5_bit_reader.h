// The "LH5" decoder's bit reader: most significant bit of each byte first.
//
// Past the end of the source the byte-at-a-time reader sees zero bits, and a valid stream
// leaves up to 16 of them in its look-ahead when its last code ends on its last bit (the
// encoder pads only the last byte). So the reader holds exactly 16 zero bits after the data;
// a code that takes one of them reads beyond the data, and the reader raises EDataEndsEarly.
//
// It holds up to 64 bits, taken straight from the coding state's input buffer, but it behaves
// exactly as a reader that keeps the next 16 bits and fetches one byte through ReadSourceByte
// whenever fewer than 16 would be left: bytes already in the buffer are taken early (which has
// no effect anyone can see, and Finish gives back whole bytes taken too early), while
// ReadSourceByte, whose refills read the stream and report progress, is called only at the
// moment that reader would call it.
#pragma once
#include <cstdint>
#include <cstring>

#include "compress/method/coding_state.h"

namespace wendrix {

// The reader's registers, kept apart so that the slow path can take and return them by value
// and the hot loop keeps them in machine registers.
struct TLH5Bits {
  uint64_t bits = 0;  // next bits from bit 63 down; below the valid ones, zeros or the next bits
  int avail = 0;      // valid bits, at least 16 between calls
  const uint8_t* pos = nullptr;  // next buffered byte; equals end when none may be taken
  const uint8_t* end = nullptr;
  bool exhausted = false;  // the source has ended: avail counts its last bits and 16 zero bits
};

// Tops the registers up to at least 16 bits, calling ReadSourceByte only for bytes that are
// needed and not yet buffered. Raises EDataEndsEarly when the source has ended and a code has
// taken bits beyond it.
TLH5Bits RefillLH5BitsSlow(TCodingState& s, TLH5Bits b);

inline uint64_t LoadBigEndian64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  v = __builtin_bswap64(v);
#endif
  return v;
}

class TLH5BitReader {
 public:
  static constexpr int kMinBits = 16;  // the "next 16 bits" the format's codes are read from

  explicit TLH5BitReader(TCodingState& s) : s_(s) {
    b_.pos = s.InPos;
    b_.end = s.EndOfSource ? s.InPos : s.InEnd;
    b_.exhausted = s.EndOfSource;
    if (b_.exhausted) b_.avail = kMinBits;  // the zero bits a reader may hold past the end
  }

  // Reads the first 16 bits.
  void Start() { Refill(); }

  // The next 16 bits, first bit in bit 15.
  uint32_t BitBuf() const { return static_cast<uint32_t>(b_.bits >> 48); }
  // The next 64 bits (only the first 16 are sure to be valid).
  uint64_t Peek64() const { return b_.bits; }
  int Available() const { return b_.avail; }

  // Discards n bits (0 to 16).
  void FillBitBuf(int n) {
    b_.bits <<= n;
    b_.avail -= n;
    if (b_.avail < kMinBits) Refill();
  }
  // Discards n bits without topping up; the caller made sure n bits were available and tops
  // up with EnsureMinimum afterwards.
  void SkipUnchecked(int n) {
    b_.bits <<= n;
    b_.avail -= n;
  }
  void EnsureMinimum() {
    if (b_.avail < kMinBits) Refill();
  }
  // Makes at least want bits (up to 56) available if the buffer holds them, without calling
  // ReadSourceByte; returns whether it could.
  bool TryReserve(int want) {
    if (b_.avail >= want) return true;
    if (b_.end - b_.pos >= 8) {
      FastRefill();
      return true;
    }
    return false;
  }

  // The next n bits (0 to 16) as a number, then discards them.
  uint32_t GetBits(int n) {
    uint32_t v = n == 0 ? 0 : static_cast<uint32_t>(b_.bits >> (64 - n));
    FillBitBuf(n);
    return v;
  }

  // Gives back the whole bytes taken ahead of time, so that the coding state stands where a
  // byte-at-a-time reader would have left it.
  void Finish() {
    if (b_.exhausted) return;
    int extra = (b_.avail - kMinBits) / 8;
    s_.InPos = b_.pos - extra;
  }

 private:
  void FastRefill() {
    b_.bits |= LoadBigEndian64(b_.pos) >> b_.avail;
    b_.pos += (63 - b_.avail) >> 3;
    b_.avail |= 56;
  }
  void Refill() {
    if (b_.end - b_.pos >= 8) {
      FastRefill();
      return;
    }
    b_ = RefillLH5BitsSlow(s_, b_);
  }

  TCodingState& s_;
  TLH5Bits b_;
};

}  // namespace wendrix
