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
constexpr size_t kStdioBuffer = 1 << 20;
constexpr size_t kReadChunk = 1 << 20;

// Bytes from standard input's offset to its end when it is a regular file, else 0: the input
// can then be read in one piece rather than grown chunk by chunk.
int64_t StandardInputSizeHint() {
#ifdef _WIN32
  struct _stati64 st {};
  if (_fstati64(_fileno(stdin), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) return 0;
  const int64_t at = _telli64(_fileno(stdin));
#else
  struct stat st {};
  if (fstat(fileno(stdin), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  const int64_t at = lseek(fileno(stdin), 0, SEEK_CUR);
#endif
  return at >= 0 && st.st_size > at ? st.st_size - at : 0;
}
}  // namespace

bool StandardErrorIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(fileno(stderr)) != 0;
#endif
}

void UseBinaryStandardStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

std::vector<uint8_t> ReadAllStandardInput(int64_t maxBytes) {
  std::vector<uint8_t> data;
  // One byte more than the file holds, so that a file read whole ends the loop at once.
  const int64_t hint = std::min(StandardInputSizeHint(), maxBytes);
  size_t chunk = std::max(kReadChunk, static_cast<size_t>(hint) + 1);
  for (;;) {
    const size_t have = data.size();
    data.resize(have + chunk);
    const size_t got = std::fread(data.data() + have, 1, chunk, stdin);
    data.resize(have + got);
    if (static_cast<int64_t>(data.size()) > maxBytes)
      throw std::runtime_error("standard input is larger than " + std::to_string(maxBytes) + " bytes");
    if (got < chunk) break;
    chunk = kReadChunk;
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
