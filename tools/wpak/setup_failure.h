// The error of wpak setup: a failure that names the file (or key) it concerns.
#pragma once
#include <string>

namespace wpak {

struct SetupFailure {
  std::string where;
  std::string message;
};

}  // namespace wpak
