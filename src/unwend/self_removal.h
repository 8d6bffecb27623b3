// The uninstaller's own file in the Windows directory cannot go while it runs: it is marked
// for deletion at the next restart.
#pragma once
#include "unwend/core/removal.h"

namespace wendrix::unwend {

// Marks the running program for deletion at the next restart when it runs from the Windows
// directory and no uninstall entry of this name is left that would still call it (another
// installation of the product). Adds the outcome to `report`.
void ScheduleSelfRemoval(const TRemovalPlan& plan, TRemovalSystem& system, TRemovalReport& report);

}  // namespace wendrix::unwend
