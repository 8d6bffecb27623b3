/*
 * Builds the English lines of the administrator's log straight from the start facts, the plan, the
 * report and the exit code, with no message table involved. The caller writes them in this order:
 * the header when the log opens, the plan lines, the report lines, and the exit-code line last.
 */
#include "unwend/core/removal_log_lines.h"

namespace wendrix::unwend {

std::vector<std::string> UninstallLogHeader(const TUninstallLogStart& start) {
  return {"Uninstaller: " + start.program, "Command line: " + start.arguments, "Windows: " + start.windows,
          std::string("Rights: ") + (start.administrator ? "administrator" : "standard user")};
}

std::vector<std::string> UninstallLogPlanLines(const TRemovalPlan& plan) {
  return {"Removing " + plan.appName + " from " + plan.destination,
          std::string("Scope: ") + (plan.perUser ? "the current user" : "all users (the machine)")};
}

// Lines are grouped, not interleaved: every removed item first, then every leftover, then every
// kept item, each group in the report's own order.
std::vector<std::string> UninstallLogReportLines(const TRemovalReport& report) {
  std::vector<std::string> lines;
  for (const std::string& item : report.removed) lines.push_back("Removed: " + item);
  for (const TRemovalItem& item : report.leftovers) lines.push_back("Not removed: " + item.item + " (" + item.reason + ")");
  for (const TRemovalItem& item : report.kept) lines.push_back("Kept: " + item.item + " (" + item.reason + ")");
  return lines;
}

std::string UninstallExitCodeLine(int code) {
  // Only 0, 1 and 2 get a meaning; any other code, such as 3010, gives just "Exit code: 3010".
  const char* meaning = code == 0 ? " (everything removed)"
                        : code == 1 ? " (something left or cancelled)"
                        : code == 2 ? " (bad command line or install log)"
                                    : "";
  return "Exit code: " + std::to_string(code) + meaning;
}

}  // namespace wendrix::unwend
