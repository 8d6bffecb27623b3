// The setup asks for no rights up front: a machine-wide install started without them runs again
// raised, and this copy passes the raised one's exit code on.
#pragma once
#include <optional>

#include "app/core/setup_command_line.h"
#include "app/setup_control.h"

namespace wendrix {

// The command line's scope switch, for the wizard; set before the background window exists.
extern TScopeSwitch CommandLineScope;

// Writes the scope the setup runs with into the configuration: the switch's, else the configured one.
void ApplyScope(TSetupControl& setup, TScopeSwitch commandLine);

// The exit code to end with when the install must run raised (the raised copy's, or
// kQuietExitFailed when the prompt was declined or could not be shown, after a message);
// nothing when this copy goes on.
std::optional<int> RunRaisedWhenNeeded(const TSetupCommandLine& commandLine);

}  // namespace wendrix
