// The coding state: buffers, positions, sums, key and progress of the stream being coded, and
// the byte I/O through which every method reads and writes. The methods' own tables hang off
// it while a method runs (nil otherwise).
//
// ReadSourceByte and WriteTargetByte are the hot path of every method: in the common case one
// pointer comparison and a load or store. Sums, scrambling and counting happen once per
// 8192-byte block, in the slow paths, with the same results as doing them per byte.
#pragma once
#include <cstdint>
#include <functional>

#include "compress/io/stream.h"

namespace wendrix {

struct LzhTables;  // compress/lzh/lzh.h
struct LH5Tables;  // compress/lh5/lh5.h

inline constexpr int32_t kIoBufferSize = 8192;

// Progress of one stream, 0 to 100. A handler that sets -1 asks to stop.
using TShowProgressEvent = std::function<void(int32_t& PercentageDone)>;

enum class TCodingMode : uint8_t { Compress = 0, Expand = 1 };

class TCodingState {
 public:
  TCodingState() = default;
  ~TCodingState();
  TCodingState(const TCodingState&) = delete;
  TCodingState& operator=(const TCodingState&) = delete;

  bool First = false;        // RLE: no source byte handled yet
  bool EndOfSource = false;  // ReadSourceByte could not deliver a byte
  bool InRun = false;        // RLE: counting a run

  // Source side: [InPos, InEnd) are the bytes still to deliver (already unscrambled).
  uint8_t* InBuf = nullptr;
  const uint8_t* InEnd = nullptr;
  const uint8_t* InPos = nullptr;
  // Target side: [OutBuf, OutPos) are pending bytes; the fast path writes up to OutStop, which
  // is OutEnd or the point where the output limit is reached, whichever comes first.
  uint8_t* OutBuf = nullptr;
  uint8_t* OutEnd = nullptr;
  uint8_t* OutPos = nullptr;
  uint8_t* OutStop = nullptr;
  uint8_t* OutSettled = nullptr;  // bytes before this are scrambled and summed

  TStream* Source = nullptr;
  TStream* Dest = nullptr;

  uint8_t LastByte = 0;  // RLE
  int32_t RunCount = 0;  // RLE

  uint32_t InputSum = 0;   // sum of the source blocks used up so far (see InputSumSoFar)
  uint32_t OutputSum = 0;  // sum of the settled target bytes (see SettleOutput)
  int32_t SourceRemaining = 0;
  int32_t ReadChunk = kIoBufferSize;
  int32_t SourceRead = 0;
  int32_t OutputCount = 0;  // settled target bytes
  bool Unscramble = false;
  bool Scramble = false;
  uint8_t KeyBytes[4] = {0, 0, 0, 0};
  int16_t KeyIndex = 0;
  int64_t OutputLimit = 0;  // bytes that may still be written, counted from OutBuf
  TShowProgressEvent ProgressEvent;

  LzhTables* Lzh = nullptr;
  LH5Tables* LH5 = nullptr;

  // Sum of every byte delivered so far, before unscrambling.
  uint32_t InputSumSoFar() const;
  // Scrambles (when set) and sums the pending target bytes not yet settled.
  void SettleOutput();
  // Writes the pending target bytes to Dest after settling them.
  void FlushOutput();
  // Bytes WriteTargetByte may still write.
  int64_t OutputLimitLeft() const { return OutputLimit - (OutPos - OutBuf); }

  uint8_t RefillSource();             // slow path of ReadSourceByte
  void WriteTargetByteSlow(uint8_t b);  // slow path of WriteTargetByte

  // Block of the source currently in InBuf: raw sum and the key index of its first byte.
  uint32_t InBlockSum = 0;
  int16_t InBlockKeyIndex = 0;
};

// The next source byte, or 0 with EndOfSource set. Never reads Source past Sourcesize bytes.
inline uint8_t ReadSourceByte(TCodingState& s) {
  if (s.InPos != s.InEnd) [[likely]]
    return *s.InPos++;
  return s.RefillSource();
}

// Copies up to want source bytes through the byte I/O into to, counting them in got (also
// when a read raises); fewer only at the end of the source.
void ReadSourceBytes(TCodingState& s, uint8_t* to, int want, int& got);

// Appends one byte to the target; raises EUnableToCompress past the output limit.
inline void WriteTargetByte(TCodingState& s, uint8_t b) {
  if (s.OutPos != s.OutStop) [[likely]] {
    *s.OutPos++ = b;
    return;
  }
  s.WriteTargetByteSlow(b);
}

// Local copies of the hot pointers for a method's inner loop. Bytes stored through a uint8_t
// pointer may alias any field of the state, so a loop that works on the state's own pointers
// reloads them after every byte; these copies stay in registers. Every slow path syncs the
// state first, and the destructor syncs it at the end (also when an exception leaves).
class TLocalByteIO {
 public:
  explicit TLocalByteIO(TCodingState& s) : s_(s), in_(s.InPos), inEnd_(s.InEnd), out_(s.OutPos), outStop_(s.OutStop) {}
  ~TLocalByteIO() { Sync(); }
  TLocalByteIO(const TLocalByteIO&) = delete;
  TLocalByteIO& operator=(const TLocalByteIO&) = delete;

  // ReadSourceByte: the next byte, or 0 with EndOfSource set.
  uint8_t Read() {
    if (in_ != inEnd_) [[likely]]
      return *in_++;
    s_.InPos = in_;
    uint8_t b = s_.RefillSource();
    in_ = s_.InPos;
    inEnd_ = s_.InEnd;
    return b;
  }
  bool EndOfSource() const { return s_.EndOfSource; }

  // WriteTargetByte.
  void Write(uint8_t b) {
    if (out_ != outStop_) [[likely]] {
      *out_++ = b;
      return;
    }
    s_.OutPos = out_;
    s_.WriteTargetByteSlow(b);
    out_ = s_.OutPos;
    outStop_ = s_.OutStop;
  }

  void Sync() {
    s_.InPos = in_;
    s_.OutPos = out_;
  }

 private:
  TCodingState& s_;
  const uint8_t* in_;
  const uint8_t* inEnd_;
  uint8_t* out_;
  uint8_t* outStop_;
};

// The byte combined with the next key byte.
inline uint8_t KeyXorByte(TCodingState& s, uint8_t b) {
  uint8_t r = b ^ s.KeyBytes[s.KeyIndex];
  s.KeyIndex = static_cast<int16_t>((s.KeyIndex + 1) & 3);
  return r;
}

// part * 100 / whole, without overflowing for large wholes.
inline int32_t PercentOf(int32_t part, int32_t whole) {
  if (whole <= 100000) return whole == 0 ? 0 : part * 100 / whole;
  return part / (whole / 100);
}

// Gives up the rest of the time slice (a zero-length sleep on Windows).
void YieldTimeSlice();

}  // namespace wendrix
