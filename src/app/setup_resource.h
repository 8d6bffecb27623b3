// The configuration the program carries as resource "WPAK" "SETUP".
#pragma once
#include "app/setup_control.h"

namespace wendrix {

// The configuration of the resource; the stored values when the program carries none (a build
// without it behaves as before). Raises ESetupConfigError, its message naming the line, for a
// resource that cannot be read.
TSetupControl ReadSetupResource();

}  // namespace wendrix
