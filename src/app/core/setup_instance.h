// One setup of a product at a time: every run takes a named lock for its product before it
// shows or changes anything. A second copy in the wizard asks to wait or stop; a quiet one
// waits at most kQuietInstanceWaitSeconds, then ends with kExitSetupInProgress.
#pragma once
#include <string>

#include "app/core/install_scope.h"

namespace wendrix {

// Windows Installer's code for the same case, so that deployment tools know it already.
inline constexpr int kExitSetupInProgress = 1618;
inline constexpr int kQuietInstanceWaitSeconds = 15;

// The lock's name: Windows' global namespace for a machine-wide installation (every session
// sees it), the session's own for a user's; the id is hashed, without regard to letter case as
// the registry compares it, so that any id makes a valid name.
std::string SetupInstanceLockName(const std::string& productId, TInstallScope scope);

}  // namespace wendrix
