/*
 * Checks the RLE method against a table of coded forms, against streams only the expander must
 * take, against the output limit, and on a long random round trip.
 */
#include <gtest/gtest.h>

#include "compress/exceptions.h"
#include "compress/method/run_method.h"
#include "support/coding.h"

namespace wendrix::test {
namespace {

Bytes Repeat(uint8_t b, size_t n) { return Bytes(n, b); }

struct RleCase {
  Bytes source;
  std::string coded;
};

TEST(Rle, CodesAndExpandsTheTableOfExamples) {
  // 0x94 flags a run: a literal 0x94 becomes 94 00, and a byte followed by 94 n stands for n
  // copies in all; runs of two stay plain and counts stop at 255, so 600 bytes code as 255, 255
  // and 90 (0x5A).
  const RleCase cases[] = {
      {{}, ""},
      {{0x41}, "41"},
      {{0x41, 0x41}, "41 41"},
      {{0x41, 0x41, 0x41}, "41 94 03"},
      {{0, 0, 0}, "00 94 03"},
      {{0, 0}, "00 00"},
      {{0x41, 0x42, 0x42, 0x42, 0x42, 0x42, 0x43}, "41 42 94 05 43"},
      {{0x94}, "94 00"},
      {{0x94, 0x94, 0x94}, "94 00 94 00 94 00"},
      {{0x07, 0x07, 0x94}, "07 07 94 00"},
      {{0x05, 0x94, 0x94, 0x05, 0x05, 0x05}, "05 94 00 94 00 05 94 03"},
      {Repeat(0x41, 255), "41 94 FF"},
      {Repeat(0x41, 256), "41 94 FF 41"},
      {Repeat(0x41, 257), "41 94 FF 41 41"},
      {Repeat(0x41, 600), "41 94 FF 41 94 FF 41 94 5A"},
  };
  for (const auto& c : cases) {
    Coded coded = Encode(kMethodRle, c.source, 0, /*unlimited=*/true);
    EXPECT_EQ(ToHex(coded.bytes), c.coded) << ToHex(c.source);
    EXPECT_EQ(static_cast<uint32_t>(coded.checksum), ByteSum(c.source));
    Coded back = Decode(kMethodRle, coded.bytes, static_cast<int32_t>(c.source.size()));
    EXPECT_EQ(back.bytes, c.source) << c.coded;
  }
}

TEST(Rle, ExpanderAcceptsStreamsTheEncoderNeverWrites) {
  // A run before any literal repeats the initial LastByte 0; a trailing flag reads its count as 0.
  EXPECT_EQ(Decode(kMethodRle, FromHex("94 05"), 0).bytes, Bytes(4, 0));
  EXPECT_EQ(Decode(kMethodRle, FromHex("41 94"), 0).bytes, FromHex("41 94"));
  // A count n adds n-1 copies of the last byte, so 94 01 adds none and 94 02 adds one.
  EXPECT_EQ(Decode(kMethodRle, FromHex("41 94 01 42 94 02"), 0).bytes, FromHex("41 42 42"));
}

TEST(Rle, OutputThatWouldGrowRaisesUnableToCompress) {
  // Each literal flag codes as two bytes, so 100 of them would need 200, and the limited encoder
  // refuses.
  Bytes flags(100, 0x94);
  EXPECT_THROW(Encode(kMethodRle, flags), EUnableToCompress);
  Bytes runs = Repeat(7, 5000);
  EXPECT_LT(Encode(kMethodRle, runs).bytes.size(), 100u);
}

TEST(Rle, RoundTripsRandomDataWithRuns) {
  uint32_t seed = 12345;
  Bytes data;
  while (data.size() < 100000) {
    seed = seed * 1103515245 + 12345;
    uint8_t b = static_cast<uint8_t>(seed >> 16);
    // About one step in four makes a run of up to 599 bytes, and one in seven uses the flag byte,
    // so long flag runs are covered.
    size_t n = (seed >> 8) % 4 == 0 ? (seed >> 20) % 600 : 1;
    if ((seed >> 12) % 7 == 0) b = 0x94;
    data.insert(data.end(), n, b);
  }
  Coded coded = Encode(kMethodRle, data, 0, true);
  EXPECT_EQ(Decode(kMethodRle, coded.bytes, 0).bytes, data);
}

}  // namespace
}  // namespace wendrix::test
