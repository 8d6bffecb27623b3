// Starting the programs of [Run] and [UninstallRun] on Windows: by CreateProcess (the program
// named by its full path, never searched for), or through the shell for shellexec (a document
// or a URL opened with its program), waited for when asked.
//
// runasoriginaluser: a setup raised to administrator from a limited user (its token's elevation
// type "full") starts the program with the desktop shell's token, the unraised user's own, so
// that the program runs as that user would have started it; a setup that was not raised (an
// administrator without the split token, Wine) starts it as itself, which is the same user.
#pragma once
#include "app/core/run_programs.h"

namespace wendrix::win {

class TWindowsProgramRunner final : public TProgramRunner {
 public:
  TRunResult Run(const TRunRequest& request, const std::function<void()>& idle) override;
};

}  // namespace wendrix::win
