// The setup's command line. Without arguments it is the wizard; "/S" installs quietly, with
// "/D=DIR" as the destination (default: the configured one) and "/BACKUP" to keep replaced files.
// Switches ignore letter case; each may come once.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "compress/exceptions.h"

namespace wendrix {

inline constexpr int kQuietExitInstalled = 0;
inline constexpr int kQuietExitFailed = 1;  // the install log tells what was done
inline constexpr int kQuietExitBadCommandLine = 2;

class ESetupCommandLineError : public Exception {
 public:
  using Exception::Exception;
};

struct TSetupCommandLine {
  bool quiet = false;
  std::optional<std::string> destination;
  bool backup = false;
};

// The arguments after the program's name. Raises ESetupCommandLineError for an unknown
// argument, a switch given twice, an empty "/D=", or "/D=" or "/BACKUP" without "/S".
TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments);

}  // namespace wendrix
