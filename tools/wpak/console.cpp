#include "console.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "compress/exceptions.h"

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
  for (;;) {
    const size_t have = data.size();
    data.resize(have + kReadChunk);
    const size_t got = std::fread(data.data() + have, 1, kReadChunk, stdin);
    data.resize(have + got);
    if (static_cast<int64_t>(data.size()) > maxBytes)
      throw std::runtime_error("standard input is larger than " + std::to_string(maxBytes) + " bytes");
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
