/*
 * Builds a one-member level-0 LHA archive around a stream that is already packed. PutLE writes
 * little-endian fields and LhaCrc16 computes the CRC of the original bytes. WrapLhaMember
 * assembles the header, puts its size and byte sum in front, then appends the packed data and the
 * end-of-archive byte.
 */
#include "support/lha_member.h"

#include <stdexcept>

namespace wendrix::test {
namespace {

void PutLE(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

uint16_t LhaCrc16(const uint8_t* data, size_t size, uint16_t crc) {
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // Processes the bits least significant first: shift right, then XOR with 0xA001 whenever the
    // bit shifted out was 1.
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
  }
  return crc;
}

std::vector<uint8_t> WrapLhaMember(const std::string& method, const std::vector<uint8_t>& packed,
                                   const std::vector<uint8_t>& original, const std::string& name) {
  // The header is 22 bytes plus the name, so a 200-byte name gives 222, which still fits the
  // single size byte written in front.
  if (method.size() != 5 || name.size() > 200) throw std::invalid_argument("bad LHA member method or name");
  std::vector<uint8_t> h;
  h.insert(h.end(), method.begin(), method.end());
  PutLE(h, static_cast<uint32_t>(packed.size()), 4);
  PutLE(h, static_cast<uint32_t>(original.size()), 4);
  PutLE(h, (((2001 - 1980) << 9 | 3 << 5 | 3) << 16) | (23 << 11 | 43 << 5), 4);  // a fixed date
  h.push_back(0x20);  // attributes: archive
  h.push_back(0);     // header level 0
  h.push_back(static_cast<uint8_t>(name.size()));
  h.insert(h.end(), name.begin(), name.end());
  PutLE(h, LhaCrc16(original.data(), original.size()), 2);

  // The sum covers only the header bytes after the size and sum bytes, matching what
  // ReadLhaArchive checks.
  uint8_t sum = 0;
  for (uint8_t b : h) sum = static_cast<uint8_t>(sum + b);
  std::vector<uint8_t> out;
  out.push_back(static_cast<uint8_t>(h.size()));
  out.push_back(sum);
  out.insert(out.end(), h.begin(), h.end());
  out.insert(out.end(), packed.begin(), packed.end());
  out.push_back(0);  // end of archive
  return out;
}

}  // namespace wendrix::test
