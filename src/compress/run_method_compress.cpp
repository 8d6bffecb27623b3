#include "compress/lh5.h"
#include "compress/lzh.h"
#include "compress/lzm.h"
#include "compress/rle.h"
#include "compress/run_method.h"

namespace wendrix {

void CompressWithMethod(TCodingState& s, uint8_t method) {
  switch (method) {
    case kMethodRle: RleCompress(s); break;
    case kMethodLzh: LzhCompress(s); break;
    case kMethodLH5: LH5Encode(s); break;
    case kMethodLzm: LzmCompress(s); break;
    default: break;  // the custom method runs through the component's handlers
  }
}

}  // namespace wendrix
