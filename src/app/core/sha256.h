// SHA-256, for the check of the setup's payload against the hash stored with it.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace wendrix {

class TSha256 {
 public:
  TSha256();
  void Update(const void* data, size_t size);
  // The digest as 64 lower-case hex digits; the object is spent afterwards.
  std::string HexDigest();

 private:
  void Block(const uint8_t* block);

  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

}  // namespace wendrix
