// The shape of a resource directory as the loader reads it: tables of 16 bytes followed by
// entries of 8, data entries of 16, and the high bits that mark names and subdirectories.
#pragma once
#include <cstddef>
#include <cstdint>

namespace wendrix::pe {

inline constexpr uint32_t kSubdirectoryBit = 0x80000000;
inline constexpr uint32_t kNameBit = 0x80000000;
inline constexpr size_t kTableSize = 16;
inline constexpr size_t kEntrySize = 8;
inline constexpr size_t kDataEntrySize = 16;

}  // namespace wendrix::pe
