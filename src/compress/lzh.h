// The "LZH" method: LZ77 over a 4096-byte window, literals and lengths in one adaptive Huffman
// code, offsets in a fixed prefix code.
#pragma once
#include <cstdint>

#include "compress/coding_state.h"

namespace wendrix {

// Expands exactly Destsize bytes (the last match may run past it). Never raises on damaged
// input and never reads or writes outside its tables: a damaged stream gives wrong bytes
// that the caller's checksum reports; a short one reads as zero bits.
void LzhExpand(TCodingState& state, int32_t Destsize);
// Codes the whole source. Raises EUnableToCompress through WriteTargetByte.
void LzhCompress(TCodingState& state);

}  // namespace wendrix
