/*
 * Lets other threads run by yielding the caller's time slice.
 */
#include <sched.h>

#include "compress/coding_state.h"

namespace wendrix {
void YieldTimeSlice() { sched_yield(); }
}  // namespace wendrix
