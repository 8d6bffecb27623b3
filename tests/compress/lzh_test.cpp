#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compress/exceptions.h"
#include "compress/lzh/lzh_tables.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"
#include "support/coding.h"

namespace wendrix::test {
namespace {

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// One token of a stream: a literal (Length 1) or a match.
struct Token {
  int Length;
  int Offset;  // matches only
  uint8_t Literal;
};

// Splits a stream into its tokens with the library's model but a plain bit reader of its
// own, so that the encoder's choices can be checked independently of the decoder.
std::vector<Token> ParseTokens(const Bytes& packed, size_t size) {
  size_t bitPos = 0;
  auto bit = [&] {
    const size_t byte = bitPos / 8;
    const int b = byte < packed.size() ? (packed[byte] >> (7 - bitPos % 8)) & 1 : 0;
    ++bitPos;
    return b;
  };
  LzhModel model;
  LzhStartModel(model);
  std::vector<Token> tokens;
  size_t produced = 0;
  while (produced < size) {
    int c = model.Child[kLzhRoot];
    while (c < kLzhLeafBase) c = model.Child[c + bit()];
    const int symbol = c - kLzhLeafBase;
    LzhUpdateModel(model, symbol);
    if (symbol < kLzhFirstLengthSymbol) {
      tokens.push_back({1, 0, static_cast<uint8_t>(symbol)});
      ++produced;
      continue;
    }
    unsigned first8 = 0;
    for (int i = 0; i < 8; ++i) first8 = first8 << 1 | bit();
    const LzhOffsetLookup upper = kLzhOffsetDecode[first8];
    bitPos -= 8 - upper.Length;
    unsigned low = 0;
    for (int i = 0; i < kLzhOffsetLowBits; ++i) low = low << 1 | bit();
    tokens.push_back({LzhLengthOfSymbol(symbol), static_cast<int>(upper.Upper * 64 + low), 0});
    produced += tokens.back().Length;
  }
  return tokens;
}

// The encoder's tokens for source; they must cover it exactly, the last match included.
std::vector<Token> TokensOf(const Bytes& source) {
  const auto tokens = ParseTokens(Encode(kMethodLzh, source, 0, true).bytes, source.size());
  size_t covered = 0;
  for (const Token& t : tokens) covered += t.Length;
  EXPECT_EQ(covered, source.size());
  return tokens;
}

// A source with runs, repeats near and far (some beyond the window), spaces and every byte value.
Bytes Generated(uint32_t seed, size_t size, int repeatPercent) {
  Bytes out;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u, seed >> 8; };
  while (out.size() < size) {
    const uint32_t pick = next() % 100;
    if (pick < static_cast<uint32_t>(repeatPercent) && out.size() > 8) {
      const size_t distance = 1 + next() % std::min<size_t>(out.size(), 6000);
      const size_t length = 1 + next() % 80;
      for (size_t i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    } else if (pick < static_cast<uint32_t>(repeatPercent) + 5) {
      out.insert(out.end(), 1 + next() % 200, static_cast<uint8_t>(next() % 3 == 0 ? 0x20 : next()));
    } else {
      out.push_back(static_cast<uint8_t>(next()));
    }
  }
  out.resize(size);
  return out;
}

Bytes Noise(uint32_t seed, size_t size) {
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return out;
}

// Returns the packed size.
size_t ExpectRoundTrip(const Bytes& source, const std::string& label) {
  const Coded packed = Encode(kMethodLzh, source, 0, /*unlimited=*/true);
  EXPECT_EQ(static_cast<uint32_t>(packed.checksum), ByteSum(source)) << label;
  EXPECT_EQ(packed.result, static_cast<int32_t>(packed.bytes.size())) << label;
  const Coded back = Decode(kMethodLzh, packed.bytes, static_cast<int32_t>(source.size()));
  EXPECT_EQ(back.bytes.size(), source.size()) << label;
  EXPECT_TRUE(back.bytes == source) << label << ": expanded bytes differ";
  EXPECT_EQ(static_cast<uint32_t>(back.checksum), ByteSum(source)) << label;
  return packed.bytes.size();
}

TEST(Lzh, CodesTheExamplesBitForBitAndExpandsThem) {
  const struct {
    Bytes source;
    std::string packed;
  } cases[] = {
      {{}, ""},
      {Text("A"), "E6 80"},
      {Text("abc"), "F6 FB BD E0"},
      {Text("aaaaaaaaaa"), "F6 C9 00 00"},
      {Text("abcabcabcabc"), "F6 FB BD F2 40 20"},
      {Text("        "), "91 00 00"},
  };
  for (const auto& c : cases) {
    const Coded packed = Encode(kMethodLzh, c.source, 0, /*unlimited=*/true);
    EXPECT_EQ(ToHex(packed.bytes), c.packed) << ToHex(c.source);
    const Coded back = Decode(kMethodLzh, FromHex(c.packed), static_cast<int32_t>(c.source.size()));
    EXPECT_EQ(back.bytes, c.source) << c.packed;
  }
}

TEST(Lzh, EncoderPicksTheTokensItShould) {
  {
    // A run: one literal, then matches at offset 0 of 60 bytes, the last one cut to the rest.
    const Bytes run(200, 'x');
    const auto tokens = TokensOf(run);
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[0].Length, 1);
    EXPECT_EQ(tokens[0].Literal, 'x');
    for (size_t i = 1; i < tokens.size(); ++i) {
      EXPECT_EQ(tokens[i].Offset, 0);
      EXPECT_EQ(tokens[i].Length, i + 1 < tokens.size() ? 60 : 19);
    }
  }
  {
    // Leading spaces come from the space-filled window; the window is spaces past the end of
    // the source too, yet the last match stops at the source's end.
    const Bytes spaces(100, ' ');
    const auto tokens = TokensOf(spaces);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].Length, 60);
    EXPECT_EQ(tokens[1].Length, 40);
  }
  {
    const Bytes text = Text("   hello");
    const auto tokens = TokensOf(text);
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens[0].Length, 3);
  }
  // Two earlier "abcd" match the last one equally long. Both lie on the search path of
  // "abcdZ" in the first text and the nearer wins; in the second the nearer one sits in the
  // subtree that the search does not enter.
  const struct {
    const char* text;
    int offset;
  } equalMatches[] = {{"abcdXabcdYabcdZ", 4}, {"abcdYabcdXabcdZ", 9}};
  for (const auto& c : equalMatches) {
    const Bytes text = Text(c.text);
    const auto tokens = TokensOf(text);
    ASSERT_EQ(tokens.size(), 9u) << c.text;
    EXPECT_EQ(tokens[7].Length, 4) << c.text;
    EXPECT_EQ(tokens[7].Offset, c.offset) << c.text;
    EXPECT_EQ(tokens[8].Literal, 'Z') << c.text;
  }
}

