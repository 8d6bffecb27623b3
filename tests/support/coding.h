// Runs one method over bytes in memory, as the archive code does, for tests and fuzzers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "compress/method/coding_state.h"

namespace wendrix::test {

using Bytes = std::vector<uint8_t>;

struct Coded {
  Bytes bytes;
  int32_t checksum = 0;
  int32_t result = 0;
};

// Compresses source with method; unlimited lifts the output limit (the output may then grow).
Coded Encode(uint8_t method, const Bytes& source, int32_t key = 0, bool unlimited = false);
// Expands packed with method to destSize bytes.
Coded Decode(uint8_t method, const Bytes& packed, int32_t destSize, int32_t key = 0, bool unscramble = false);

Bytes FromHex(const std::string& hex);  // "E6 80" -> {0xE6, 0x80}
std::string ToHex(const Bytes& bytes);
Bytes ReadFileBytes(const std::string& path);
uint32_t ByteSum(const Bytes& bytes);

}  // namespace wendrix::test
