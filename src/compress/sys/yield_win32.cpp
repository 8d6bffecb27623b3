/*
 * Sleep(0) hands the rest of the time slice to ready threads.
 */
#include <windows.h>

#include "compress/method/coding_state.h"

namespace wendrix {
void YieldTimeSlice() { Sleep(0); }
}  // namespace wendrix
