/*
 * The system's 64-bit tick count: milliseconds since Windows started.
 */
#include <windows.h>

#include "app/core/monotonic_clock.h"

namespace wendrix {

uint64_t MonotonicMilliseconds() { return GetTickCount64(); }

}  // namespace wendrix
