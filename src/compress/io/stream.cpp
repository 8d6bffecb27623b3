/*
 * Implements the engine's byte streams. TFileStream wraps a C FILE opened through OpenHostFile and
 * uses each platform's 64-bit seek and tell, turning failed writes, flushes and seeks into
 * exceptions. TMemoryStream owns a vector with its own position, and TReadOnlyMemoryStream reads a
 * borrowed block. Both memory streams move their position through NewPosition, which stops at zero
 * but lets the position pass the end; reads there return 0. TStream::ReadBuffer turns any short
 * read into EReadError.
 */
#include "compress/io/stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "compress/exceptions.h"
#include "compress/io/file_system.h"

namespace wendrix {
namespace {

int64_t Tell(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return ftello(f);
#endif
}

int SeekFile(std::FILE* f, int64_t offset, int whence) {
#ifdef _WIN32
  return _fseeki64(f, offset, whence);
#else
  return fseeko(f, offset, whence);
#endif
}

int Whence(TSeekOrigin origin) {
  switch (origin) {
    case TSeekOrigin::soBeginning: return SEEK_SET;
    case TSeekOrigin::soCurrent: return SEEK_CUR;
    case TSeekOrigin::soEnd: return SEEK_END;
  }
  // Reached only for a value outside the enum.
  return SEEK_SET;
}

// The base follows the origin and the result stops at 0: position 10 with offset -20 from
// soCurrent gives 0, while size 100 with offset 5 from soEnd gives 105.
int64_t NewPosition(int64_t pos, int64_t size, int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos : size;
  return std::max<int64_t>(0, base + offset);
}

}  // namespace

void TStream::ReadBuffer(void* buffer, int32_t count) {
  // A count of 0 or less succeeds without calling Read.
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
  // "w+b" creates or truncates and allows reading back; "r+b" needs an existing file and keeps its
  // contents.
  const char* how = mode == TFileMode::fmOpenRead ? "rb" : mode == TFileMode::fmCreate ? "w+b" : "r+b";
  file_ = OpenHostFile(fileName, how);
  if (!file_) {
    // errno is read before the message is built, since building it may allocate and change errno.
    std::string reason = std::strerror(errno);
    if (mode == TFileMode::fmCreate) throw EFCreateError("Cannot create file " + fileName + ". " + reason);
    throw EFOpenError("Cannot open file " + fileName + ". " + reason);
  }
}

TFileStream::~TFileStream() {
  if (file_) std::fclose(file_);
}

int32_t TFileStream::Read(void* buffer, int32_t count) {
  if (count <= 0) return 0;
  // A short count means the end of the file or a read error; the two are not told apart.
  return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

void TFileStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return;
  if (std::fwrite(buffer, 1, static_cast<size_t>(count), file_) != static_cast<size_t>(count))
    throw EWriteError("Stream write error: " + fileName_ + ": " + std::strerror(errno));
}

void TFileStream::Flush() {
  if (std::fflush(file_) != 0) throw EWriteError("Stream write error: " + fileName_ + ": " + std::strerror(errno));
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  if (SeekFile(file_, offset, Whence(origin)) != 0) throw EStreamError("Stream seek error: " + fileName_);
  // The position actually reached is returned, as reported by the file.
  return Tell(file_);
}

// The size is read by seeking to the end, and the old position is restored afterwards.
int64_t TFileStream::Size() {
  int64_t pos = Tell(file_);
  SeekFile(file_, 0, SEEK_END);
  int64_t size = Tell(file_);
  SeekFile(file_, pos, SEEK_SET);
  return size;
}

int32_t TMemoryStream::Read(void* buffer, int32_t count) {
  // Left is negative after a seek past the end; the read then returns 0.
  int64_t left = static_cast<int64_t>(data_.size()) - pos_;
  if (count <= 0 || left <= 0) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(count, left));
  std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

void TMemoryStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return;
  size_t end = static_cast<size_t>(pos_) + static_cast<size_t>(count);
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  // A write at the very end appends. Elsewhere resize zero-fills any gap: with 4 bytes held,
  // position 6 and 2 bytes written, the size becomes 8, bytes 4 and 5 are zero and the new bytes
  // land at 6.
  if (static_cast<size_t>(pos_) == data_.size()) {
    data_.insert(data_.end(), bytes, bytes + count);  // appending: no zero fill first
  } else {
    if (end > data_.size()) data_.resize(end);
    std::memcpy(data_.data() + pos_, bytes, static_cast<size_t>(count));
  }
  pos_ = static_cast<int64_t>(end);
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  pos_ = NewPosition(pos_, Size(), offset, origin);
  return pos_;
}

int32_t TReadOnlyMemoryStream::Read(void* buffer, int32_t count) {
  int64_t left = size_ - pos_;
  if (count <= 0 || left <= 0) return 0;
  int32_t n = static_cast<int32_t>(std::min<int64_t>(count, left));
  std::memcpy(buffer, data_ + pos_, static_cast<size_t>(n));
  pos_ += n;
  return n;
}

// Always raises, whatever the count.
void TReadOnlyMemoryStream::Write(const void*, int32_t) {
  throw EWriteError("Stream write error: the stream is read-only");
}

int64_t TReadOnlyMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  pos_ = NewPosition(pos_, size_, offset, origin);
  return pos_;
}

}  // namespace wendrix
