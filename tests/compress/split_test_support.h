// What the tests of the encoders' threaded paths share: a source whose reads can fail, the
// outcome of one RunMethod call with or without a progress handler, and sources of text,
// noise and runs.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <typeinfo>
#include <vector>

#include "compress/exceptions.h"
#include "compress/method/run_method.h"
#include "compress/io/stream.h"
#include "support/coding.h"

namespace wendrix::test {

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

// split: no progress handler, so worker threads may take part; with one, the caller's
// thread codes alone.
inline Outcome Compress(uint8_t method, const Bytes& source, bool split, bool unlimited, int failReadAt = 0) {
  FailingReadStream in(source, failReadAt);
  TMemoryStream out;
  TCodingState state;
  Outcome o;
  TShowProgressEvent progress;
  if (!split) progress = [](int32_t&) {};
  try {
    o.result = RunMethod(state, &out, &in, static_cast<int32_t>(source.size()), 0, method, o.checksum,
                         TCodingMode::Compress, false, 0, progress, unlimited);
  } catch (const Exception& e) {
    o.error = std::string(typeid(e).name()) + ": " + e.Message();
  }
  o.written = out.Bytes();
  return o;
}

inline Bytes Text(uint32_t seed, size_t size) {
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

inline Bytes Noise(uint32_t seed, size_t size) {
  Bytes out(size);
  for (auto& b : out) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
  return out;
}

inline Bytes Concat(std::vector<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

inline void ExpectSame(const Outcome& split, const Outcome& plain, const std::string& label) {
  EXPECT_EQ(split.error, plain.error) << label;
  EXPECT_EQ(split.written.size(), plain.written.size()) << label;
  EXPECT_TRUE(split.written == plain.written) << label << ": target bytes differ";
  EXPECT_EQ(split.checksum, plain.checksum) << label;
  EXPECT_EQ(split.result, plain.result) << label;
}

// Codes source both ways: the same outcome, and the threaded path's bytes expand to source.
inline void ExpectSplitCodesAsPlain(uint8_t method, const Bytes& source, const std::string& label) {
  const Outcome split = Compress(method, source, true, true);
  ExpectSame(split, Compress(method, source, false, true), label);
  EXPECT_EQ(Decode(method, split.written, static_cast<int32_t>(source.size())).bytes, source) << label;
}

struct ErrorCase {
  std::string label;
  const Bytes& source;
  bool unlimited;  // false: the output limit applies
  int failReadAt;  // the read that raises, 0 for none
};

// Each case fails on the caller's thread alone, and fails the same way, at the same point of
// the output, with threads.
inline void ExpectSameErrors(uint8_t method, std::initializer_list<ErrorCase> cases) {
  for (const ErrorCase& c : cases) {
    const Outcome plain = Compress(method, c.source, false, c.unlimited, c.failReadAt);
    ASSERT_FALSE(plain.error.empty()) << c.label;
    ExpectSame(Compress(method, c.source, true, c.unlimited, c.failReadAt), plain, c.label);
  }
}

}  // namespace wendrix::test
