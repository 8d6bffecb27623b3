#include "unwend/core/removal_texts.h"

namespace wendrix::unwend {

std::string ConfirmationText(const TRemovalPlan& plan, const std::vector<std::string>& existing) {
  std::string text = plan.appName + " will be removed from this computer.\r\n\r\n";
  if (existing.empty()) {
    text += "None of its files is left to delete.\r\n";
  } else {
    text += "These files will be deleted:\r\n";
    for (std::size_t i = 0; i < existing.size() && i < kFilesShownInQuestion; ++i) text += existing[i] + "\r\n";
    if (existing.size() > kFilesShownInQuestion)
      text += "and " + std::to_string(existing.size() - kFilesShownInQuestion) + " more\r\n";
  }
  // Every kind of thing that goes is named; file types and the environment only when there.
  const bool fileTypes = !plan.fileTypes.empty();
  const bool environment = !plan.envAppends.empty() || !plan.envValues.empty();
  text += "\r\nthen the install log, the folders of the installation when they are empty, ";
  if (fileTypes && environment) text += "its registry entries, its file types and its changes to the environment.";
  else if (fileTypes) text += "its registry entries and its file types.";
  else if (environment) text += "its registry entries and its changes to the environment.";
  else text += "and its registry entries.";
  text += "\r\n\r\nDo you want to continue?";
  return text;
}

std::string ReportText(const std::string& appName, const TRemovalReport& report) {
  std::string text;
  if (report.Complete()) {
    text = appName + " was removed from this computer.\r\n";
  } else {
    text = appName + " was removed, but these items could not be:\r\n";
    for (const TRemovalItem& item : report.leftovers) text += item.item + " (" + item.reason + ")\r\n";
    text += "Close the programs that use them, then delete them yourself.\r\n";
  }
  if (!report.kept.empty()) {
    text += "\r\nKept:\r\n";
    for (const TRemovalItem& item : report.kept) text += item.item + " (" + item.reason + ")\r\n";
  }
  if (!report.removed.empty()) {
    text += "\r\nRemoved:\r\n";
    for (const std::string& item : report.removed) text += item + "\r\n";
  }
  return text;
}

std::vector<std::string> ReportLines(const TRemovalReport& report) {
  std::vector<std::string> lines;
  for (const std::string& item : report.removed) lines.push_back("Removed: " + item);
  for (const TRemovalItem& item : report.leftovers) lines.push_back("Left: " + item.item + " (" + item.reason + ")");
  for (const TRemovalItem& item : report.kept) lines.push_back("Kept: " + item.item + " (" + item.reason + ")");
  return lines;
}

std::string UnreadableLogText(const std::string& logPath, const std::string& systemText) {
  return "Cannot read the install log " + logPath + ": " + systemText + "\r\nNothing was removed.";
}

std::string UnusableLogText(const std::string& logPath, const std::string& problems) {
  return "The install log " + logPath + " is damaged or not an install log, so it is not used:\r\n" + problems +
         "\r\nNothing was removed.";
}

}  // namespace wendrix::unwend
