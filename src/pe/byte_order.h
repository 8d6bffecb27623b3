// Little-endian fields of executable headers, read and written at byte offsets. Callers check
// the bounds first.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace wendrix::pe {

inline uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
inline void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint16_t Get16(const std::vector<uint8_t>& b, size_t at) { return Get16(b.data() + at); }
inline uint32_t Get32(const std::vector<uint8_t>& b, size_t at) { return Get32(b.data() + at); }
inline void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { Put16(b.data() + at, v); }
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { Put32(b.data() + at, v); }

// value rounded up to a multiple of alignment (a power of two), in 64 bits so it cannot wrap.
inline uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

}  // namespace wendrix::pe
