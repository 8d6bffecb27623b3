// The "LZH" encoder with its match search split over two worker threads.
#pragma once
#include "compress/method/coding_state.h"

namespace wendrix {

// Whether LzhCompressSplit may code this stream: there is no progress handler (whose calls
// and cancels must keep their place among the reads and writes) and enough source to repay
// the threads.
bool LzhSplitWorthIt(const TCodingState& state);
// Codes the whole source as LzhCompress does, with the same bytes out: each worker keeps the
// trees of half of the 4096 tree numbers, and the caller's thread reads the source, codes the
// tokens and writes the target. Returns false, having read nothing, when the threads cannot
// be started.
bool LzhCompressSplit(TCodingState& state);

}  // namespace wendrix
