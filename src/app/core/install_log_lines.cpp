/*
 * Builds each install log line by joining its fixed prefix to the value, and reads a logged
 * product's id back from a log's lines.
 */
#include "app/core/install_log_lines.h"

namespace wendrix {

std::string InstallStartedLine(const std::string& dateTime) { return std::string(kStartedPrefix) + dateTime; }

std::string AppNameLine(const std::string& programName) { return std::string(kAppNamePrefix) + programName; }

std::string AppIdLine(const std::string& productId) { return std::string(kAppIdPrefix) + productId; }

std::string LoggedProductId(const std::vector<std::string>& lines) {
  std::string id;
  for (const std::string& line : lines) {
    // std::size of a char array counts its terminating zero, so size minus one is the prefix's
    // length: for "AppId: " that is 8 - 1 = 7, and the id starts at index 7. An AppId line wins at
    // once; only the first AppName line is kept as the fallback.
    if (line.starts_with(kAppIdPrefix)) return line.substr(std::size(kAppIdPrefix) - 1);
    if (line.starts_with(kAppNamePrefix) && id.empty()) id = line.substr(std::size(kAppNamePrefix) - 1);
  }
  return id;
}

std::string ScopeLine(const std::string& scope) { return std::string(kScopePrefix) + scope; }

std::string CopyLine(const std::string& path) { return std::string(kCopyPrefix) + path; }

std::string RegKeyLine(const std::string& keyPath) { return std::string(kRegKeyPrefix) + keyPath; }

std::string CreateFileLine(const std::string& path) { return std::string(kCreateFilePrefix) + path; }

std::string InstallCompletedLine(const std::string& dateTime) { return std::string(kCompletedPrefix) + dateTime; }

std::vector<std::string> DataFileLines(const std::string& destDir, const std::vector<std::string>& dataFiles) {
  std::vector<std::string> lines;
  lines.reserve(dataFiles.size());
  for (const std::string& name : dataFiles) lines.push_back(CreateFileLine(destDir + name));
  return lines;
}

}  // namespace wendrix
