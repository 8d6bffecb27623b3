// Method numbers and the dispatch that codes one stream with one method.
#pragma once
#include <cstdint>

#include "compress/method/coding_state.h"

namespace wendrix {

enum TMethod : uint8_t { kMethodStore = 0, kMethodRle = 1, kMethodLzh = 2, kMethodCustom = 3, kMethodLH5 = 4, kMethodLzm = 5,
                        kMethodZst = 6 };
inline constexpr int kMethodCount = 7;
// LZM and ZST code the files of an archive in solid blocks (compress/lzm/lzm.h).
inline constexpr bool IsSolidMethod(uint8_t method) { return method == kMethodLzm || method == kMethodZst; }
// Identifiers of the method numbers, compared with exact case.
inline constexpr const char* kMethodIds[kMethodCount] = {"NON", "RLE", "LZH", "CUS", "LH5", "LZM", "ZST"};

// Codes Sourcesize bytes of Source into Dest with the method's routine for the mode.
// Compression: returns the bytes written and sets checksum to the sum of the source bytes;
// raises EUnableToCompress when the output would pass Sourcesize. Expansion: checksum is the
// sum of the bytes written; Destsize is handed to the LZH and LH5 expanders. A key other than
// 0 scrambles all output in compression, and unscrambles the source in expansion when
// unscramble is set. A progress handler that answers -1 to the first report stops everything
// at once (return 0, checksum untouched). The buffers are freed on every path.
// unlimitedOutput lifts the compression limit, for raw streams that have no stored fallback.
int32_t RunMethod(TCodingState& state, TStream* Dest, TStream* Source, int32_t Sourcesize, int32_t Destsize,
                  uint8_t method, int32_t& checksum, TCodingMode mode, bool unscramble, int32_t key,
                  const TShowProgressEvent& progress, bool unlimitedOutput = false);

// The compressing routine of RLE, LZH, LH5, LZM or ZST (nothing for another method). In a file of its
// own, run_method_compress.cpp: a program that only expands links a definition of its own
// instead and so carries none of the encoders.
void CompressWithMethod(TCodingState& state, uint8_t method);

// The store method, both directions: a byte-for-byte copy of the source.
void StoreCopy(TCodingState& state);

}  // namespace wendrix
