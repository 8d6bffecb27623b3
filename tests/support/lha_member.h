// Wraps a raw method stream in a one-member LHA archive (level-0 header), so that an LHA tool
// we did not write can check our streams: `lha t` verifies the member's CRC-16.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wendrix::test {

// CRC-16 as LHA computes it (reflected polynomial 0xA001, start value 0).
uint16_t LhaCrc16(const uint8_t* data, size_t size, uint16_t crc = 0);

// A complete archive: one level-0 member named name with method ("-lh1-", "-lh5-"), the packed
// stream, the original bytes' size and CRC, then the end-of-archive byte.
std::vector<uint8_t> WrapLhaMember(const std::string& method, const std::vector<uint8_t>& packed,
                                   const std::vector<uint8_t>& original, const std::string& name);

}  // namespace wendrix::test
