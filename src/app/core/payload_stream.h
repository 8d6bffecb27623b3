// The payload of a setup whose archive lies outside its image, read as one stream: the parts
// a locator lists, one after the other, read through file streams (64-bit offsets, nothing
// mapped, a few kilobytes of buffers whatever the size).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/payload_locator.h"
#include "compress/io/stream.h"

namespace wendrix {

// Which parts have been read whole and matched their SHA-256, shared by the streams of one run
// so that the parts are checked once.
struct TPartChecks {
  std::vector<bool> verified;
};

class TPayloadStream final : public TStream {
 public:
  // selfPath is the setup program; a slice is looked for in folder (ending with a separator,
  // or empty for the current directory). Opens every part at once and raises
  // EPayloadPartFault naming the first that is missing or shorter than its offset and size.
  TPayloadStream(TPayloadLocator locator, const std::string& selfPath, const std::string& folder,
                 std::shared_ptr<TPartChecks> checks);
  ~TPayloadStream() override;

  // A part read from its first byte to its last without a seek in between is hashed on the
  // way; when its hash differs from the locator's the read raises EPayloadPartFault naming it.
  // Reading the stream from 0 to its end thus checks every part.
  int32_t Read(void* buffer, int32_t count) override;
  void Write(const void* buffer, int32_t count) override;  // raises EWriteError
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Size() override { return size_; }

 private:
  struct TOpenPart;
  void Hash(size_t index, int64_t at, const void* bytes, int32_t count);

  TPayloadLocator locator_;
  std::vector<std::unique_ptr<TOpenPart>> parts_;
  std::vector<int64_t> starts_;  // each part's first byte in the stream
  std::shared_ptr<TPartChecks> checks_;
  int64_t size_ = 0;
  int64_t pos_ = 0;
};

// Reads the whole stream once (and so checks every part of a payload stream); raises what the
// reads raise.
void ReadThrough(TStream& stream);

// The user's words for a part: "the setup program" or "the setup's file NAME".
std::string PartName(const TPayloadPart& part);

}  // namespace wendrix
