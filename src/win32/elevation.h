// Administrator rights on demand: a program whose manifest asks for none starts itself again
// raised when a step needs the machine's places.
#pragma once

namespace wendrix::win {

// Whether the process holds administrator rights now: a member of the administrators whose
// membership is in force, or a process that is already raised (which must never restart again).
bool RunsAsAdministrator();

struct TElevatedRun {
  bool started = false;   // false: declined or failed, see `declined` and `error`
  bool declined = false;  // the user said No to the elevation prompt
  unsigned long error = 0;  // the system's error code when it failed otherwise
  int exitCode = 1;       // the raised copy's exit code
};

// Starts this program again with the same arguments, asking for administrator rights, and
// waits for it to end. A copy that was itself started so and still has no rights starts none
// (error 740, ERROR_ELEVATION_REQUIRED).
TElevatedRun RunElevatedAgain();

}  // namespace wendrix::win
