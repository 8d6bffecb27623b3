// A read buffer over another stream for a walk that reads small records and skips or seeks
// over data: its position is kept here, so seeks and short reads inside the buffer cost no
// call on the stream below. On destruction the stream below is left at this one's position.
#pragma once
#include <cstdint>
#include <vector>

#include "compress/io/stream.h"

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

  // Reads up to count bytes at pos without moving this stream's position. Such reads have a
  // buffer of their own, so reading ahead and reading in turn do not take each other's place.
  int32_t ReadAt(int64_t pos, void* buffer, int32_t count);

 private:
  struct TWindow {
    std::vector<uint8_t> bytes;
    int64_t at = 0;      // stream position of bytes[0]
    int32_t filled = 0;  // valid bytes
  };
  // Reads count bytes at pos through window, refilling it where needed; a read as large as the
  // window goes past it.
  int32_t ReadThrough(TWindow& window, int64_t pos, uint8_t* to, int32_t count);
  int32_t ReadInner(int64_t pos, void* buffer, int32_t count);

  TStream& inner_;
  TWindow inTurn_;  // for Read
  TWindow ahead_;   // for ReadAt
  int64_t pos_;
  int64_t innerPos_;  // where the stream below stands
};

}  // namespace wendrix
