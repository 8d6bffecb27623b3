// The "LZH" method: LZ77 over a 4096-byte window, literals and lengths in one adaptive Huffman
// code, offsets in a fixed prefix code.
#pragma once
#include <cstdint>

#include "compress/method/coding_state.h"

namespace wendrix {

// Expands exactly Destsize bytes through WriteTargetByte, cutting a match that runs past it;
// Destsize 0 reads and writes nothing. The stream carries no length of its own. Never reads or
// writes outside its tables: a damaged stream gives wrong bytes that the caller's checksum
// reports. A code that needs a bit beyond the end of the source (or beyond a refill the
// progress handler cancelled) raises EDataEndsEarly before its bytes are written, so a short
// or forged stream fails where its data ends. That and the exceptions of the byte I/O leave it
// after its tables are freed.
void LzhExpand(TCodingState& state, int32_t Destsize);
// Codes the whole source (nothing at all for an empty one); the caller records its size.
// Raises EUnableToCompress through WriteTargetByte when the output passes the limit; the
// tables are freed on every way out.
void LzhCompress(TCodingState& state);

}  // namespace wendrix
