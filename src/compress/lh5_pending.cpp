// Placeholder until the method lands; replaced by its own source files.
#include "compress/lh5.h"
#include "compress/exceptions.h"
namespace wendrix {
void LH5Decode(TCodingState&, int32_t) { throw Exception("LH5 is not built yet"); }
void LH5Encode(TCodingState&) { throw Exception("LH5 is not built yet"); }
}  // namespace wendrix
