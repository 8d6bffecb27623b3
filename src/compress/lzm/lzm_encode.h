// The LZMA encoder side of the LZM method: whole buffers in memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compress/lzm/lzm.h"

namespace wendrix {

// Codes size bytes into an LZMA stream (no end marker) with the given dictionary (clamped to
// the SDK's range, and to the data when smaller); props receives the 5 property bytes. Raises
// EUnableToCompress when the stream would pass limit bytes.
std::vector<uint8_t> LzmEncodeBuffer(const uint8_t* data, size_t size, uint32_t dictionary, size_t limit,
                                     uint8_t props[kLzmPropsSize]);

}  // namespace wendrix
