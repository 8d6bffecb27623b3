/*
 * Runs RunMethod over in-memory streams in either direction and gathers the output bytes, checksum
 * and result code into a Coded. It also supplies small helpers for hex text, whole-file reads and
 * byte sums. Encode and Decode each start from a fresh TCodingState, so nothing carries over from
 * one call to the next.
 */
#include "support/coding.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "compress/method/run_method.h"
#include "compress/io/stream.h"

namespace wendrix::test {

Coded Encode(uint8_t method, const Bytes& source, int32_t key, bool unlimited) {
  TCodingState state;
  TReadOnlyMemoryStream in(source.data(), static_cast<int64_t>(source.size()));
  TMemoryStream out;
  Coded c;
  // When compressing, the source length is the input size and 0 is passed as the destination size.
  // Unscrambling is off, and unlimited is passed through only on this path.
  c.result = RunMethod(state, &out, &in, static_cast<int32_t>(source.size()), 0, method, c.checksum,
                       TCodingMode::Compress, false, key, nullptr, unlimited);
  c.bytes = std::move(out.Bytes());
  return c;
}

Coded Decode(uint8_t method, const Bytes& packed, int32_t destSize, int32_t key, bool unscramble) {
  TCodingState state;
  TReadOnlyMemoryStream in(packed.data(), static_cast<int64_t>(packed.size()));
  TMemoryStream out;
  Coded c;
  // When expanding, the packed length is the input size and destSize is the expected output
  // length. This call passes no unlimited argument.
  c.result = RunMethod(state, &out, &in, static_cast<int32_t>(packed.size()), destSize, method, c.checksum,
                       TCodingMode::Expand, unscramble, key, nullptr);
  c.bytes = std::move(out.Bytes());
  return c;
}

Bytes FromHex(const std::string& hex) {
  Bytes out;
  int nibbles = 0, value = 0;
  for (char ch : hex) {
    // Any character that is not a hex digit, such as a space, is skipped, so "E6 80" and "e680"
    // give the same bytes. A trailing lone digit is dropped: "E6 8" gives {0xE6}.
    int v = (ch >= '0' && ch <= '9') ? ch - '0' : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10 : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10 : -1;
    if (v < 0) continue;
    value = value * 16 + v;
    if (++nibbles == 2) { out.push_back(static_cast<uint8_t>(value)); nibbles = value = 0; }
  }
  return out;
}

std::string ToHex(const Bytes& bytes) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // The 4-byte buffer holds a space, two digits and the terminator. The space goes before every
    // byte except the first, so {0xE6, 0x80} becomes "E6 80".
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", bytes[i]);
    s += buf;
  }
  return s;
}

Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t ByteSum(const Bytes& bytes) {
  uint32_t sum = 0;
  // The sum wraps modulo 2^32 through unsigned arithmetic.
  for (uint8_t b : bytes) sum += b;
  return sum;
}

}  // namespace wendrix::test
