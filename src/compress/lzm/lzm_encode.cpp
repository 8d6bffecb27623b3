/*
 * Compresses a whole buffer in memory with the LZMA SDK's one-shot encoder and turns its result
 * codes into the program's exceptions. LzmCompress drains the coding state's source into a vector,
 * codes it with kLzmDefaultBlock as the dictionary, and writes the property bytes and then the
 * stream through WriteTargetByte. The output limit is a hard cap: a stream that would pass it
 * raises EUnableToCompress instead of returning.
 */
#include "compress/lzm/lzm_encode.h"

#include <algorithm>
#include <cstdlib>

#include "LzmaEnc.h"
#include "compress/exceptions.h"

namespace wendrix {
namespace {

// The SDK's allocator callbacks ignore their first argument, the ISzAlloc itself; gAlloc serves as
// both the main and the big allocator of LzmaEncode.
void* AllocBytes(void*, size_t size) { return std::malloc(size); }
void FreeBytes(void*, void* address) { std::free(address); }
ISzAlloc gAlloc = {AllocBytes, FreeBytes};

}  // namespace

std::vector<uint8_t> LzmEncodeBuffer(const uint8_t* data, size_t size, uint32_t dictionary, size_t limit,
                                     uint8_t props[kLzmPropsSize], const TLzmTuning& tuning) {
  CLzmaEncProps p;
  LzmaEncProps_Init(&p);
  p.level = 9;
  // The dictionary shrinks to the data but never goes below 4096 bytes: dictionary 8 MiB and size
  // 100000 give 100000; size 10 gives min(dictionary, 4096), which the clamp holds at 4096.
  p.dictSize = std::clamp<uint32_t>(std::min<uint64_t>(dictionary, std::max<size_t>(size, 1 << 12)), 1 << 12,
                                    kLzmLargestDictionary);
  // Tells the encoder how much data comes, capped at the largest 32-bit value.
  p.reduceSize = static_cast<UInt32>(std::min<size_t>(size, 0xFFFFFFFFu));
  p.numThreads = 1;
  p.fb = tuning.FastBytes;
  p.mc = tuning.Cycles;
  p.lc = tuning.LiteralContext;
  // Room for a little more than the limit, so that "too large" is told from a failure.
  std::vector<uint8_t> out(std::min<size_t>(limit, size + size / 32 + 4096) + 64);
  SizeT outSize = out.size();
  SizeT propsSize = kLzmPropsSize;
  const SRes res = LzmaEncode(out.data(), &outSize, data, size, &p, props, &propsSize, 0, nullptr, &gAlloc, &gAlloc);
  // Either the buffer ran out, or the stream fit in the slack but still passed limit; both mean
  // the data does not compress within the limit.
  if (res == SZ_ERROR_OUTPUT_EOF || (res == SZ_OK && outSize > limit)) throw EUnableToCompress(kMsgUnableToCompress);
  if (res == SZ_ERROR_MEM) throw std::bad_alloc();
  if (res != SZ_OK) throw Exception("LZMA encoder failed (code " + std::to_string(res) + ")");
  out.resize(outSize);
  return out;
}

void LzmCompress(TCodingState& s) {
  std::vector<uint8_t> source;
  // Each pass takes one byte through ReadSourceByte, which refills InBuf, and then copies the rest
  // of that block at once; EndOfSource is set only when a refill delivers nothing.
  for (;;) {
    const uint8_t b = ReadSourceByte(s);
    if (s.EndOfSource) break;
    source.push_back(b);
    const size_t more = static_cast<size_t>(s.InEnd - s.InPos);
    source.insert(source.end(), s.InPos, s.InEnd);
    s.InPos += more;
  }
  if (source.empty()) return;  // an empty stream for an empty source, as the other methods
  const int64_t room = s.OutputLimitLeft();
  // The property bytes come out of the same room, so the stream gets what is left; room at or
  // below kLzmPropsSize gives limit 0, and any stream then raises.
  const size_t limit = room > kLzmPropsSize ? static_cast<size_t>(room - kLzmPropsSize) : 0;
  uint8_t props[kLzmPropsSize];
  const std::vector<uint8_t> coded =
      LzmEncodeBuffer(source.data(), source.size(), static_cast<uint32_t>(kLzmDefaultBlock), limit, props);
  // The property bytes go ahead of the stream, since the decoder needs them first.
  for (uint8_t b : props) WriteTargetByte(s, b);
  for (uint8_t b : coded) WriteTargetByte(s, b);
}

}  // namespace wendrix
