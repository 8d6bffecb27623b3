/*
 * Wraps the process's standard input and output as engine streams: binary mode, a 1 MiB stdio
 * buffer on each stream, and exceptions in place of silent short reads or failed writes.
 * StandardInputIsFile measures how many bytes a regular file still holds past its current offset,
 * so a StandardInputStream of that size can be read block by block. ReadAllStandardInput instead
 * gathers the whole input into memory, up to a cap. StandardOutputStream counts the bytes it
 * writes and reports that count as both position and size; only Flush shows whether the last
 * buffered bytes reached the output.
 */
#include "console.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "compress/exceptions.h"

#include <sys/stat.h>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

namespace wpak {
namespace {
// Both sizes are 1 MiB (1 << 20 = 1,048,576 bytes).
constexpr size_t kStdioBuffer = 1 << 20;
constexpr size_t kReadChunk = 1 << 20;

std::runtime_error LargerThan(int64_t maxBytes) {
  return std::runtime_error("standard input is larger than " + std::to_string(maxBytes) + " bytes");
}
}  // namespace

#ifndef _WIN32
// Windows: console_win32.cpp, since the runtime there takes the null device for a terminal too.
bool StandardErrorIsTerminal() { return isatty(fileno(stderr)) != 0; }
#endif

void UseBinaryStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

bool StandardInputIsFile(int64_t& size) {
#ifdef _WIN32
  struct _stati64 st {};
  if (_fstati64(_fileno(stdin), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return false;
  const int64_t at = _telli64(_fileno(stdin));
#else
  struct stat st {};
  if (fstat(fileno(stdin), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const int64_t at = lseek(fileno(stdin), 0, SEEK_CUR);
#endif
  if (at < 0) return false;
  // The size counts from the current offset, not from zero. A 10,000-byte file already read to
  // offset 4,000 gives 6,000, and an offset past the end gives 0 rather than a negative size.
  size = st.st_size > at ? st.st_size - at : 0;
  return true;
}

StandardInputStream::StandardInputStream(int64_t size) : size_(size) {
  std::setvbuf(stdin, nullptr, _IOFBF, kStdioBuffer);
}

int32_t StandardInputStream::Read(void* buffer, int32_t count) {
  // Reading never passes the size fixed at construction, so bytes added to the file after it was
  // measured are left for ReadWhole to find.
  if (count <= 0 || read_ >= size_) return 0;
  const int64_t want = std::min<int64_t>(count, size_ - read_);
  const size_t got = std::fread(buffer, 1, static_cast<size_t>(want), stdin);
  // A short read with no error flag means end of file. The shorter count is returned, and the
  // engine sees fewer bytes than the size.
  if (got < static_cast<size_t>(want) && std::ferror(stdin))
    throw wendrix::EReadError(std::string("cannot read standard input: ") + std::strerror(errno));
  read_ += static_cast<int64_t>(got);
  return static_cast<int32_t>(got);
}

void StandardInputStream::Write(const void*, int32_t) {
  throw wendrix::EWriteError("Stream write error: standard input is read-only");
}

// Both tests are needed: every measured byte arrived, and one more fgetc finds end of file. That
// fgetc uses up a byte when there is one.
bool StandardInputStream::ReadWhole() { return read_ == size_ && std::fgetc(stdin) == EOF; }

std::vector<uint8_t> ReadAllStandardInput(int64_t maxBytes) {
  // A file's size shows at once; a pipe's only at its end.
  int64_t fileSize = 0;
  if (StandardInputIsFile(fileSize) && fileSize > maxBytes) throw LargerThan(maxBytes);
  std::vector<uint8_t> data;
  for (;;) {
    const size_t have = data.size();
    data.resize(have + kReadChunk);
    const size_t got = std::fread(data.data() + have, 1, kReadChunk, stdin);
    data.resize(have + got);
    // The cap is checked after each chunk, so a pipe longer than maxBytes fails with at most one
    // chunk past the cap held in memory.
    if (static_cast<int64_t>(data.size()) > maxBytes) throw LargerThan(maxBytes);
    // A chunk shorter than 1 MiB means end of file or an error. Input that is an exact multiple of
    // 1 MiB takes one more, empty read.
    if (got < kReadChunk) break;
  }
  if (std::ferror(stdin)) throw std::runtime_error(std::string("cannot read standard input: ") + std::strerror(errno));
  return data;
}

StandardOutputStream::StandardOutputStream() { std::setvbuf(stdout, nullptr, _IOFBF, kStdioBuffer); }

void StandardOutputStream::Write(const void* buffer, int32_t count) {
  if (count <= 0) return;
  if (std::fwrite(buffer, 1, static_cast<size_t>(count), stdout) != static_cast<size_t>(count))
    throw wendrix::EWriteError(std::string("cannot write standard output: ") + std::strerror(errno));
  written_ += count;
}

void StandardOutputStream::Flush() {
  if (std::fflush(stdout) != 0)
    throw wendrix::EWriteError(std::string("cannot write standard output: ") + std::strerror(errno));
}

}  // namespace wpak
