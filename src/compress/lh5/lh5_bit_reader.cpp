#include "compress/lh5/lh5_bit_reader.h"

#include "compress/exceptions.h"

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
    // Below 16 after the end: the last code took some of the zero bits after the data.
    if (b.exhausted) throw EDataEndsEarly(kMsgDataEndsEarly);
    s.InPos = b.pos;
    uint8_t byte = ReadSourceByte(s);
    b.pos = s.InPos;
    if (s.EndOfSource) {
      // The data's last bits, then the 16 zero bits a byte-at-a-time reader may hold.
      b.exhausted = true;
      b.end = b.pos;  // a cancelled refill leaves bytes in the buffer that must not be used
      b.avail += TLH5BitReader::kMinBits;
      break;
    }
    b.bits |= uint64_t{byte} << (kMaxBufferedBits - b.avail);
    b.avail += 8;
    b.end = s.InEnd;
  }
  return b;
}

}  // namespace wendrix
