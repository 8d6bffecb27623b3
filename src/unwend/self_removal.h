// The uninstaller's own file cannot be deleted while it runs. One in the Windows directory is
// marked for deletion at the next restart; one in the destination it removes would keep that
// folder, so it moves out first (a running program may be renamed) to the temporary folder,
// where it is deleted at the next restart, or for one user's installation at that user's next
// logon.
#pragma once
#include <vector>

#include "unwend/core/removal.h"

namespace wendrix::unwend {

// Marks the running program for deletion at the next restart when it runs from the Windows
// directory and no uninstall entry of this name is left that would still call it (another
// installation of the product). Adds the outcome to `report`.
// Before the removal: moves the running program out of the plan's destination when it runs from
// there. Nothing when it runs from elsewhere; else the program's path, with the reason when it
// could not be moved, and for one user the copy left in the temporary folder, with the reason
// when its deletion at the next logon could not be arranged. AddSelfRemoval puts the outcome
// into the report.
std::vector<TRemovalItem> MoveOutOfDestination(const TRemovalPlan& plan);
void AddSelfRemoval(const std::vector<TRemovalItem>& moved, TRemovalReport& report);

void ScheduleSelfRemoval(const TRemovalPlan& plan, TRemovalSystem& system, TRemovalReport& report);

}  // namespace wendrix::unwend
