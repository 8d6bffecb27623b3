// What the program carries as resources of type "WPAK": its configuration ("SETUP"), the texts
// of its own pages, its wizard pictures.
#pragma once
#include <optional>
#include <string_view>

#include "app/setup_control.h"

namespace wendrix {

// The bytes of resource WPAK name; nothing when the program carries none.
std::optional<std::string_view> CarriedResource(const wchar_t* name);

// The configuration of the resource; the stored values when the program carries none (a build
// without it behaves as before). Raises ESetupConfigError, its message naming the line, for a
// resource that cannot be read.
TSetupControl ReadSetupResource();

}  // namespace wendrix
