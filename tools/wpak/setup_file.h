// A setup program of ours read as what it carries: the product's archive (resource WPAK DATA,
// or after the image or in slices as WPAK LOCATOR says) and its configuration (WPAK SETUP), on
// any host. Only the image is read: an archive after it is left on disk.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <optional>
#include <vector>

#include "pe/version_resource.h"

namespace wpak {

// A file that starts like an executable (and so is no archive).
bool LooksLikeExecutable(const std::string& path);

struct SetupContents {
  bool is64 = false;
  std::vector<uint8_t> archive;  // empty when the program carries none inside
  std::string config;            // the INI text as stored
  std::optional<wendrix::pe::TVersionInfo> version;  // its version resource, when it has one
  std::string versionFault;      // why its version resource could not be read
  std::string locator;           // WPAK LOCATOR as stored; empty when the archive is inside
};

// Reads the setup program at path. Raises std::runtime_error for a file that cannot be read,
// is no usable executable, or is no setup of ours (no WPAK SETUP resource).
SetupContents ReadSetupFile(const std::string& path);

}  // namespace wpak
