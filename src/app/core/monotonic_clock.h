// Milliseconds from a clock that only moves forward, for the durations the log tells. On Windows
// the system's tick count: the C++ clocks would pull the thread library's clock into the setup,
// which imports an ANSI function.
#pragma once
#include <cstdint>

namespace wendrix {

uint64_t MonotonicMilliseconds();

}  // namespace wendrix
