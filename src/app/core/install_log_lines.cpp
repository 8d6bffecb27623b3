#include "app/core/install_log_lines.h"

namespace wendrix {

std::string InstallStartedLine(const std::string& dateTime) { return "*** Install started: " + dateTime; }

std::string AppNameLine(const std::string& programName) { return "AppName: " + programName; }

std::string CopyLine(const std::string& path) { return "Copy: " + path; }

std::string RegKeyLine(const std::string& keyPath) { return "RegKey: " + keyPath; }

std::string CreateFileLine(const std::string& path) { return "CreateFile: " + path; }

std::string InstallCompletedLine(const std::string& dateTime) { return "*** Install Completed: " + dateTime; }

std::vector<std::string> DataFileLines(const std::string& destDir, const std::vector<std::string>& dataFiles) {
  std::vector<std::string> lines;
  lines.reserve(dataFiles.size());
  for (const std::string& name : dataFiles) lines.push_back(CreateFileLine(destDir + name));
  return lines;
}

}  // namespace wendrix
