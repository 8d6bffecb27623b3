#include "compress/method/coding_state.h"

#include <algorithm>
#include <cstring>

#include "compress/exceptions.h"

namespace wendrix {
namespace {

// Sum of a block, eight bytes at a time: byte pairs add into four 16-bit lanes, folded before
// they can overflow (128 words add at most 128 * 510 to a lane).
uint32_t SumBytes(const uint8_t* p, const uint8_t* end) {
  constexpr uint64_t kLowBytes = 0x00FF00FF00FF00FFull;
  constexpr size_t kWordsPerFold = 128;
  uint32_t sum = 0;
  while (static_cast<size_t>(end - p) >= 8) {
    size_t words = std::min(static_cast<size_t>(end - p) / 8, kWordsPerFold);
    uint64_t lanes = 0;
    for (size_t i = 0; i < words; ++i, p += 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      lanes += (w & kLowBytes) + ((w >> 8) & kLowBytes);
    }
    sum += static_cast<uint32_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48));
  }
  for (; p != end; ++p) sum += *p;
  return sum;
}

// XORs a block with the key, starting at key byte index; returns the index after it.
int16_t XorWithKey(uint8_t* p, uint8_t* end, const uint8_t key[4], int16_t index) {
  for (; p != end; ++p) {
    *p ^= key[index];
    index = static_cast<int16_t>((index + 1) & 3);
  }
  return index;
}

}  // namespace

TCodingState::~TCodingState() = default;

uint32_t TCodingState::InputSumSoFar() const {
  if (!InBuf || !InPos) return InputSum;
  uint32_t sum = InputSum;
  int16_t index = InBlockKeyIndex;
  for (const uint8_t* p = InBuf; p != InPos; ++p) {
    uint8_t raw = *p;
    if (Unscramble) {
      raw ^= KeyBytes[index];
      index = static_cast<int16_t>((index + 1) & 3);
    }
    sum += raw;
  }
  return sum;
}

void ReadSourceBytes(TCodingState& s, uint8_t* to, int want, int& got) {
  while (got < want) {
    if (s.InPos == s.InEnd) {
      const uint8_t b = s.RefillSource();
      if (s.EndOfSource) break;
      to[got++] = b;
      continue;
    }
    const int n = static_cast<int>(std::min<int64_t>(want - got, s.InEnd - s.InPos));
    std::memcpy(to + got, s.InPos, static_cast<size_t>(n));
    s.InPos += n;
    got += n;
  }
}

uint8_t TCodingState::RefillSource() {
  // The block in InBuf is used up: its bytes now count in InputSum.
  InputSum += InBlockSum;
  InBlockSum = 0;
  InPos = InEnd = InBuf;
  EndOfSource = true;
  if (SourceRemaining == 0) return 0;
  if (SourceRemaining < ReadChunk) ReadChunk = SourceRemaining;
  int32_t n = Source->Read(InBuf, ReadChunk);
  if (n < 0) n = 0;
  SourceRemaining -= n;
  if (n == 0) return 0;
  InEnd = InBuf + n;
  InBlockSum = SumBytes(InBuf, InBuf + n);
  InBlockKeyIndex = KeyIndex;
  if (Unscramble) KeyIndex = XorWithKey(InBuf, InBuf + n, KeyBytes, KeyIndex);
  if (ProgressEvent) {
    SourceRead += n;
    int32_t percent = PercentOf(SourceRead, SourceRead + SourceRemaining);
    ProgressEvent(percent);
    if (percent == -1) return 0;  // EndOfSource stays set; the block stays unconsumed
  }
  YieldTimeSlice();
  EndOfSource = false;
  return *InPos++;
}

void TCodingState::SettleOutput() {
  if (Scramble) KeyIndex = XorWithKey(OutSettled, OutPos, KeyBytes, KeyIndex);
  OutputSum += SumBytes(OutSettled, OutPos);
  OutputCount += static_cast<int32_t>(OutPos - OutSettled);
  OutSettled = OutPos;
}

void TCodingState::FlushOutput() {
  SettleOutput();
  int64_t pending = OutPos - OutBuf;
  if (pending > 0) Dest->Write(OutBuf, static_cast<int32_t>(pending));
  OutputLimit -= pending;
  OutPos = OutSettled = OutBuf;
  OutStop = OutputLimit < kIoBufferSize ? OutBuf + (OutputLimit > 0 ? OutputLimit : 0) : OutEnd;
}

void TCodingState::WriteTargetByteSlow(uint8_t b) {
  if (OutputLimitLeft() <= 0) throw EUnableToCompress(kMsgUnableToCompress);
  // Not at the limit, so the buffer is full.
  YieldTimeSlice();
  FlushOutput();
  *OutPos++ = b;
}

}  // namespace wendrix
