// The "LH5" method: LZ77 over an 8192-byte window with static Huffman codes per block; the
// stream is the -lh5- method of the LHA archiver.
#pragma once
#include <cstdint>

#include "compress/method/coding_state.h"

namespace wendrix {

// Expands exactly ExpandedSize bytes, cutting a last match that runs past it (0 reads and
// writes nothing).
// Reads only through the coding state's source, taking no byte before a byte-at-a-time reader
// would. A code that takes a bit beyond the end of the source (or beyond a refill the progress
// handler cancelled) raises EDataEndsEarly before its bytes are written: a short or forged
// stream fails where its data ends. Raises ELZHBadDecodeTable on code tables the stream cannot
// hold (lengths over 16, an incomplete or overfull code, counts or runs past an alphabet, a
// code without symbols that is used); never reads or writes outside its tables.
void LH5Decode(TCodingState& state, int32_t ExpandedSize);
// Codes the whole source (an empty one to nothing at all). Raises EUnableToCompress through
// WriteTargetByte when the output would pass the coding state's limit.
void LH5Encode(TCodingState& state);

}  // namespace wendrix
