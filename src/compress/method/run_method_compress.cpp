/*
 * Maps a method number to its encoder. Store never gets here because RunRoutine copies it first,
 * and the custom method and unknown numbers write nothing.
 */
#include "compress/lh5/lh5.h"
#include "compress/lzh/lzh.h"
#include "compress/lzm/lzm.h"
#include "compress/method/rle.h"
#include "compress/method/run_method.h"
#include "compress/zst/zst.h"

namespace wendrix {

void CompressWithMethod(TCodingState& s, uint8_t method) {
  switch (method) {
    case kMethodRle: RleCompress(s); break;
    case kMethodLzh: LzhCompress(s); break;
    case kMethodLH5: LH5Encode(s); break;
    case kMethodLzm: LzmCompress(s); break;
    case kMethodZst: ZstCompress(s); break;
    default: break;  // the custom method runs through the component's handlers
  }
}

}  // namespace wendrix