TEST(Lzh, RoundTripsMegabytesOfRealTextAndBinaries) {
  // Long inputs rebuild the model many times; encoder and decoder must do it at the same symbol.
  Bytes headers;
  std::vector<std::filesystem::path> names;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/include/c++/12/bits"))
    if (entry.path().extension() == ".h") names.push_back(entry.path());
  std::sort(names.begin(), names.end());
  for (const auto& name : names) {
    if (headers.size() > 2'000'000) break;
    const Bytes b = ReadFileBytes(name.string());
    headers.insert(headers.end(), b.begin(), b.end());
  }
  ASSERT_GT(headers.size(), 1'000'000u) << "expected the C++ library headers to be installed";
  EXPECT_LT(ExpectRoundTrip(headers, "C++ headers"), headers.size() / 3);

  for (const char* path : {"/usr/bin/bash", "/usr/share/common-licenses/GPL-3"}) {
    const Bytes file = ReadFileBytes(path);
    ExpectRoundTrip(file, path);
  }
}

TEST(Lzh, RoundTripsGeneratedData) {
  const struct {
    size_t size;
    int repeatPercent;
  } cases[] = {{1, 0}, {2, 50}, {59, 50}, {60, 50}, {61, 50}, {4096, 30}, {8191, 10}, {8192, 60},
               {8193, 90}, {70000, 0}, {300000, 40}, {300000, 95}};
  uint32_t seed = 7;
  for (const auto& c : cases) {
    ExpectRoundTrip(Generated(seed++, c.size, c.repeatPercent),
                    "size " + std::to_string(c.size) + ", repeats " + std::to_string(c.repeatPercent) + "%");
  }
  Bytes allValues;
  for (int round = 0; round < 40; ++round)
    for (int b = 0; b < 256; ++b) allValues.push_back(static_cast<uint8_t>(round % 2 ? 255 - b : b));
  ExpectRoundTrip(allValues, "every byte value");
}

// A source stream that counts how often it is read.
class CountingStream : public TReadOnlyMemoryStream {
 public:
  using TReadOnlyMemoryStream::TReadOnlyMemoryStream;
  int32_t Read(void* buffer, int32_t count) override {
    ++reads;
    return TReadOnlyMemoryStream::Read(buffer, count);
  }
  int reads = 0;
};

TEST(LzhExpand, DestsizeZeroReadsNothingAndWritesNothing) {
  const Bytes packed = FromHex("E6 80");
  CountingStream in(packed.data(), static_cast<int64_t>(packed.size()));
  TMemoryStream out;
  TCodingState state;
  int32_t checksum = -1;
  RunMethod(state, &out, &in, static_cast<int32_t>(packed.size()), 0, kMethodLzh, checksum, TCodingMode::Expand,
            false, 0, nullptr);
  EXPECT_EQ(in.reads, 0);
  EXPECT_TRUE(out.Bytes().empty());
  EXPECT_EQ(checksum, 0);
}

