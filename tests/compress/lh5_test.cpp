// The "LH5" method end to end: exact streams, parses, round trips over real files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compress/exceptions.h"
#include "compress/lh5/lh5_decode.h"
#include "compress/method/run_method.h"
#include "support/coding.h"

namespace wendrix::test {
namespace {

// Converts a string's characters into the byte vector the codec functions take.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The symbols of a stream, read by the decoder's own parse.
std::vector<TLH5Symbol> Symbols(const Bytes& packed, int32_t size) {
  // The state reads straight from the test's buffer, so the buffer must outlive the call.
  TCodingState state;
  state.InBuf = const_cast<uint8_t*>(packed.data());
  state.InPos = state.InBuf;
  state.InEnd = state.InBuf + packed.size();
  state.SourceRemaining = 0;  // nothing behind the bytes in the buffer
  return LH5ReadSymbols(state, size);
}

// A literal symbol carries its byte value and a zero second field.
TLH5Symbol Literal(uint8_t b) { return {b, 0}; }
// A match symbol carries its length plus 253 and its distance minus one, so Match(256, 1) becomes
// {509, 0} and the shortest match, length 3, becomes symbol 256.
TLH5Symbol Match(int length, int distance) {
  return {static_cast<uint16_t>(length + 253), static_cast<uint16_t>(distance - 1)};
}

// Deterministic bytes with a controlled share of repeats: literals from a small alphabet and
// copies of earlier stretches at random distances.
Bytes Generated(size_t size, uint32_t seed, int repeatPercent, int alphabet) {
  Bytes out;
  out.reserve(size);
  // A fixed linear congruential step keeps every run identical for a given seed; the low 8 bits
  // are dropped because they repeat with short periods.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  while (out.size() < size) {
    // Repeats start only after 16 bytes, and the distance is at most min(size so far, 9000), so
    // every copy reads bytes already written.
    if (out.size() > 16 && static_cast<int>(next() % 100) < repeatPercent) {
      size_t distance = 1 + next() % std::min<size_t>(out.size(), 9000);
      size_t length = 2 + next() % 300;
      // The copy goes byte by byte, so a distance shorter than the length repeats its own output,
      // as in a run.
      for (size_t k = 0; k < length && out.size() < size; ++k) out.push_back(out[out.size() - distance]);
    } else {
      out.push_back(static_cast<uint8_t>(next() % static_cast<uint32_t>(alphabet)));
    }
  }
  return out;
}

void ExpectRoundTrip(const Bytes& source, const std::string& what) {
  // Besides expanding back, the packed form must report the byte sum of the source as its checksum
  // and its own size as its result.
  Coded packed = Encode(kMethodLH5, source, 0, /*unlimited=*/true);
  EXPECT_EQ(static_cast<uint32_t>(packed.checksum), ByteSum(source)) << what;
  EXPECT_EQ(packed.result, static_cast<int32_t>(packed.bytes.size())) << what;
  // The decoder is told how many bytes to produce; it gets no end marker from the stream.
  Coded back = Decode(kMethodLH5, packed.bytes, static_cast<int32_t>(source.size()));
  ASSERT_EQ(back.bytes.size(), source.size()) << what;
  EXPECT_TRUE(back.bytes == source) << what << ": expanded bytes differ";
  EXPECT_EQ(static_cast<uint32_t>(back.checksum), ByteSum(source)) << what;
}

// Each source must pack to exactly the given hex, and that hex must expand back to the source.
TEST(LH5, CodesAndExpandsTheExactStreams) {
  struct Case {
    Bytes source;
    std::string packed;
  };
  const Case cases[] = {
      {Text("A"), "00 01 00 00 04 10 00"},
      {Bytes(10, 'a'), "00 02 20 04 30 71 36 48 40 10"},
      {Text("abc"), "00 03 28 08 44 C9 13 58 02 60"},
  };
  for (const auto& c : cases) {
    Coded packed = Encode(kMethodLH5, c.source, 0, /*unlimited=*/true);
    EXPECT_EQ(ToHex(packed.bytes), c.packed);
    Coded back = Decode(kMethodLH5, FromHex(c.packed), static_cast<int32_t>(c.source.size()));
    EXPECT_EQ(back.bytes, c.source) << c.packed;
  }
}

// An empty source must pack to nothing, with a result of 0.
TEST(LH5, EmptySourceGivesNoOutputAndZeroSizeReadsNothing) {
  Coded packed = Encode(kMethodLH5, {}, 0, true);
  EXPECT_TRUE(packed.bytes.empty());
  EXPECT_EQ(packed.result, 0);
  // With nothing to produce, not even garbage is looked at.
  Coded back = Decode(kMethodLH5, FromHex("FF FF FF FF"), 0);
  EXPECT_TRUE(back.bytes.empty());
}

TEST(LH5, ParsesRunsAndRepeatsAsLongestMatches) {
  struct Case {
    std::string what;
    Bytes source;
    std::vector<TLH5Symbol> symbols;
  };
  Bytes pattern;
  // 600 bytes of "xy" repeated.
  for (int i = 0; i < 300; ++i) pattern.insert(pattern.end(), {'x', 'y'});
  // The counts add up: 1 + 3×256 + 231 = 1000 and 2 + 256 + 256 + 86 = 600, with 256 as the
  // longest match. In "abcabdab" the repeats are only two bytes long, below the three a match
  // needs. In "abcdXabcd" the final "abcd" lies 5 back.
  const Case cases[] = {
      {"1000 equal bytes", Bytes(1000, 0x55),
       {Literal(0x55), Match(256, 1), Match(256, 1), Match(256, 1), Match(231, 1)}},
      {"300 two-byte patterns", pattern,
       {Literal('x'), Literal('y'), Match(256, 2), Match(256, 2), Match(86, 2)}},
      {"no repeat of 3 bytes", Text("abcabdab"),
       {Literal('a'), Literal('b'), Literal('c'), Literal('a'), Literal('b'), Literal('d'), Literal('a'),
        Literal('b')}},
      // The repeat at the very end is cut to the bytes that remain.
      {"repeat at the end", Text("abcdXabcd"),
       {Literal('a'), Literal('b'), Literal('c'), Literal('d'), Literal('X'), Match(4, 5)}},
      {"two bytes", Text("zz"), {Literal('z'), Literal('z')}},
  };
  for (const auto& c : cases) {
    Coded packed = Encode(kMethodLH5, c.source, 0, true);
    EXPECT_EQ(Symbols(packed.bytes, static_cast<int32_t>(c.source.size())), c.symbols) << c.what;
    EXPECT_EQ(Decode(kMethodLH5, packed.bytes, static_cast<int32_t>(c.source.size())).bytes, c.source) << c.what;
  }
}

// In the source, 'a' at index 13 matches index 0 for 3 bytes, and "bcdefg" at index 14 matches
// index 5 for 6 bytes, a distance of 14 − 5 = 9.
TEST(LH5, LazyParseTakesTheLongerMatchOneByteLater) {
  // At "abcde" the match "abc" (3) competes with "bcdefg" (6) one byte later: the literal 'a'
  // and the longer match win.
  Bytes source = Text("abcXXbcdefgYYabcdefg");
  Coded packed = Encode(kMethodLH5, source, 0, true);
  std::vector<TLH5Symbol> symbols = Symbols(packed.bytes, static_cast<int32_t>(source.size()));
  // The check needs at least the last two symbols.
  ASSERT_GE(symbols.size(), 2u);
  EXPECT_EQ(symbols[symbols.size() - 2], Literal('a'));
  EXPECT_EQ(symbols.back(), Match(6, 9));
}

TEST(LH5, RoundTripsGeneratedDataAcrossSlidesAndBlocks) {
  struct Case {
    std::string what;
    size_t size;
    int repeatPercent;
    int alphabet;
  };
  // Sizes sit just below, on and just past the boundaries named in each case, and run far past
  // them.
  const Case cases[] = {
      {"one byte short of the first slide", 7935, 30, 40},
      {"exactly the first slide", 7936, 30, 40},
      {"first slide and one byte", 7937, 30, 40},
      {"several slides, mostly literals", 70000, 5, 256},
      {"several blocks of literals", 100000, 0, 256},
      {"long repeats", 300000, 80, 4},
      {"a window and a look-ahead", 8192 + 256, 50, 16},
  };
  // Each case gets a different seed, ++seed giving 8, 9 and so on, yet each run is repeatable.
  uint32_t seed = 7;
  for (const auto& c : cases) ExpectRoundTrip(Generated(c.size, ++seed, c.repeatPercent, c.alphabet), c.what);
}

TEST(LH5, RoundTripsSmallSourcesOfEveryLength) {
  Bytes source = Generated(600, 99, 40, 6);
  // Every length from 1 to 40, then steps of 37 (77, 114, … 595), up to 600.
  for (size_t n = 1; n <= source.size(); n += (n < 40 ? 1 : 37))
    ExpectRoundTrip(Bytes(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(n)),
                    "prefix of " + std::to_string(n));
}

// Several MB of text and of programs that every machine of this kind has.
Bytes Concatenated(const std::vector<std::string>& dirs, size_t limit) {
  // Directories that cannot be read are skipped through the error code. Files are taken in sorted
  // path order. The limit is checked before each file, so the result can run past it by up to one
  // file.
  Bytes out;
  for (const auto& dir : dirs) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
      if (e.is_regular_file() && e.file_size() < 4'000'000) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
      if (out.size() >= limit) return out;
      Bytes b = ReadFileBytes(f.string());
      out.insert(out.end(), b.begin(), b.end());
    }
  }
  return out;
}

