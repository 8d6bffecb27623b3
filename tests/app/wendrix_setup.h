// Our own product's configuration, read from resources/setup.ini as the build stores it.
#pragma once
#include <fstream>
#include <iterator>
#include <string>

#include "app/core/setup_config.h"

namespace wendrix {

inline std::string WendrixSetupText() {
  std::ifstream in(WENDRIX_SETUP_INI, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline TSetupControl WendrixSetup() { return ReadSetupConfig(WendrixSetupText()); }

}  // namespace wendrix
