/*
 * Codes one stream with one method. RunMethod points the coding state at fresh input and output
 * buffers and resets every counter, limit and run field. It then hands control to RunRoutine,
 * settles and flushes what is left in the output buffer, and returns the bytes written. Store
 * copies in either direction; other methods go by mode to CompressWithMethod or to their expander.
 */
#include "compress/method/run_method.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "compress/lh5/lh5.h"
#include "compress/lzh/lzh.h"
#include "compress/lzm/lzm.h"
#include "compress/method/rle.h"
#include "compress/zst/zst.h"

namespace wendrix {
namespace {

void RunRoutine(TCodingState& s, uint8_t method, TCodingMode mode, int32_t Destsize) {
  if (method == kMethodStore) return StoreCopy(s);
  if (mode != TCodingMode::Expand) return CompressWithMethod(s, method);
  switch (method) {
    case kMethodRle: RleExpand(s); break;
    case kMethodLzh: LzhExpand(s, Destsize); break;
    case kMethodLH5: LH5Decode(s, Destsize); break;
    case kMethodLzm: LzmExpand(s, Destsize); break;
    case kMethodZst: ZstExpand(s, Destsize); break;
    default: break;  // the custom method runs through the component's handlers
  }
}

}  // namespace

// Byte for byte as far as the I/O sees it; copies whole runs of buffer where both sides allow.
void StoreCopy(TCodingState& s) {
  for (;;) {
    // Copies as much as both the buffered input and the room before OutStop allow. When either is
    // used up, ReadSourceByte and WriteTargetByte refill the input or move the output on, one byte
    // at a time.
    size_t n = static_cast<size_t>(std::min(s.InEnd - s.InPos, s.OutStop - s.OutPos));
    if (n > 0) {
      std::memcpy(s.OutPos, s.InPos, n);
      s.InPos += n;
      s.OutPos += n;
      continue;
    }
    uint8_t b = ReadSourceByte(s);
    if (s.EndOfSource) return;
    WriteTargetByte(s, b);
  }
}

int32_t RunMethod(TCodingState& s, TStream* Dest, TStream* Source, int32_t Sourcesize, int32_t Destsize,
                  uint8_t method, int32_t& checksum, TCodingMode mode, bool unscramble, int32_t key,
                  const TShowProgressEvent& progress, bool unlimitedOutput) {
  s.ProgressEvent = progress;
  if (s.ProgressEvent) {
    int32_t percent = 0;
    s.ProgressEvent(percent);
    if (percent == -1) return 0;
  }
  const bool expand = mode == TCodingMode::Expand;
  s.Source = Source;
  s.Dest = Dest;
  auto inBuf = std::make_unique<uint8_t[]>(kIoBufferSize);
  auto outBuf = std::make_unique<uint8_t[]>(kIoBufferSize);
  s.InBuf = inBuf.get();
  s.InEnd = s.InPos = s.InBuf;
  s.OutBuf = outBuf.get();
  s.OutPos = s.OutSettled = s.OutBuf;
  s.OutEnd = s.OutBuf + kIoBufferSize;
  s.EndOfSource = false;
  s.First = true;
  s.LastByte = 0;
  s.InRun = false;
  s.RunCount = 0;
  s.SourceRemaining = Sourcesize < 0 ? 0 : Sourcesize;
  s.ReadChunk = kIoBufferSize;
  s.InputSum = s.OutputSum = 0;
  s.InBlockSum = 0;
  s.InBlockKeyIndex = 0;
  s.SourceRead = 0;
  // Example: compressing with Sourcesize 100 sets the limit to 100. When that is below
  // kIoBufferSize, OutStop sits 100 bytes in, so StoreCopy's block copy stops there.
  s.OutputLimit = expand || unlimitedOutput ? 0x7FFFFFFF : (Sourcesize < 0 ? 0 : Sourcesize);
  s.OutStop = s.OutputLimit < kIoBufferSize ? s.OutBuf + s.OutputLimit : s.OutEnd;
  s.Scramble = !expand && key != 0;
  s.Unscramble = expand && key != 0 && unscramble;
  // Key bytes are taken lowest first: key 0x01020304 gives 4, 3, 2, 1.
  for (int i = 0; i < 4; ++i) s.KeyBytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(key) >> (8 * i));
  s.KeyIndex = 0;
  s.OutputCount = 0;

  // Declared after inBuf and outBuf, so its destructor runs before theirs.
  struct Detach {  // the buffers die with this call: leave no pointer to them behind
    TCodingState& s;
    ~Detach() { s.InBuf = s.OutBuf = s.OutEnd = s.OutPos = s.OutStop = s.OutSettled = nullptr; s.InPos = s.InEnd = nullptr; }
  } detach{s};

  RunRoutine(s, method, mode, Destsize);
  s.SettleOutput();
  checksum = static_cast<int32_t>(expand ? s.OutputSum : s.InputSumSoFar());
  if (s.OutPos != s.OutBuf) Dest->Write(s.OutBuf, static_cast<int32_t>(s.OutPos - s.OutBuf));
  if (s.ProgressEvent) {
    int32_t percent = 100;
    s.ProgressEvent(percent);
  }
  return s.OutputCount;
}

}  // namespace wendrix
