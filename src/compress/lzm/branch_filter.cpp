#include "compress/lzm/branch_filter.h"

#include <algorithm>

namespace wendrix {
namespace {

constexpr size_t kInstructionSize = 5;

// A displacement in +-16 MB: its top 8 bits equal bit 24.
bool InRange(uint32_t v) {
  const uint32_t top = v >> 24;
  return top == 0 || top == 0xFF;
}

uint32_t Load32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void Store32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Adds (or subtracts) modulo 2^25 and sign-extends bit 24: a bijection of the range on itself,
// so the decoder meets exactly the instructions the encoder converted.
uint32_t Wrap25(uint32_t v) { return (v & 0x01000000u) ? (v | 0xFE000000u) : (v & 0x01FFFFFFu); }

size_t Convert(uint8_t* data, size_t size, uint32_t offset, bool encode) {
  size_t i = 0;
  while (i + kInstructionSize <= size) {
    const uint8_t op = data[i];
    if (op != 0xE8 && op != 0xE9) {
      ++i;
      continue;
    }
    // The four bytes after an opcode are never taken for another opcode, converted or not: a
    // conversion inside them would change what this one was decided on.
    const uint32_t v = Load32(data + i + 1);
    if (InRange(v)) {
      const uint32_t next = offset + static_cast<uint32_t>(i + kInstructionSize);
      Store32(data + i + 1, Wrap25(encode ? v + next : v - next));
    }
    i += kInstructionSize;
  }
  return i;
}

}  // namespace

void BranchFilterEncode(uint8_t* data, size_t size) { Convert(data, size, 0, true); }

size_t TBranchFilterDecoder::Decode(uint8_t* data, size_t size, uint32_t offset) {
  return Convert(data, size, offset, false);
}

bool IsBranchFilterName(const std::string& storedName) {
  const size_t dot = storedName.find_last_of(".\\/");
  if (dot == std::string::npos || storedName[dot] != '.') return false;
  std::string ext = storedName.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  static const char* const kCode[] = {"exe", "dll", "sys", "ocx", "cpl", "scr", "drv", "efi", "pyd", "acm", "ax"};
  return std::any_of(std::begin(kCode), std::end(kCode), [&](const char* e) { return ext == e; });
}

}  // namespace wendrix
