// The standard streams as wpak uses them: binary input and output, and a terminal test.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "compress/io/stream.h"

namespace wpak {

bool StandardErrorIsTerminal();
// Raw bytes through stdin and stdout (no newline translation on Windows).
void UseBinaryStandardStreams();
// All of standard input. Raises std::runtime_error when reading fails or passes maxBytes.
std::vector<uint8_t> ReadAllStandardInput(int64_t maxBytes);
// When standard input is a regular file: true, with the bytes from its offset to its end.
bool StandardInputIsFile(int64_t& size);

// Standard input as an engine stream of the size its file had: the engine reads it block by
// block, so a large file is neither copied whole into memory nor its pages first cleared.
class StandardInputStream : public wendrix::TStream {
 public:
  explicit StandardInputStream(int64_t size);
  int32_t Read(void* buffer, int32_t count) override;  // raises EReadError
  void Write(const void* buffer, int32_t count) override;  // raises EWriteError
  int64_t Seek(int64_t, wendrix::TSeekOrigin) override { return read_; }
  int64_t Size() override { return size_; }
  // True when every byte of the size was read and the file holds nothing after them: the file
  // did not change while it was read.
  bool ReadWhole();

 private:
  int64_t size_;
  int64_t read_ = 0;
};

// Standard output as an engine stream, with a large buffer so each block costs one copy.
class StandardOutputStream : public wendrix::TStream {
 public:
  StandardOutputStream();
  int32_t Read(void*, int32_t) override { return 0; }
  void Write(const void* buffer, int32_t count) override;  // raises EWriteError
  int64_t Seek(int64_t, wendrix::TSeekOrigin) override { return written_; }
  int64_t Size() override { return written_; }
  // Raises EWriteError when the last bytes cannot be written.
  void Flush();

 private:
  int64_t written_ = 0;
};

}  // namespace wpak
