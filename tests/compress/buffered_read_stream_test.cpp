// The walk's read buffer: any mix of reads, seeks and reads at a place gives the bytes and
// positions that the stream below gives on its own, and leaves that stream where it should be.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "compress/io/buffered_read_stream.h"
#include "compress/exceptions.h"
#include "support/coding.h"

namespace wendrix::test {
namespace {

// Each byte is i*7 + i/251, truncated to 8 bits. The i/251 term shifts the pattern every 251
// bytes, so offsets 256 apart hold different bytes and a read from the wrong place shows up.
Bytes Counting(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
  return b;
}

// Runs the same seeded random reads, seeks and ReadAt calls on a buffered stream and on a plain
// one. Buffer sizes run from 1 byte to more than the whole data, and every count, byte and
// position must match. Both streams start at 5, not 0.
TEST(BufferedReadStream, ReadsAndSeeksAsTheStreamBelow) {
  const Bytes data = Counting(1000);
  for (int32_t bufferBytes : {1, 16, 64, 4096}) {
    std::mt19937 random(static_cast<unsigned>(bufferBytes));
    TMemoryStream plain(data);
    TMemoryStream inner(data);
    plain.SetPosition(5);
    inner.SetPosition(5);
    {
      TBufferedReadStream buffered(inner, bufferBytes);
      for (int step = 0; step < 3000; ++step) {
        const std::string what = "buffer " + std::to_string(bufferBytes) + ", step " + std::to_string(step);
        const int kind = static_cast<int>(random() % 4);
        const int32_t count = static_cast<int32_t>(random() % 120);
        if (kind == 0 || kind == 1) {
          // One extra 0xEE byte past count catches a read that writes beyond the length asked for.
          Bytes want(static_cast<size_t>(count) + 1, 0xEE), got(static_cast<size_t>(count) + 1, 0xEE);
          ASSERT_EQ(buffered.Read(got.data(), count), plain.Read(want.data(), count)) << what;
          ASSERT_EQ(got, want) << what;
        } else if (kind == 2) {
          // Forwards, backwards, from the end and past it.
          const int64_t offset = static_cast<int64_t>(random() % 1300) - 400;
          const TSeekOrigin origin = static_cast<TSeekOrigin>(random() % 3);
          ASSERT_EQ(buffered.Seek(offset, origin), plain.Seek(offset, origin)) << what;
        } else {
          // ReadAt is copied on the plain stream by saving its position, moving, reading and
          // restoring. ReadAt must leave Position where it was.
          const int64_t at = static_cast<int64_t>(random() % 1100);
          Bytes want(static_cast<size_t>(count), 0xEE), got(static_cast<size_t>(count), 0xEE);
          const int64_t keep = plain.Position();
          plain.SetPosition(at);
          const int32_t n = plain.Read(want.data(), count);
          plain.SetPosition(keep);
          ASSERT_EQ(buffered.ReadAt(at, got.data(), count), n) << what;
          ASSERT_EQ(got, want) << what;
        }
        ASSERT_EQ(buffered.Position(), plain.Position()) << what;
      }
    }
    // Once the buffered stream is destroyed, the inner stream must sit at the logical position,
    // not where its last buffer fill ended.
    EXPECT_EQ(inner.Position(), plain.Position()) << "buffer " << bufferBytes;
  }
}

// On a read-only file: seeking before the start raises EStreamError, Write raises EWriteError, and
// a read at the end returns 0.
TEST(BufferedReadStream, RefusesWhatTheStreamBelowRefuses) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "wendrix_buffered_read.bin";
  {
    TFileStream f(path.string(), TFileMode::fmCreate);
    const Bytes data = Counting(300);
    f.Write(data.data(), static_cast<int32_t>(data.size()));
  }
  {
    TFileStream file(path.string(), TFileMode::fmOpenRead);
    TBufferedReadStream buffered(file, 64);
    uint8_t b[10];
    EXPECT_EQ(buffered.Read(b, 10), 10);
    EXPECT_THROW(buffered.Seek(-11, TSeekOrigin::soCurrent), EStreamError);
    EXPECT_THROW(buffered.Write(b, 1), EWriteError);
    EXPECT_EQ(buffered.Seek(-10, TSeekOrigin::soEnd), 290);
    EXPECT_EQ(buffered.Read(b, 10), 10);
    EXPECT_EQ(b[9], Counting(300)[299]);
    EXPECT_EQ(buffered.Read(b, 10), 0);
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace wendrix::test
