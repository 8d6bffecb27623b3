// The "LH5" decoder on crafted streams: forms the encoder never writes, and damaged code tables
// that must be refused before they lead outside an array.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "compress/exceptions.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"
#include "support/coding.h"

namespace wendrix::test {
namespace {

// Writes fields most significant bit first, as the stream carries them.
class BitSink {
 public:
  BitSink& Put(int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i) {
      if (used_ % 8 == 0) bytes_.push_back(0);
      if ((v >> i) & 1) bytes_.back() |= static_cast<uint8_t>(0x80 >> (used_ % 8));
      ++used_;
    }
    return *this;
  }
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
  int used_ = 0;
};

// Block-header pieces.
void SinglePreCode(BitSink& s, uint32_t symbol) { s.Put(5, 0).Put(5, symbol); }
void SingleCharCode(BitSink& s, uint32_t symbol) { s.Put(9, 0).Put(9, symbol); }
void SinglePosCode(BitSink& s, uint32_t symbol) { s.Put(4, 0).Put(4, symbol); }

// A pre-code of two 1-bit codes: symbol 2 (a long zero run) is "0", symbol 3 (length 1) "1".
void RunAndOnePreCode(BitSink& s, int extraLengths = 0) {
  s.Put(5, 4 + extraLengths).Put(3, 0).Put(3, 0).Put(3, 1).Put(2, 0).Put(3, 1);
  // Announced lengths past the 19 symbols: read, then ignored (also when not zero).
  for (int i = 4; i < 4 + extraLengths; ++i) s.Put(3, i >= 19 ? 5 : 0);
}

// Character-code lengths through RunAndOnePreCode: symbols a < b of length 1 (a, b - a - 1 >= 20).
void TwoCharCode(BitSink& s, uint32_t a, uint32_t b) {
  s.Put(9, b + 1);
  s.Put(1, 0).Put(9, a - 20).Put(1, 1);
  s.Put(1, 0).Put(9, b - a - 1 - 20).Put(1, 1);
}

std::string Hex(const Bytes& b) { return ToHex(b); }

struct StreamCase {
  std::string what;
  Bytes stream;
  int32_t expandedSize;
  Bytes expected;
};

TEST(LH5Decode, ExpandsFormsTheEncoderNeverWrites) {
  std::vector<StreamCase> cases;
  {
    BitSink s;  // single-symbol codes take no bits per symbol
    s.Put(16, 5);
    SinglePreCode(s, 0);
    SingleCharCode(s, 'A');
    SinglePosCode(s, 0);
    cases.push_back({"single-symbol codes", s.bytes(), 5, Bytes(5, 'A')});
  }
  {
    BitSink s;  // a single match symbol at the start reaches back into the spaces
    s.Put(16, 1);
    SinglePreCode(s, 0);
    SingleCharCode(s, 7 + 253);
    SinglePosCode(s, 13);
    s.Put(12, 4000);  // the distance's plain bits: 4096 + 4000 + 1 back
    cases.push_back({"match before the first byte", s.bytes(), 7, Bytes(7, ' ')});
  }
  {
    BitSink s;  // 'x', then 256 bytes at distance 1; the match runs past the size asked for
    s.Put(16, 2);
    RunAndOnePreCode(s);
    TwoCharCode(s, 'x', 256 + 253);
    SinglePosCode(s, 0);
    s.Put(1, 0).Put(1, 1);
    cases.push_back({"distance 1, length 256", s.bytes(), 257, Bytes(257, 'x')});
    // Sizes that end inside the match: exactly that many bytes come out.
    for (int32_t size : {2, 3, 9, 10, 17, 128, 255, 256})
      cases.push_back({"match cut at " + std::to_string(size), s.bytes(), size, Bytes(static_cast<size_t>(size), 'x')});
  }
  {
    BitSink s;  // pre-code count of 25: lengths past the 19 symbols are ignored
    s.Put(16, 1);
    RunAndOnePreCode(s, 21);
    TwoCharCode(s, 'q', 300);
    SinglePosCode(s, 0);
    s.Put(1, 0);
    cases.push_back({"pre-code count over 19", s.bytes(), 1, Bytes{'q'}});
  }
  {
    BitSink s;  // a block-size field of 0 stands for 65,536 symbols, which cost no bits here
    s.Put(16, 0);
    SinglePreCode(s, 0);
    SingleCharCode(s, 'B');
    SinglePosCode(s, 0);
    cases.push_back({"block size 0", s.bytes(), 65536, Bytes(65536, 'B')});
  }
  {
    BitSink s;  // a position code without symbols is fine while no match needs it
    s.Put(16, 3);
    SinglePreCode(s, 0);
    SingleCharCode(s, 'C');
    s.Put(4, 1).Put(3, 0);
    cases.push_back({"empty position code, no match", s.bytes(), 3, Bytes(3, 'C')});
  }

  for (const auto& c : cases) {
    Coded out = Decode(kMethodLH5, c.stream, c.expandedSize);
    EXPECT_TRUE(out.bytes == c.expected) << c.what << ": " << Hex(out.bytes).substr(0, 60);
    EXPECT_EQ(static_cast<uint32_t>(out.checksum), ByteSum(c.expected)) << c.what;
  }
}

TEST(LH5Decode, RefusesCodeTablesTheArraysCannotHold) {
  std::vector<std::pair<std::string, Bytes>> cases;
  auto add = [&cases](const std::string& what, const std::function<void(BitSink&)>& body) {
    BitSink s;
    s.Put(16, 1);
    body(s);
    cases.emplace_back(what, s.bytes());
  };
  add("length over 16", [](BitSink& s) { s.Put(5, 1).Put(3, 7).Put(10, 0x3FF).Put(1, 0); });
  add("length 20 (all ones)", [](BitSink& s) { s.Put(5, 1).Put(3, 7).Put(13, 0x1FFF); });
  add("lengths summing to twice a complete code", [](BitSink& s) {
    s.Put(5, 4).Put(3, 1).Put(3, 1).Put(3, 1).Put(2, 0).Put(3, 1);
  });
  add("incomplete code", [](BitSink& s) { s.Put(5, 2).Put(3, 2).Put(3, 2); });
  add("character count 511", [](BitSink& s) {
    RunAndOnePreCode(s);
    s.Put(9, 511);
  });
  add("zero run of 531 past the alphabet", [](BitSink& s) {
    RunAndOnePreCode(s);
    s.Put(9, 510).Put(1, 0).Put(9, 511);
  });
  add("zero run ending one past the alphabet", [](BitSink& s) {
    RunAndOnePreCode(s);
    s.Put(9, 510).Put(1, 1).Put(1, 0).Put(9, 490);
  });
  add("single pre-code symbol 19", [](BitSink& s) { SinglePreCode(s, 19); });
  add("single character symbol 510", [](BitSink& s) {
    SinglePreCode(s, 0);
    SingleCharCode(s, 510);
  });
  add("single character symbol 511", [](BitSink& s) {
    SinglePreCode(s, 0);
    SingleCharCode(s, 511);
  });
  add("single position symbol 14", [](BitSink& s) {
    SinglePreCode(s, 0);
    SingleCharCode(s, 'A');
    SinglePosCode(s, 14);
  });
  add("character code without symbols", [](BitSink& s) {
    SinglePreCode(s, 2);
    s.Put(9, 20).Put(9, 0);  // one run of 20 zero lengths
    SinglePosCode(s, 0);
  });
  add("position code without symbols, then a match", [](BitSink& s) {
    SinglePreCode(s, 0);
    SingleCharCode(s, 3 + 253);
    s.Put(4, 1).Put(3, 0);
  });
  add("pre-code without symbols", [](BitSink& s) {
    s.Put(5, 1).Put(3, 0);
    s.Put(9, 5);
  });

  for (const auto& [what, stream] : cases) {
    try {
      Decode(kMethodLH5, stream, 100);
      ADD_FAILURE() << what << ": no exception";
    } catch (const ELZHBadDecodeTable& e) {
      EXPECT_STREQ(e.what(), kMsgBadDecodeTable) << what;
    }
  }
}

TEST(LH5Decode, EveryTruncationOfAStreamEndsCleanly) {
  // Each prefix fails where its data ends, never as a bad table and never with the size asked
  // for; the whole stream decodes.
  Bytes source;
  for (int i = 0; i < 3000; ++i) source.push_back(static_cast<uint8_t>("lh5 window "[i % 11] + (i % 97 == 0)));
  Coded packed = Encode(kMethodLH5, source, 0, true);
  const auto size = static_cast<int32_t>(source.size());
  for (size_t n = 0; n < packed.bytes.size(); ++n) {
    Bytes cut(packed.bytes.begin(), packed.bytes.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_THROW(Decode(kMethodLH5, cut, size), EDataEndsEarly) << n;
  }
  EXPECT_TRUE(Decode(kMethodLH5, packed.bytes, size).bytes == source);
}

TEST(LH5Decode, ABlockOfCodesWithoutBitsEndsWithTheData) {
  // Symbols of a one-symbol code cost no bits: the block's 65,536 literals come out, and the
  // next block header, which lies beyond the data, fails.
  BitSink s;
  s.Put(16, 0);
  SinglePreCode(s, 0);
  SingleCharCode(s, 'B');
  SinglePosCode(s, 0);
  EXPECT_THROW(Decode(kMethodLH5, s.bytes(), 70000), EDataEndsEarly);
}

TEST(LH5Decode, ARefusedTableLeavesTheBuffersFilledBeforeItWritten) {
  // A block of literals that cost no bits, then a block whose pre-code has a length over 16.
  // The target gets the 8192-byte buffer each time a byte finds it full, so the buffers filled
  // before the refusal reach it, except one that a further byte has not yet found full.
  for (const uint32_t literals : {1u, 8191u, 8192u, 8193u, 16385u, 20000u}) {
    BitSink s;
    s.Put(16, literals);
    SinglePreCode(s, 0);
    SingleCharCode(s, 'a');
    SinglePosCode(s, 0);
    s.Put(16, 1).Put(5, 1).Put(16, 0xFFFF);
    const Bytes stream = s.bytes();
    TCodingState state;
    TReadOnlyMemoryStream in(stream.data(), static_cast<int64_t>(stream.size()));
    TMemoryStream out;
    int32_t checksum = 0;
    EXPECT_THROW(RunMethod(state, &out, &in, static_cast<int32_t>(stream.size()), 30000, kMethodLH5, checksum,
                           TCodingMode::Expand, false, 0, nullptr),
                 ELZHBadDecodeTable)
        << literals;
    EXPECT_EQ(out.Bytes().size(), (literals - 1) / 8192 * 8192) << literals;
    EXPECT_TRUE(std::all_of(out.Bytes().begin(), out.Bytes().end(), [](uint8_t b) { return b == 'a'; })) << literals;
  }
}

TEST(LH5Decode, ACancelledRefillEndsTheStreamWhereAByteReaderWouldSeeIt) {
  // A progress handler that answers -1 to the second block's refill leaves that block unread
  // in the buffer with the end of source set: the data ends there, exactly as if the stream
  // ended after its first 8192 bytes, although the rest sits in the buffer.
  Bytes source(60000, 0);
  uint32_t seed = 1;
  for (auto& b : source) b = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 26);
  Coded packed = Encode(kMethodLH5, source, 0, true);
  ASSERT_GT(packed.bytes.size(), 8192u * 2);
  const auto size = static_cast<int32_t>(source.size());

  TCodingState state;
  TReadOnlyMemoryStream in(packed.bytes.data(), static_cast<int64_t>(packed.bytes.size()));
  TMemoryStream out;
  int calls = 0;
  int32_t checksum = 0;
  EXPECT_THROW(RunMethod(state, &out, &in, static_cast<int32_t>(packed.bytes.size()), size, kMethodLH5, checksum,
                         TCodingMode::Expand, false, 0,
                         [&calls](int32_t& percent) {
                           if (++calls == 3) percent = -1;  // start, first block, second block
                         }),
               EDataEndsEarly);

  Bytes firstBlock(packed.bytes.begin(), packed.bytes.begin() + 8192);
  TCodingState cutState;
  TReadOnlyMemoryStream cutIn(firstBlock.data(), static_cast<int64_t>(firstBlock.size()));
  TMemoryStream cutOut;
  EXPECT_THROW(RunMethod(cutState, &cutOut, &cutIn, 8192, size, kMethodLH5, checksum, TCodingMode::Expand, false, 0,
                         nullptr),
               EDataEndsEarly);
  EXPECT_TRUE(out.Bytes() == cutOut.Bytes());
  EXPECT_TRUE(std::equal(out.Bytes().begin(), out.Bytes().end(), source.begin()));
}

}  // namespace
}  // namespace wendrix::test
