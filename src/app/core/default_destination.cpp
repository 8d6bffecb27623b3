/*
 * Builds the default install folder from a stored Program Files path and a target path whose first
 * character stands for that directory.
 */
#include "app/core/default_destination.h"

namespace wendrix {

std::string ProgramFilesDirOr(const std::optional<std::string>& stored) {
  return stored ? *stored : std::string(kDefaultProgramFilesDir);
}

std::string DefaultDestination(const std::string& programFilesDir, const std::string& targetPath) {
  if (targetPath.empty()) return programFilesDir;
  // Only the first character is dropped and no separator is added, so "%\App" with "D:\Prog" gives
  // "D:\Prog\App".
  return programFilesDir + targetPath.substr(1);
}

std::string InstalledOrDefault(const std::optional<std::string>& installed, std::string defaultDestination) {
  return installed && !installed->empty() ? *installed : defaultDestination;
}

}  // namespace wendrix
