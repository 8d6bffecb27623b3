// The product's own name on the machine. One id keys the uninstall entry, finds an installed
// version for an upgrade or a downgrade, is `wpak manifest`'s ProductCode and names the lock
// that lets one setup of the product run at a time: every one of them takes it from ProductId.
#pragma once
#include <string>
#include <string_view>

#include "app/setup_control.h"

namespace wendrix {

// The configuration's AppId when given; otherwise derived, stably, from the configuration:
//   no Publisher:  the ProgramName as it is ("Wendrix"), the key every earlier setup used;
//   a Publisher:   the Publisher, its blanks trimmed and each run of blanks made one, a
//                  backslash in it made "/", then "/" and the ProgramName ("Zorbit Works/Zorbit").
// Two products of the same name from two publishers so get two ids. Empty while ProgramName is.
std::string ProductId(const TSetupControl& setup);

// Why id cannot name a product on the machine, or "" when it can: it becomes one registry key
// below Uninstall (1 to 255 UTF-16 characters, no backslash), a mutex's name and a line of the
// install log (no control character), and is not blank at either end.
std::string ProductIdFault(std::string_view id);

}  // namespace wendrix