TEST(LzhExpand, StopsAtExactlyDestsizeInsideAMatch) {
  // Zeros: one literal, then matches of 60. Generated text: matches of every length and
  // distance. Each size ends strictly inside a match; the bytes out are the source's first.
  const struct {
    const char* label;
    Bytes source;
    std::vector<int32_t> sizes;
  } cases[] = {
      {"zeros", Bytes(100000, 0), {2, 3, 60, 62, 100, 4097, 8192, 8193, 99999}},
      {"generated", Generated(99, 20000, 70), {}},
  };
  for (const auto& c : cases) {
    const Bytes packed = Encode(kMethodLzh, c.source, 0, true).bytes;
    const auto tokens = ParseTokens(packed, c.source.size());
    std::vector<int32_t> sizes = c.sizes;
    if (sizes.empty()) {  // inside the first, a middle and the last match of length 4 or more
      std::vector<int32_t> inside;
      int32_t at = 0;
      for (const Token& t : tokens) {
        if (t.Length >= 4) inside.push_back(at + t.Length / 2);
        at += t.Length;
      }
      ASSERT_GE(inside.size(), 3u);
      sizes = {inside.front(), inside[inside.size() / 2], inside.back()};
    }
    for (int32_t size : sizes) {
      int32_t at = 0;
      size_t t = 0;
      while (at + tokens[t].Length <= size) at += tokens[t++].Length;
      ASSERT_GT(size, at) << c.label << " size " << size << " ends where a token ends";

      const Coded out = Decode(kMethodLzh, packed, size);
      EXPECT_EQ(out.bytes, Bytes(c.source.begin(), c.source.begin() + size)) << c.label << " size " << size;
      EXPECT_EQ(static_cast<uint32_t>(out.checksum), ByteSum(out.bytes)) << c.label << " size " << size;
    }
  }
}

TEST(LzhExpand, EveryTruncationEndsWhereItsDataEnds) {
  // Bits past the end are never made up: each prefix fails, the whole stream decodes.
  const Bytes source = ReadFileBytes("/usr/share/common-licenses/GPL-3");
  const Bytes sample(source.begin(), source.begin() + 3000);
  const Bytes packed = Encode(kMethodLzh, sample, 0, true).bytes;
  for (size_t cut = 0; cut < packed.size(); ++cut) {
    Bytes truncated(packed.begin(), packed.begin() + static_cast<long>(cut));
    ASSERT_THROW(Decode(kMethodLzh, truncated, static_cast<int32_t>(sample.size())), EDataEndsEarly) << "cut " << cut;
  }
  EXPECT_EQ(Decode(kMethodLzh, packed, static_cast<int32_t>(sample.size())).bytes, sample);
}

TEST(LzhExpand, GarbageGivesDestsizeBytesOrEndsWithItsData) {
  // Every code takes at least one bit and yields at most 60 bytes: garbage yields exactly
  // Destsize bytes, or, when its bits run out first, fails with fewer (whole blocks only).
  uint32_t seed = 1;
  for (int32_t size : {1, 59, 60, 61, 8192, 100000}) {
    for (size_t length : {size_t{0}, size_t{1}, size_t{7}, size_t{9}, size_t{5000}, size_t{20000}}) {
      const Bytes garbage = Noise(seed++, length);
      TCodingState state;
      TReadOnlyMemoryStream in(garbage.data(), static_cast<int64_t>(garbage.size()));
      TMemoryStream out;
      int32_t checksum = 0;
      try {
        RunMethod(state, &out, &in, static_cast<int32_t>(length), size, kMethodLzh, checksum, TCodingMode::Expand,
                  false, 0, nullptr);
        ASSERT_EQ(out.Bytes().size(), static_cast<size_t>(size));
        EXPECT_EQ(static_cast<uint32_t>(checksum), ByteSum(out.Bytes()));
      } catch (const EDataEndsEarly&) {
        EXPECT_LT(out.Bytes().size(), static_cast<size_t>(size));
        EXPECT_EQ(out.Bytes().size() % kIoBufferSize, 0u);
      }
      EXPECT_LE(out.Bytes().size(), length * 8 * kLzhMaxMatch);
      if (length == 0) {
        EXPECT_TRUE(out.Bytes().empty());
      }
    }
  }
}

class FailingWriteStream : public TMemoryStream {
 public:
  void Write(const void*, int32_t) override { throw EWriteError("disk full"); }
};

