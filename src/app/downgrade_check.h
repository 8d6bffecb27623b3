// The installed version of the product against the setup's own, before anything is shown or made.
#pragma once
#include <optional>

#include "app/setup_control.h"

namespace wendrix {

// /ALLOWDOWNGRADE, from the command line: the older version is installed without a question.
extern bool CommandLineAllowsDowngrade;

// The quiet setup: the exit code that ends it (an older version than the installed one, without
// /ALLOWDOWNGRADE: the reason on the console), or nothing to go on. setup's scope is resolved.
std::optional<int> QuietDowngradeRefusal(const TSetupControl& setup);

// The wizard: false when the user declined to install the older version (the default answer).
bool WizardAcceptsDowngrade(const TSetupControl& setup);

}  // namespace wendrix
