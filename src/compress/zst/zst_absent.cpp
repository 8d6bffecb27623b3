// ZST for a program built without the zstd decoder (the ordinary setup, which stays small): the
// method is refused as unrecognized, as a reader that does not know it would.
#include "compress/exceptions.h"
#include "compress/method/run_method.h"
#include "compress/zst/zst.h"

namespace wendrix {

std::unique_ptr<TZstBlockDecoder> MakeZstBlockDecoder(uint32_t, int64_t) {
  throw EUnrecognizedCompressionMethod(UnrecognizedMethodMessage(kMethodIds[kMethodZst]));
}

bool ZstDecoderPresent() { return false; }

void ZstExpand(TCodingState&, int32_t) {
  throw EUnrecognizedCompressionMethod(UnrecognizedMethodMessage(kMethodIds[kMethodZst]));
}

}  // namespace wendrix
