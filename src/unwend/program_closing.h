// Before the removal: the product's programs still running (their program file below the
// destination) are asked to close with WM_CLOSE, as the setup does, and given a few seconds.
// One that stays keeps its file, which then goes at the next restart where the system allows.
#pragma once
#include "unwend/core/removal.h"

namespace wendrix::unwend {

inline constexpr int kCloseTimeoutSeconds = 10;

// The programs asked to close and how each ended, as report lines ("Closed: ..." / "Still
// running: ...").
std::vector<std::string> CloseProductPrograms(const TRemovalPlan& plan);

}  // namespace wendrix::unwend
