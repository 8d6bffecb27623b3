// A read buffer over another stream for a walk that reads small records and skips or seeks
// over data: its position is kept here, so seeks and short reads inside the buffer cost no
// call on the stream below. On destruction the stream below is left at this one's position.
#pragma once
#include <cstdint>
#include <vector>

#include "compress/stream.h"

namespace wendrix {

class TBufferedReadStream : public TStream {
 public:
  static constexpr int32_t kDefaultBufferBytes = 64 << 10;

  explicit TBufferedReadStream(TStream& inner, int32_t bufferBytes = kDefaultBufferBytes);
  ~TBufferedReadStream() override;

  int32_t Read(void* buffer, int32_t count) override;
  // Raises EWriteError: the walk only reads.
  void Write(const void* buffer, int32_t count) override;
  // A position below 0 is refused by the stream below, with its own error.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return inner_.Size(); }

  // Reads up to count bytes at pos without moving this stream's position; a range outside the
  // buffer is read from the stream below without replacing the buffer.
  int32_t ReadAt(int64_t pos, void* buffer, int32_t count);

 private:
  int32_t ReadInner(int64_t pos, void* buffer, int32_t count);

  TStream& inner_;
  std::vector<uint8_t> buffer_;
  int64_t bufferAt_ = 0;  // stream position of buffer_[0]
  int32_t buffered_ = 0;  // valid bytes in buffer_
  int64_t pos_;
  int64_t innerPos_;  // where the stream below stands
};

}  // namespace wendrix
