/*
 * Buffers reads over another stream through two equal windows. Read goes through inTurn_ and
 * ReadAt through ahead_, so reads at scattered positions do not evict the walk's buffered records.
 * Both windows share ReadThrough and ReadInner, and innerPos_ follows the stream below across
 * both. Only Read moves pos_, which the destructor leaves the stream below at.
 */
#include "compress/io/buffered_read_stream.h"

#include <algorithm>
#include <cstring>

#include "compress/exceptions.h"

namespace wendrix {

TBufferedReadStream::TBufferedReadStream(TStream& inner, int32_t bufferBytes)
    : inner_(inner), pos_(inner.Position()), innerPos_(pos_) {
  inTurn_.bytes.resize(static_cast<size_t>(bufferBytes));
  ahead_.bytes.resize(static_cast<size_t>(bufferBytes));
}

TBufferedReadStream::~TBufferedReadStream() {
  if (innerPos_ == pos_) return;
  try {
    inner_.SetPosition(pos_);
  } catch (...) {
    // A destructor must not throw; the stream below keeps its own position.
  }
}

int32_t TBufferedReadStream::ReadInner(int64_t pos, void* buffer, int32_t count) {
  // The stream below is sought only when it stands elsewhere; consecutive fills cost no seek.
  if (innerPos_ != pos) innerPos_ = inner_.Seek(pos, TSeekOrigin::soBeginning);
  int32_t done = 0;
  // The stream below may give less than asked before its end.
  while (done < count) {
    const int32_t n = inner_.Read(static_cast<uint8_t*>(buffer) + done, count - done);
    if (n <= 0) break;
    done += n;
  }
  innerPos_ += done;
  return done;
}

int32_t TBufferedReadStream::ReadThrough(TWindow& window, int64_t pos, uint8_t* to, int32_t count) {
  const int32_t size = static_cast<int32_t>(window.bytes.size());
  int32_t done = 0;
  while (done < count) {
    // A hit copies from the window, and the loop continues past its end.
    if (pos >= window.at && pos < window.at + window.filled) {
      const int32_t n = static_cast<int32_t>(std::min<int64_t>(count - done, window.at + window.filled - pos));
      std::memcpy(to + done, window.bytes.data() + (pos - window.at), static_cast<size_t>(n));
      done += n;
      pos += n;
      continue;
    }
    // A remainder at least the window's size bypasses it, leaving the window's bytes as they were.
    if (count - done >= size) return done + ReadInner(pos, to + done, count - done);
    window.at = pos;
    // filled is zeroed before the fill, so a raising ReadInner leaves no stale bytes claimed at
    // the new at.
    window.filled = 0;
    window.filled = ReadInner(pos, window.bytes.data(), size);
    // A fill that returns nothing means the stream's end, so the result may be short.
    if (window.filled == 0) break;
  }
  return done;
}

int32_t TBufferedReadStream::ReadAt(int64_t pos, void* buffer, int32_t count) {
  if (count <= 0 || pos < 0) return 0;
  // Unlike Read, a miss here refills ahead_, so nearby ReadAt calls are served from memory.
  return ReadThrough(ahead_, pos, static_cast<uint8_t*>(buffer), count);
}

int32_t TBufferedReadStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  const int32_t n = ReadThrough(inTurn_, pos_, static_cast<uint8_t*>(buffer), count);
  pos_ += n;
  return n;
}

void TBufferedReadStream::Write(const void*, int32_t) {
  throw EWriteError("Stream write error: the stream is read-only");
}

int64_t TBufferedReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t target = offset;
  if (origin == TSeekOrigin::soCurrent) target = pos_ + offset;
  if (origin == TSeekOrigin::soEnd) target = inner_.Size() + offset;
  // Only a negative target is passed below; other seeks just move pos_ until the next read.
  if (target < 0) {
    // Refused (or clamped) as the stream below does it.
    innerPos_ = inner_.Seek(target, TSeekOrigin::soBeginning);
    target = innerPos_;
  }
  pos_ = target;
  return pos_;
}

}  // namespace wendrix
