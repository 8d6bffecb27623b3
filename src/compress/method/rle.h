// The "RLE" method: runs of three to 255 equal bytes become the byte, RleFlag and the length.
#pragma once
#include <cstdint>

#include "compress/method/coding_state.h"

namespace wendrix {

inline constexpr uint8_t RleFlag = 0x94;

// Codes the whole source into the target. Raises EUnableToCompress through WriteTargetByte.
void RleCompress(TCodingState& state);
// Expands the whole source; never raises on its own (damage shows in the checksum).
void RleExpand(TCodingState& state);
// Ends a run: RleFlag and the low byte of n when n is 0 or above 2, else n - 1 copies of b.
void WriteRun(TCodingState& state, int32_t n, uint8_t b);

}  // namespace wendrix
