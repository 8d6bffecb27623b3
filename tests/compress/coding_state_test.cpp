/*
 * Checks RunMethod, the per-file coding loop, mostly through the store method. The input is a
 * RecordingStream that logs the size of each read and write, so the tests can see that data moves
 * in blocks of 8192 bytes. They also check that progress is reported at the start and after each
 * block, and that a progress answer of -1 at the start stops the run. Scrambling XORs the data
 * with the key's bytes, and the checksum is the sum of the plain bytes. Store fills a StoreRun
 * with the streams, the result, the checksum and the progress values seen.
 */
#include <gtest/gtest.h>

#include <vector>

#include "compress/exceptions.h"
#include "compress/method/run_method.h"
#include "support/coding.h"

namespace wendrix::test {
namespace {

// A stream that records the size of every read and write.
class RecordingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // Records the count actually returned, so a short last read shows up.
  int32_t Read(void* buffer, int32_t count) override {
    int32_t n = TMemoryStream::Read(buffer, count);
    reads.push_back(n);
    return n;
  }
  // Records the count asked for, before passing it on.
  void Write(const void* buffer, int32_t count) override {
    writes.push_back(count);
    TMemoryStream::Write(buffer, count);
  }
  std::vector<int32_t> reads, writes;
};

// Each byte is i*7 plus i>>8, so each 256-byte stretch differs from the one before.
Bytes Pattern(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  return b;
}

struct StoreRun {
  RecordingStream in, out;
  // Starts at -5, so a run that never sets the checksum can be told apart.
  int32_t checksum = -5;
  int32_t result = 0;
  std::vector<int32_t> progress;
};

// Fills the input with Pattern(size) and stores it. A nonzero answer replaces each progress value
// after it has been recorded.
void Store(StoreRun& r, size_t size, TCodingMode mode, int32_t key = 0, bool unscramble = false, int answer = 0) {
  TCodingState state;
  r.in.Bytes() = Pattern(size);
  r.result = RunMethod(state, &r.out, &r.in, static_cast<int32_t>(size), 0, kMethodStore, r.checksum, mode,
                       unscramble, key, [&](int32_t& p) {
                         r.progress.push_back(p);
                         if (answer) p = answer;
                       });
}

// 20000 splits into 8192 + 8192 + 3616. An empty input neither reads nor writes.
TEST(CodingState, ReadsAndWritesInBlocksOf8192) {
  struct Case {
    size_t size;
    std::vector<int32_t> reads, writes;
  } cases[] = {
      {0, {}, {}},
      {8192, {8192}, {8192}},
      {8193, {8192, 1}, {8192, 1}},
      {20000, {8192, 8192, 3616}, {8192, 8192, 3616}},
  };
  for (const auto& c : cases) {
    StoreRun r;
    Store(r, c.size, TCodingMode::Expand);
    EXPECT_EQ(r.in.reads, c.reads) << c.size;
    EXPECT_EQ(r.out.writes, c.writes) << c.size;
    EXPECT_EQ(r.out.Bytes(), Pattern(c.size));
    EXPECT_EQ(static_cast<uint32_t>(r.checksum), ByteSum(Pattern(c.size)));
    EXPECT_EQ(r.result, static_cast<int32_t>(c.size));
  }
}

TEST(CodingState, ReportsProgressPerRefill) {
  StoreRun r;
  Store(r, 20000, TCodingMode::Expand);
  EXPECT_EQ(r.progress, (std::vector<int32_t>{0, 40, 81, 100, 100}));
}

// -1 as the first answer ends the run before any read: the result is 0 and the checksum is
// untouched.
TEST(CodingState, ProgressAnswerMinusOneAtTheStartDoesNothing) {
  StoreRun r;
  Store(r, 20000, TCodingMode::Expand, 0, false, -1);
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.checksum, -5);
  EXPECT_TRUE(r.in.reads.empty());
  EXPECT_TRUE(r.out.writes.empty());
}

TEST(CodingState, CompressionLimitIsTheSourceSize) {
  TCodingState state;
  Bytes ten(10, 1);
  TReadOnlyMemoryStream in(ten.data(), 10);
  TMemoryStream out;
  int32_t checksum = 0;
  // RLE of 0x94 bytes doubles: ten flag bytes need 20 output bytes, the 11th raises.
  Bytes flags(10, 0x94);
  TReadOnlyMemoryStream flagIn(flags.data(), 10);
  EXPECT_THROW(RunMethod(state, &out, &flagIn, 10, 0, kMethodRle, checksum, TCodingMode::Compress, false, 0, nullptr),
               EUnableToCompress);
  // The failed compression leaves the output empty. Storing ten bytes of 1 returns 10 with
  // checksum 10.
  EXPECT_TRUE(out.Bytes().empty());
  EXPECT_EQ(RunMethod(state, &out, &in, 10, 0, kMethodStore, checksum, TCodingMode::Compress, false, 0, nullptr), 10);
  EXPECT_EQ(checksum, 10);
}

TEST(CodingState, ScramblesWithTheKeyAndSumsThePlainSource) {
  const int32_t key = 0x04030201;
  Bytes zeros(9, 0);
  Coded coded = Encode(kMethodStore, zeros, key);
  EXPECT_EQ(ToHex(coded.bytes), "01 02 03 04 01 02 03 04 01");
  EXPECT_EQ(coded.checksum, 0);  // the sum of the plain bytes, not of the scrambled ones
  Coded back = Decode(kMethodStore, coded.bytes, 9, key, /*unscramble=*/true);
  EXPECT_EQ(back.bytes, zeros);
  EXPECT_EQ(back.checksum, 0);
  // Without the unscramble flag the key is not applied.
  EXPECT_EQ(Decode(kMethodStore, coded.bytes, 9, key, false).bytes, coded.bytes);
}

// Each key byte, low byte first, depends on the position in the whole file, not in a block, so the
// pattern runs on across the 8192-byte blocks.
TEST(CodingState, ScramblingSpansBlocks) {
  const int32_t key = static_cast<int32_t>(0xA1B2C3D4);
  Bytes data = Pattern(30001);
  Coded coded = Encode(kMethodStore, data, key);
  for (size_t i = 0; i < data.size(); ++i) {
    uint8_t k = static_cast<uint8_t>(static_cast<uint32_t>(key) >> (8 * (i % 4)));
    ASSERT_EQ(coded.bytes[i], data[i] ^ k) << i;
  }
  EXPECT_EQ(static_cast<uint32_t>(coded.checksum), ByteSum(data));
  Coded back = Decode(kMethodStore, coded.bytes, 0, key, true);
  EXPECT_EQ(back.bytes, data);
}

// The result is truncated: 8192 of 500943 is about 1.6, which gives 1. Equal values give exactly
// 100.
TEST(CodingState, PercentOf) {
  EXPECT_EQ(PercentOf(8192, 16384), 50);
  EXPECT_EQ(PercentOf(8192, 500943), 1);
  EXPECT_EQ(PercentOf(500943, 500943), 100);
  EXPECT_EQ(PercentOf(100000, 100000), 100);
  EXPECT_EQ(PercentOf(100001, 100001), 100);
}

// Method 3 codes nothing: no bytes come out and the result is 0.
TEST(CodingState, UnknownMethodCodesNothing) {
  Coded c = Decode(3, Pattern(100), 100);
  EXPECT_TRUE(c.bytes.empty());
  EXPECT_EQ(c.result, 0);
}

}  // namespace
}  // namespace wendrix::test
