// Reads the members of an LHA archive (header levels 0, 1 and 2), for tests that decode other
// archivers' streams. Only what the tests need: method, name, sizes, CRC-16 and packed bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace wendrix::test {

struct LhaMember {
  std::string method;  // "-lh5-", "-lh0-", ...
  std::string name;
  int level = 0;
  uint32_t originalSize = 0;
  uint16_t crc = 0;  // CRC-16 of the original bytes (LhaCrc16)
  std::vector<uint8_t> packed;
};

// Every member up to the end-of-archive mark. Raises std::runtime_error on a header that is
// cut short, has a bad level 0/1 checksum, an unknown level, or data past the archive's end.
std::vector<LhaMember> ReadLhaArchive(const std::vector<uint8_t>& archive);

}  // namespace wendrix::test
