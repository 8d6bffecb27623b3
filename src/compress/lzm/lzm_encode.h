// The LZMA encoder side of the LZM method: whole buffers in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compress/lzm/lzm.h"

namespace wendrix {

// The encoder's settings beyond the dictionary: the SDK's at its level 9 (the binary-tree match
// finder, 64 fast bytes, 48 match-finder cycles, 3 literal context bits), kept by measurement
// (README, LZM): 273 fast bytes and 256 cycles, or 1 or 4 literal context bits, came out no
// smaller on programs.
struct TLzmTuning {
  int FastBytes = 64;
  uint32_t Cycles = 0;  // 0: the SDK's own for the fast bytes
  int LiteralContext = 3;
};

// Codes size bytes into an LZMA stream (no end marker) with the given dictionary (clamped to
// the SDK's range, and to the data when smaller); props receives the 5 property bytes. Raises
// EUnableToCompress when the stream would pass limit bytes.
std::vector<uint8_t> LzmEncodeBuffer(const uint8_t* data, size_t size, uint32_t dictionary, size_t limit,
                                     uint8_t props[kLzmPropsSize], const TLzmTuning& tuning = {});

}  // namespace wendrix