TEST(Lzh, TablesAreReleasedOnEveryWayOut) {
  const Bytes noise = Noise(3, 20000);
  const Bytes text = Generated(4, 40000, 80);
  const Bytes packed = Encode(kMethodLzh, text, 0, true).bytes;
  TCodingState state;
  int32_t checksum = 0;
  {
    TReadOnlyMemoryStream in(noise.data(), static_cast<int64_t>(noise.size()));
    TMemoryStream out;
    EXPECT_THROW(RunMethod(state, &out, &in, static_cast<int32_t>(noise.size()), 0, kMethodLzh, checksum,
                           TCodingMode::Compress, false, 0, nullptr),
                 EUnableToCompress);
    EXPECT_EQ(state.Lzh, nullptr);
  }
  {
    TReadOnlyMemoryStream in(packed.data(), static_cast<int64_t>(packed.size()));
    FailingWriteStream out;
    EXPECT_THROW(RunMethod(state, &out, &in, static_cast<int32_t>(packed.size()), static_cast<int32_t>(text.size()),
                           kMethodLzh, checksum, TCodingMode::Expand, false, 0, nullptr),
                 EWriteError);
    EXPECT_EQ(state.Lzh, nullptr);
  }
  {
    int calls = 0;
    auto throwOnRefill = [&calls](int32_t&) {
      if (++calls == 2) throw Exception("stop");
    };
    TReadOnlyMemoryStream in(packed.data(), static_cast<int64_t>(packed.size()));
    TMemoryStream out;
    EXPECT_THROW(RunMethod(state, &out, &in, static_cast<int32_t>(packed.size()), static_cast<int32_t>(text.size()),
                           kMethodLzh, checksum, TCodingMode::Expand, false, 0, throwOnRefill),
                 Exception);
    EXPECT_EQ(state.Lzh, nullptr);
  }
  // The same state codes the next stream from scratch.
  TReadOnlyMemoryStream in(packed.data(), static_cast<int64_t>(packed.size()));
  TMemoryStream out;
  RunMethod(state, &out, &in, static_cast<int32_t>(packed.size()), static_cast<int32_t>(text.size()), kMethodLzh,
            checksum, TCodingMode::Expand, false, 0, nullptr);
  EXPECT_EQ(out.Bytes(), text);
  EXPECT_EQ(state.Lzh, nullptr);
}

TEST(Lzh, CancelledSourceEndsTheStreamWhereTheFirstBlockEnds) {
  // The first report is RunMethod's own; the second comes with the first 8192-byte block.
  auto cancelAfterFirstBlock = [calls = 0](int32_t& percent) mutable {
    if (++calls > 2) percent = -1;
  };
  const Bytes source = Noise(11, 30000);
  const Bytes packed = Encode(kMethodLzh, source, 0, true).bytes;
  ASSERT_GT(packed.size(), static_cast<size_t>(kIoBufferSize));
  TCodingState state;
  int32_t checksum = 0;

  // Compressing: the stream covers exactly the bytes read before the cancel.
  TReadOnlyMemoryStream plain(source.data(), static_cast<int64_t>(source.size()));
  TMemoryStream partial;
  RunMethod(state, &partial, &plain, static_cast<int32_t>(source.size()), 0, kMethodLzh, checksum,
            TCodingMode::Compress, false, 0, cancelAfterFirstBlock, true);
  const Bytes firstBlock(source.begin(), source.begin() + kIoBufferSize);
  EXPECT_EQ(Decode(kMethodLzh, partial.Bytes(), kIoBufferSize).bytes, firstBlock);

  // Expanding: the data ends after the first block, as for a stream cut there.
  TReadOnlyMemoryStream in(packed.data(), static_cast<int64_t>(packed.size()));
  TMemoryStream out;
  EXPECT_THROW(RunMethod(state, &out, &in, static_cast<int32_t>(packed.size()), static_cast<int32_t>(source.size()),
                         kMethodLzh, checksum, TCodingMode::Expand, false, 0, cancelAfterFirstBlock),
               EDataEndsEarly);
  const Bytes cut(packed.begin(), packed.begin() + kIoBufferSize);
  TReadOnlyMemoryStream cutIn(cut.data(), static_cast<int64_t>(cut.size()));
  TMemoryStream cutOut;
  EXPECT_THROW(RunMethod(state, &cutOut, &cutIn, kIoBufferSize, static_cast<int32_t>(source.size()), kMethodLzh,
                         checksum, TCodingMode::Expand, false, 0, nullptr),
               EDataEndsEarly);
  EXPECT_EQ(out.Bytes(), cutOut.Bytes());
  EXPECT_TRUE(std::equal(out.Bytes().begin(), out.Bytes().end(), source.begin()));
}

}  // namespace
}  // namespace wendrix::test
