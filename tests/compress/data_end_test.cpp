// The LZ decoders stop where their data ends: a code that needs a bit beyond a record's
// CompressedSize raises EDataEndsEarly before its bytes are written, while every stream the
// encoders write decodes as before, wherever its last code ends in its last byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive_test_support.h"
#include "compress/archive/archive_check.h"
#include "compress/archive/archiver.h"
#include "compress/exceptions.h"
#include "compress/io/file_system.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"
#include "support/lha_archive.h"

namespace wendrix::test {
namespace {

namespace fs = std::filesystem;

struct LzMethod {
  const char* id;
  uint8_t number;
};
constexpr LzMethod kLzMethods[] = {{"LZH", kMethodLzh}, {"LH5", kMethodLH5}};

// Letters drawn at random: few repeats, so almost every code is a literal and a changed bit
// changes the bytes.
Bytes Letters(uint32_t seed, size_t n) {
  Bytes b(n);
  for (auto& c : b) c = static_cast<uint8_t>('a' + (seed = seed * 1664525u + 1013904223u) % 26);
  return b;
}

// Text with repeats, so that streams hold matches and, for LH5, several code tables.
Bytes Text(size_t n) {
  const std::string words[] = {"window ", "stream ", "decoder ", "the ", "bits ", "end\n", "of "};
  Bytes b;
  uint32_t seed = 7;
  while (b.size() < n) {
    const std::string& w = words[((seed = seed * 1103515245u + 12345u) >> 16) % 7];
    b.insert(b.end(), w.begin(), w.end());
    if ((seed >> 20) % 5 == 0) b.push_back(static_cast<uint8_t>('0' + (seed >> 8) % 10));
  }
  b.resize(n);
  return b;
}

struct Decoded {
  Bytes bytes;           // what reached the target
  bool endedEarly = false;
};

Decoded DecodeToEnd(uint8_t method, const Bytes& packed, int32_t size) {
  TCodingState state;
  TReadOnlyMemoryStream in(packed.data(), static_cast<int64_t>(packed.size()));
  TMemoryStream out;
  int32_t checksum = 0;
  Decoded d;
  try {
    RunMethod(state, &out, &in, static_cast<int32_t>(packed.size()), size, method, checksum, TCodingMode::Expand,
              false, 0, nullptr);
  } catch (const EDataEndsEarly& e) {
    EXPECT_STREQ(e.what(), kMsgDataEndsEarly);
    d.endedEarly = true;
  }
  EXPECT_EQ(state.Lzh, nullptr);
  EXPECT_EQ(state.LH5, nullptr);
  d.bytes = out.Bytes();
  return d;
}

// Bits after the last code in the last byte: the most low bits whose change leaves the result
// alone.
int PaddingBits(uint8_t method, const Bytes& packed, const Bytes& source) {
  for (int k = 1; k <= 8; ++k) {
    Bytes changed = packed;
    changed.back() ^= static_cast<uint8_t>((1u << k) - 1);
    const Decoded d = DecodeToEnd(method, changed, static_cast<int32_t>(source.size()));
    if (d.endedEarly || d.bytes != source) return k - 1;
  }
  return 8;
}

TEST(DataEnd, AForgedRecordFailsWithinItsData) {
  // One zero byte that claims a billion bytes, a few more, and a stream cut after its first
  // code table: each fails before a block of output is complete.
  for (const LzMethod& m : kLzMethods) {
    const Bytes packed = Encode(m.number, Text(5000), 0, true).bytes;
    const struct {
      std::string what;
      Bytes stream;
    } cases[] = {
        {"one zero byte", Bytes(1, 0)},
        {"two zero bytes", Bytes(2, 0)},
        {"one 0xFF byte", Bytes(1, 0xFF)},
        {"the first 40 bytes of a stream", Bytes(packed.begin(), packed.begin() + 40)},
    };
    for (const auto& c : cases) {
      const Decoded d = DecodeToEnd(m.number, c.stream, 1'000'000'000);
      EXPECT_TRUE(d.endedEarly) << m.id << ": " << c.what;
      EXPECT_LT(d.bytes.size(), static_cast<size_t>(kIoBufferSize)) << m.id << ": " << c.what;
    }
  }
}

TEST(DataEnd, EveryTruncationOfAValidStreamFails) {
  // And none hangs: each ends where its data ends, with fewer bytes out than the source.
  const Bytes sources[] = {TextBytes("A"), TextBytes("abc"), Bytes(10, 'a'), TextBytes("abcabcabcabc"),
                           Bytes(1000, ' '), Letters(1, 700), Text(3000)};
  for (const LzMethod& m : kLzMethods) {
    for (const Bytes& source : sources) {
      const Bytes packed = Encode(m.number, source, 0, true).bytes;
      const auto size = static_cast<int32_t>(source.size());
      const Decoded whole = DecodeToEnd(m.number, packed, size);
      EXPECT_FALSE(whole.endedEarly) << m.id << " of " << source.size();
      EXPECT_TRUE(whole.bytes == source) << m.id << " of " << source.size();
      for (size_t n = 0; n < packed.size(); ++n) {
        const Decoded cut = DecodeToEnd(m.number, Bytes(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n)), size);
        ASSERT_TRUE(cut.endedEarly) << m.id << " of " << source.size() << " cut to " << n << " of " << packed.size();
        EXPECT_LT(cut.bytes.size(), source.size());
      }
    }
  }
}

TEST(DataEnd, AStreamDecodesWhereverItsLastCodeEndsInTheLastByte) {
  // Streams whose last code ends on the stream's last bit (a byte boundary, no padding), and
  // ones that leave 1 to 7 bits of padding: each decodes to its source, and without its last
  // byte each fails.
  for (const LzMethod& m : kLzMethods) {
    std::vector<Bytes> byPadding(8);
    int found = 0;
    for (uint32_t seed = 1; seed < 2000 && found < 8; ++seed) {
      const Bytes source = Letters(seed, 1 + seed % 97);
      const Bytes packed = Encode(m.number, source, 0, true).bytes;
      const int padding = PaddingBits(m.number, packed, source);
      ASSERT_LT(padding, 8) << m.id << ": the last byte holds no bit of a code";
      if (byPadding[padding].empty()) {
        byPadding[padding] = source;
        ++found;
      }
    }
    for (int padding = 0; padding < 8; ++padding) {
      const Bytes& source = byPadding[padding];
      ASSERT_FALSE(source.empty()) << m.id << ": no stream with " << padding << " bits of padding";
      const Bytes packed = Encode(m.number, source, 0, true).bytes;
      const Decoded d = DecodeToEnd(m.number, packed, static_cast<int32_t>(source.size()));
      EXPECT_FALSE(d.endedEarly) << m.id << ", padding " << padding;
      EXPECT_TRUE(d.bytes == source) << m.id << ", padding " << padding;
      const Bytes cut(packed.begin(), packed.end() - 1);
      EXPECT_TRUE(DecodeToEnd(m.number, cut, static_cast<int32_t>(source.size())).endedEarly)
          << m.id << ", padding " << padding;
    }
  }
}

TEST(DataEnd, AnotherArchiversStreamsNeedNoBitPastTheirEnd) {
  // The -lh5- members jlha wrote (tests/data/lha) decode whole, and each fails without its
  // last byte: that program pads no more than ours.
  const fs::path dir = fs::path(WENDRIX_SOURCE_DIR) / "tests" / "data" / "lha";
  int members = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".lzh") continue;
    for (const LhaMember& m : ReadLhaArchive(ReadFileBytes(e.path().string()))) {
      const std::string what = e.path().filename().string() + ":" + m.name;
      const auto size = static_cast<int32_t>(m.originalSize);
      const Decoded whole = DecodeToEnd(kMethodLH5, m.packed, size);
      EXPECT_FALSE(whole.endedEarly) << what;
      EXPECT_EQ(whole.bytes.size(), m.originalSize) << what;
      const Bytes cut(m.packed.begin(), m.packed.end() - 1);
      EXPECT_TRUE(DecodeToEnd(kMethodLH5, cut, size).endedEarly) << what;
      ++members;
    }
  }
  EXPECT_GE(members, 5);
}