TEST(LH5, RoundTripsMegabytesOfRealTextAndPrograms) {
  constexpr size_t kSize = 3'000'000;
  // Each corpus must reach more than half of kSize, so a machine lacking these directories fails
  // here instead of round-tripping a tiny input.
  Bytes text = Concatenated({"/usr/share/common-licenses", "/usr/include", "/usr/share/perl5"}, kSize);
  Bytes programs = Concatenated({"/usr/bin"}, kSize);
  ASSERT_GT(text.size(), kSize / 2);
  ASSERT_GT(programs.size(), kSize / 2);
  ExpectRoundTrip(text, "text");
  ExpectRoundTrip(programs, "programs");
}

// 20,000 bytes from all 256 values with no repeats must raise EUnableToCompress under the default
// arguments, while 70% repeats over 20 symbols must come out smaller than the source.
TEST(LH5, IncompressibleInputRaisesUnableToCompress) {
  Bytes noise = Generated(20000, 5, 0, 256);
  EXPECT_THROW(Encode(kMethodLH5, noise), EUnableToCompress);
  Bytes text = Generated(20000, 5, 70, 20);
  Coded packed = Encode(kMethodLH5, text);
  EXPECT_LT(packed.bytes.size(), text.size());
}

}  // namespace
}  // namespace wendrix::test
