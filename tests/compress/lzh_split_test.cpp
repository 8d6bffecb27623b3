// The encoder codes large sources without a progress handler with its match search on worker
// threads; with a handler it codes on the caller's thread alone. Both must write the same
// bytes and meet the same errors at the same point of the output.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "compress/exceptions.h"
#include "compress/run_method.h"
#include "compress/stream.h"
#include "support/coding.h"

namespace wendrix::test {
namespace {

// Reads like a memory stream until read number failAt, which raises.
class FailingReadStream : public TReadOnlyMemoryStream {
 public:
  FailingReadStream(const Bytes& bytes, int failAt)
      : TReadOnlyMemoryStream(bytes.data(), static_cast<int64_t>(bytes.size())), failAt_(failAt) {}
  int32_t Read(void* buffer, int32_t count) override {
    if (++reads_ == failAt_) throw EReadError("read failed at block " + std::to_string(reads_));
    return TReadOnlyMemoryStream::Read(buffer, count);
  }

 private:
  int failAt_;
  int reads_ = 0;
};

struct Outcome {
  Bytes written;      // what reached the target stream
  std::string error;  // type and message of what left RunMethod, if anything
  int32_t checksum = 0;
  int32_t result = 0;
};

// split: no progress handler, so the worker threads may take the match search.
Outcome Compress(const Bytes& source, bool split, bool unlimited, int failReadAt = 0) {
  FailingReadStream in(source, failReadAt);
  TMemoryStream out;
  TCodingState state;
  Outcome o;
  TShowProgressEvent progress;
  if (!split) progress = [](int32_t&) {};
  try {
    o.result = RunMethod(state, &out, &in, static_cast<int32_t>(source.size()), 0, kMethodLzh, o.checksum,
                         TCodingMode::Compress, false, 0, progress, unlimited);
  } catch (const Exception& e) {
    o.error = std::string(typeid(e).name()) + ": " + e.Message();
  }
  o.written = out.Bytes();
  return o;
}

Bytes Text(uint32_t seed, size_t size) {
  static const char kWords[][8] = {"the ", "of ", "setup ", "file ", "\n", "window ", "  ", "=", "42"};
  Bytes out;
  while (out.size() < size) {
    seed = seed * 1664525u + 1013904223u;
    const char* w = kWords[(seed >> 24) % 9];
    out.insert(out.end(), w, w + std::char_traits<char>::length(w));
    if ((seed & 0xFF) < 20) out.push_back(static_cast<uint8_t>(seed >> 8));
  }
  out.resize(size);
  return out;
}

Bytes Noise(uint32_t seed, size_t size) {
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return out;
}

Bytes Concat(std::vector<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

void ExpectSame(const Outcome& split, const Outcome& plain, const std::string& label) {
  EXPECT_EQ(split.error, plain.error) << label;
  EXPECT_EQ(split.written.size(), plain.written.size()) << label;
  EXPECT_TRUE(split.written == plain.written) << label << ": target bytes differ";
  EXPECT_EQ(split.checksum, plain.checksum) << label;
  EXPECT_EQ(split.result, plain.result) << label;
}

TEST(LzhSplit, CodesTheSameBytesAsThePlainLoop) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: the plain loop codes everything";
  const struct {
    std::string label;
    Bytes source;
  } cases[] = {
      // Around the worker ring (256 KB) and its feed pieces (16 KB).
      {"text 128K", Text(1, 1 << 17)},
      {"text 256K-1", Text(2, (1 << 18) - 1)},
      {"text 256K", Text(3, 1 << 18)},
      {"text 256K+1", Text(4, (1 << 18) + 1)},
      {"text 700001", Text(5, 700001)},
      // One tree for everything: one worker does all the work.
      {"zeros", Bytes(300000, 0)},
      {"noise", Noise(6, 200000)},
      {"runs between text and noise", Concat({Text(7, 90000), Bytes(70000, ' '), Noise(8, 50000), Bytes(5000, 'x'),
                                             Text(7, 90000), Bytes(59, 0), Text(9, 1000)})},
  };
  for (const auto& c : cases) {
    const Outcome split = Compress(c.source, true, true);
    ExpectSame(split, Compress(c.source, false, true), c.label);
    EXPECT_EQ(Decode(kMethodLzh, split.written, static_cast<int32_t>(c.source.size())).bytes, c.source) << c.label;
  }
}

TEST(LzhSplit, ErrorsComeAtTheSamePointOfTheOutput) {
  if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: the plain loop codes everything";
  const Bytes text = Text(11, 600000);
  const Bytes noise = Noise(12, 300000);
  // Noise grows past the output limit of its own size; a read can fail before, at or after
  // the point where the plain loop would reach the limit, or where the workers run ahead.
  const struct {
    std::string label;
    const Bytes& source;
    bool unlimited;
    int failReadAt;
  } cases[] = {
      {"noise over the limit", noise, false, 0},
      {"noise, first read fails", noise, false, 1},
      {"noise, read 3 fails", noise, false, 3},
      {"noise, read 36 fails", noise, false, 36},
      {"text, first read fails", text, true, 1},
      {"text, read 2 fails", text, true, 2},
      {"text, read 31 fails", text, true, 31},
      {"text, read 70 fails", text, true, 70},
  };
  for (const auto& c : cases) {
    const Outcome plain = Compress(c.source, false, c.unlimited, c.failReadAt);
    ASSERT_FALSE(plain.error.empty()) << c.label;
    ExpectSame(Compress(c.source, true, c.unlimited, c.failReadAt), plain, c.label);
  }
}

}  // namespace
}  // namespace wendrix::test
