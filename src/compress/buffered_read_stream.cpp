/*
 * Buffers reads over another stream through a single buffer. pos_ is the logical position, and
 * innerPos_ follows the stream below so that no seek is repeated. Read serves bytes from the
 * buffer and refills it at pos_; reads as large as the buffer go straight below. ReadAt uses the
 * buffer only on a hit and otherwise reads below without refilling. The destructor moves the
 * stream below to pos_.
 */
#include "compress/buffered_read_stream.h"

#include <algorithm>
#include <cstring>

#include "compress/exceptions.h"

namespace wendrix {

TBufferedReadStream::TBufferedReadStream(TStream& inner, int32_t bufferBytes)
    : inner_(inner), buffer_(static_cast<size_t>(bufferBytes)), pos_(inner.Position()), innerPos_(pos_) {}

TBufferedReadStream::~TBufferedReadStream() {
  if (innerPos_ == pos_) return;
  try {
    inner_.SetPosition(pos_);
  } catch (...) {
    // A destructor must not throw; the stream below keeps its own position.
  }
}

int32_t TBufferedReadStream::ReadInner(int64_t pos, void* buffer, int32_t count) {
  // Seeking only when the stream below stands elsewhere means that consecutive reads cost no seek.
  if (innerPos_ != pos) innerPos_ = inner_.Seek(pos, TSeekOrigin::soBeginning);
  int32_t done = 0;
  // The stream below may give less than asked before its end.
  while (done < count) {
    const int32_t n = inner_.Read(static_cast<uint8_t*>(buffer) + done, count - done);
    // A zero or negative result marks the end, so done may be less than count.
    if (n <= 0) break;
    done += n;
  }
  innerPos_ += done;
  return done;
}

int32_t TBufferedReadStream::ReadAt(int64_t pos, void* buffer, int32_t count) {
  if (count <= 0 || pos < 0) return 0;
  uint8_t* to = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  if (pos >= bufferAt_ && pos < bufferAt_ + buffered_) {
    done = static_cast<int32_t>(std::min<int64_t>(count, bufferAt_ + buffered_ - pos));
    std::memcpy(to, buffer_.data() + (pos - bufferAt_), static_cast<size_t>(done));
    // A buffer that is not full means its fill reached the stream's end. For example, with 1,000
    // of 65,536 bytes buffered, nothing lies past byte 1,000.
    if (done == count || buffered_ < static_cast<int32_t>(buffer_.size())) return done;  // or the end is reached
  }
  return done + ReadInner(pos + done, to + done, count - done);
}

int32_t TBufferedReadStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  uint8_t* to = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  while (done < count) {
    if (pos_ >= bufferAt_ && pos_ < bufferAt_ + buffered_) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(count - done, bufferAt_ + buffered_ - pos_));
      std::memcpy(to + done, buffer_.data() + (pos_ - bufferAt_), static_cast<size_t>(n));
      done += n;
      pos_ += n;
      continue;
    }
    // A read this large skips the buffer and leaves bufferAt_ and buffered_ as they were.
    if (count - done >= static_cast<int32_t>(buffer_.size())) {
      const int32_t n = ReadInner(pos_, to + done, count - done);
      done += n;
      pos_ += n;
      break;
    }
    bufferAt_ = pos_;
    // buffered_ is zeroed before the fill, so if ReadInner raises, the buffer claims no bytes at
    // the new bufferAt_.
    buffered_ = 0;
    buffered_ = ReadInner(pos_, buffer_.data(), static_cast<int32_t>(buffer_.size()));
    // An empty fill means the end: the read returns what it already has.
    if (buffered_ == 0) break;
  }
  return done;
}

void TBufferedReadStream::Write(const void*, int32_t) {
  throw EWriteError("Stream write error: the stream is read-only");
}

int64_t TBufferedReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent) target = pos_ + offset;
  // Only a negative target reaches the stream below. Any other seek just moves pos_, and the next
  // read seeks below when needed.
  if (origin == TSeekOrigin::soEnd) target = inner_.Size() + offset;
  if (target < 0) {
    // Refused (or clamped) as the stream below does it.
    innerPos_ = inner_.Seek(target, TSeekOrigin::soBeginning);
    target = innerPos_;
  }
  pos_ = target;
  return pos_;
}

}  // namespace wendrix
