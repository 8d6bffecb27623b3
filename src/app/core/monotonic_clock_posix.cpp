/*
 * Milliseconds from the steady clock, which never goes backward; only differences mean anything.
 */
#include <chrono>

#include "app/core/monotonic_clock.h"

namespace wendrix {

uint64_t MonotonicMilliseconds() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

}  // namespace wendrix
