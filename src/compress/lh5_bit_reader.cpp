#include "compress/lh5_bit_reader.h"

namespace wendrix {
namespace {

constexpr int kMaxBufferedBits = 56;  // keeps every shift below 64

}  // namespace

TLH5Bits RefillLH5BitsSlow(TCodingState& s, TLH5Bits b) {
  // Drop whatever the word-wide refill left below the valid bits: from here on bytes come one
  // at a time and may not be the ones that followed in the old buffer.
  b.bits = b.avail == 0 ? 0 : b.bits & (~uint64_t{0} << (64 - b.avail));
  while (b.avail <= kMaxBufferedBits - 8 && b.pos != b.end) {
    b.bits |= uint64_t{*b.pos++} << (kMaxBufferedBits - b.avail);
    b.avail += 8;
  }
  while (b.avail < TLH5BitReader::kMinBits) {
    if (b.exhausted) {
      b.avail = kMaxBufferedBits;  // zeros past the end
      break;
    }
    s.InPos = b.pos;
    uint8_t byte = ReadSourceByte(s);
    b.bits |= uint64_t{byte} << (kMaxBufferedBits - b.avail);
    b.avail += 8;
    b.pos = s.InPos;
    if (s.EndOfSource) {
      b.exhausted = true;
      b.end = b.pos;  // a cancelled refill leaves bytes in the buffer that must not be used
    } else {
      b.end = s.InEnd;
    }
  }
  return b;
}

}  // namespace wendrix