TEST(DataEnd, ARecordAskingForFewerBytesStillDecodes) {
  // A size that ends inside the stream needs none of the bits after it: no error.
  for (const LzMethod& m : kLzMethods) {
    const Bytes source = Text(20000);
    const Bytes packed = Encode(m.number, source, 0, true).bytes;
    for (int32_t size : {1, 100, 8192, 19999}) {
      const Decoded d = DecodeToEnd(m.number, packed, size);
      EXPECT_FALSE(d.endedEarly) << m.id << " " << size;
      EXPECT_TRUE(d.bytes == Bytes(source.begin(), source.begin() + size)) << m.id << " " << size;
    }
  }
}

// The forged archive: the header, one record of a billion bytes with CompressedSize 1 and
// checksum 0, and one zero byte (55 bytes).
Bytes ForgedArchive(const LzMethod& m, bool locked = false) {
  ArchiveEntry e;
  e.name = "bomb.bin";
  e.data = {0};
  e.record.NameLength = static_cast<int16_t>(e.name.size());
  e.record.FileDate = 0x2A63BD60;
  e.record.Attributes = kAttrArchive;
  e.record.ExpandedSize = 1'000'000'000;
  e.record.CompressedSize = 1;
  e.record.Method = m.number;
  e.record.Checksum = 0;
  e.record.Lock = locked ? kLockScrambled : kLockOpen;
  return ArchiveBytes({e}, m.id);
}

