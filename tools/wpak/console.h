// The standard streams as wpak uses them: binary input and output, and a terminal test.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "compress/stream.h"

namespace wpak {

bool StandardErrorIsTerminal();
// Raw bytes through stdin and stdout (no newline translation on Windows).
void UseBinaryStandardStreams();
// All of standard input. Raises std::runtime_error when reading fails or passes maxBytes.
std::vector<uint8_t> ReadAllStandardInput(int64_t maxBytes);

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
