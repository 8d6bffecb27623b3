// Placeholder until the method lands; replaced by its own source files.
#include "compress/lzh.h"
#include "compress/exceptions.h"
namespace wendrix {
void LzhExpand(TCodingState&, int32_t) { throw Exception("LZH is not built yet"); }
void LzhCompress(TCodingState&) { throw Exception("LZH is not built yet"); }
}  // namespace wendrix
