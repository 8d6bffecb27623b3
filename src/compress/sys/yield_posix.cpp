/*
 * Gives up the calling thread's time slice through sched_yield.
 */
#include <sched.h>

#include "compress/method/coding_state.h"

namespace wendrix {
void YieldTimeSlice() { sched_yield(); }
}  // namespace wendrix
