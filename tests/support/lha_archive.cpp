/*
 * Parses an LHA archive one member at a time. TReader bounds-checks every read and assembles
 * little-endian values. ReadExtHeaders walks the chain of extended headers that levels 1 and 2
 * carry. ReadLhaArchive uses both to take each member's method, sizes, name, CRC and packed bytes.
 * Each member's data ends where the next header begins. The loop stops at a zero byte in header
 * position or at the end of the vector.
 */
#include "support/lha_archive.h"

#include <stdexcept>

namespace wendrix::test {
namespace {

constexpr size_t kMethodOffset = 2;
constexpr size_t kMethodLength = 5;
constexpr size_t kPackedSizeOffset = 7;
constexpr size_t kOriginalSizeOffset = 11;
constexpr size_t kLevelOffset = 20;
constexpr size_t kLevel01NameLengthOffset = 21;
constexpr size_t kLevel2HeaderSizeOffset = 0;
constexpr size_t kLevel2CrcOffset = 21;
constexpr size_t kLevel2FirstExtSizeOffset = 24;
constexpr size_t kLevel2BaseSize = 26;
constexpr uint8_t kExtFileName = 0x01;

class TReader {
 public:
  explicit TReader(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  void Need(size_t pos, size_t n) const {
    // The check compares against the remaining length instead of computing pos + n, so a huge n
    // cannot wrap around and pass.
    if (pos > bytes_.size() || bytes_.size() - pos < n) throw std::runtime_error("LHA archive cut short");
  }
  uint32_t LE(size_t pos, int n) const {
    Need(pos, static_cast<size_t>(n));
    uint32_t v = 0;
    // Builds the value from the highest byte down; for example, bytes {0x34, 0x12} at pos give
    // 0x1234.
    for (int i = n - 1; i >= 0; --i) v = v << 8 | bytes_[pos + static_cast<size_t>(i)];
    return v;
  }
  std::string Str(size_t pos, size_t n) const {
    Need(pos, n);
    return std::string(reinterpret_cast<const char*>(bytes_.data() + pos), n);
  }
  uint8_t At(size_t pos) const { return static_cast<uint8_t>(LE(pos, 1)); }

 private:
  const std::vector<uint8_t>& bytes_;
};

// Walks a chain of extended headers (size, then type, data and the next one's size, the size
// counting all of it) starting at pos with the first one's size; returns the bytes they take.
size_t ReadExtHeaders(const TReader& in, size_t pos, uint32_t size, LhaMember& m) {
  size_t total = 0;
  // A zero size ends the chain. Each header's last two bytes hold the next header's size. For
  // example, size 6 with type 0x01 yields a 3-byte name at pos+1, and the next size is read at
  // pos+4.
  while (size != 0) {
    // A header smaller than 3 bytes cannot hold its type byte and next-size field, and size - 3
    // would wrap around.
    if (size < 3) throw std::runtime_error("LHA extended header too short");
    const uint8_t type = in.At(pos);
    if (type == kExtFileName) m.name = in.Str(pos + 1, size - 3);
    const uint32_t next = in.LE(pos + size - 2, 2);
    pos += size;
    total += size;
    size = next;
  }
  return total;
}

}  // namespace

std::vector<LhaMember> ReadLhaArchive(const std::vector<uint8_t>& archive) {
  TReader in(archive);
  std::vector<LhaMember> members;
  size_t pos = 0;
  // A zero byte where a header's size byte would be marks the end. An archive without that byte
  // ends when pos reaches the vector's size.
  while (pos < archive.size() && archive[pos] != 0) {
    LhaMember m;
    m.method = in.Str(pos + kMethodOffset, kMethodLength);
    m.originalSize = in.LE(pos + kOriginalSizeOffset, 4);
    m.level = in.At(pos + kLevelOffset);
    uint32_t packedSize = in.LE(pos + kPackedSizeOffset, 4);
    size_t dataPos = 0;
    if (m.level == 0 || m.level == 1) {
      // For levels 0 and 1, the first byte is the header size counted from the third byte. The
      // second byte is the 8-bit sum of those headerSize bytes.
      const size_t headerSize = in.At(pos);
      in.Need(pos, 2 + headerSize);
      uint8_t sum = 0;
      for (size_t i = 0; i < headerSize; ++i) sum = static_cast<uint8_t>(sum + archive[pos + 2 + i]);
      if (sum != archive[pos + 1]) throw std::runtime_error("LHA header checksum mismatch");
      const size_t nameLength = in.At(pos + kLevel01NameLengthOffset);
      m.name = in.Str(pos + kLevel01NameLengthOffset + 1, nameLength);
      const size_t crcPos = pos + kLevel01NameLengthOffset + 1 + nameLength;
      m.crc = static_cast<uint16_t>(in.LE(crcPos, 2));
      dataPos = pos + 2 + headerSize;
      if (m.level == 1) {
        // The OS byte, then the first extended header's size; the packed size counts the
        // extended headers too.
        const size_t ext = ReadExtHeaders(in, dataPos, in.LE(dataPos - 2, 2), m);
        // Checked before the unsigned subtraction below, which would otherwise wrap around to a
        // huge packed size.
        if (ext > packedSize) throw std::runtime_error("LHA extended headers larger than the member");
        dataPos += ext;
        packedSize -= static_cast<uint32_t>(ext);
      }
    } else if (m.level == 2) {
      // A level-2 header size covers its extended headers as well, so dataPos is pos + headerSize
      // and the total returned by ReadExtHeaders is not needed.
      const size_t headerSize = in.LE(pos + kLevel2HeaderSizeOffset, 2);
      if (headerSize < kLevel2BaseSize) throw std::runtime_error("LHA level-2 header too short");
      m.crc = static_cast<uint16_t>(in.LE(pos + kLevel2CrcOffset, 2));
      ReadExtHeaders(in, pos + kLevel2BaseSize, in.LE(pos + kLevel2FirstExtSizeOffset, 2), m);
      dataPos = pos + headerSize;
    } else {
      throw std::runtime_error("unknown LHA header level " + std::to_string(m.level));
    }
    // Rejects a member whose packed data would run past the archive before any bytes are copied.
    in.Need(dataPos, packedSize);
    m.packed.assign(archive.begin() + static_cast<std::ptrdiff_t>(dataPos),
                    archive.begin() + static_cast<std::ptrdiff_t>(dataPos + packedSize));
    pos = dataPos + packedSize;
    members.push_back(std::move(m));
  }
  return members;
}

}  // namespace wendrix::test
