// The "LH5" method: LZ77 over an 8192-byte window with static Huffman codes per block.
#pragma once
#include <cstdint>

#include "compress/coding_state.h"

namespace wendrix {

// Expands ExpandedSize bytes (the last match may run past it). Raises ELZHBadDecodeTable on
// code tables the stream cannot hold; never reads or writes outside its tables.
void LH5Decode(TCodingState& state, int32_t ExpandedSize);
// Codes the whole source. Raises EUnableToCompress through WriteTargetByte.
void LH5Encode(TCodingState& state);

}  // namespace wendrix