class DataEndArchive : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    archiver.SetTargetPath(dir.str());
    archiver.MakeDirectories = true;
    archiver.ExpandThreads = GetParam();
  }
  fs::path Out(const std::string& stored) const { return HostPath(archiver.TargetPath() + stored); }
  void Expand(const Bytes& archive) {
    TMemoryStream stream(archive);
    archiver.ExpandArchive(&stream, nullptr);
  }

  ScratchDir dir;
  TArchiver archiver;
};

TEST_P(DataEndArchive, TheForgedRecordFailsAndLeavesNoBigFile) {
  for (const LzMethod& m : kLzMethods) {
    const Bytes archive = ForgedArchive(m);
    ASSERT_EQ(archive.size(), 55u);
    // As the setup expands: the failed file stays, with what was written before the error.
    archiver.RemoveFailedFiles = false;
    EXPECT_THROW(Expand(archive), EDataEndsEarly) << m.id;
    ASSERT_TRUE(fs::exists(Out("bomb.bin"))) << m.id;
    EXPECT_LT(fs::file_size(Out("bomb.bin")), static_cast<uintmax_t>(kIoBufferSize)) << m.id;
    // As wpak extracts: no file that failed is left.
    archiver.RemoveFailedFiles = true;
    EXPECT_THROW(Expand(archive), EDataEndsEarly) << m.id;
    EXPECT_FALSE(fs::exists(Out("bomb.bin"))) << m.id;
  }
}

TEST_P(DataEndArchive, OnlyTheFileThatFailedIsRemoved) {
  archiver.RemoveFailedFiles = true;
  const Bytes text = Text(30000);
  for (const LzMethod& m : kLzMethods) {
    ArchiveEntry good = CodeFile("good.txt", text, m.number);
    ArchiveEntry cut = CodeFile("cut.txt", text, m.number);
    cut.record.CompressedSize -= 1;
    cut.data.pop_back();
    ArchiveEntry damaged = CodeFile("damaged.txt", text, m.number);
    damaged.record.Checksum += 1;
    for (const ArchiveEntry& bad : {cut, damaged}) {
      fs::remove(Out("good.txt"));
      EXPECT_ANY_THROW(Expand(ArchiveBytes({good, bad}, m.id))) << m.id << " " << bad.name;
      EXPECT_TRUE(ReadFileBytes(Out("good.txt").string()) == text) << m.id << " " << bad.name;
      EXPECT_FALSE(fs::exists(Out(bad.name))) << m.id << " " << bad.name;
    }
  }
}

TEST_P(DataEndArchive, ALockedFileThatRunsOutOfDataNeedsItsKey) {
  // A wrong key reads as data that ends early: reported like any wrong key, no file left.
  for (const LzMethod& m : kLzMethods) {
    archiver.Key = 0x1234;
    EXPECT_THROW(Expand(ForgedArchive(m, /*locked=*/true)), EInvalidKey) << m.id;
    EXPECT_FALSE(fs::exists(Out("bomb.bin"))) << m.id;
  }
}

INSTANTIATE_TEST_SUITE_P(Threads, DataEndArchive, ::testing::Values(1u, 2u));

TEST(DataEnd, ACheckOfTheArchiveNamesTheFileAndTheError) {
  for (const LzMethod& m : kLzMethods) {
    TArchiver archiver;
    const Bytes archive = ForgedArchive(m);
    TMemoryStream stream(archive);
    std::vector<std::string> reports;
    const TArchiveCheck check = CheckArchive(archiver, stream, [&](const std::string& name, const TFileRecord&,
                                                                   const std::string& error) {
      reports.push_back(name + ": " + error);
    });
    EXPECT_EQ(check.Files, 1) << m.id;
    EXPECT_EQ(check.Failed, 1) << m.id;
    EXPECT_EQ(reports, (std::vector<std::string>{std::string("bomb.bin: ") + kMsgDataEndsEarly})) << m.id;
  }
}

}  // namespace
}  // namespace wendrix::test
