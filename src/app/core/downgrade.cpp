/*
 * Decides whether this setup's version is older than the installed one, and builds the wizard's
 * question, the quiet setup's console refusal and the log line for that case. The question and the
 * refusal share their opening wording and differ only in the tail.
 */
#include "app/core/downgrade.h"

#include "app/core/version_order.h"

namespace wendrix {
namespace {

constexpr const char* kQuestionHead = "A newer version of ";
constexpr const char* kQuestionMiddle = " is installed on this computer: version ";
constexpr const char* kQuestionOurs = ". This setup would replace it with the older version ";
constexpr const char* kQuestionTail = ".\n\nInstall the older version anyway?";
// Takes the place of the question's tail in the quiet setup, which cannot ask.
constexpr const char* kRefusalTail = ". Nothing was changed on this computer; /ALLOWDOWNGRADE allows it.";

}  // namespace

bool IsDowngrade(const std::string& installedVersion, const std::string& ourVersion) {
  // An empty version on either side gives false; otherwise ours is a downgrade when
  // CompareVersions(ours, installed) is below zero.
  return !installedVersion.empty() && !ourVersion.empty() && CompareVersions(ourVersion, installedVersion) < 0;
}

std::string DowngradeQuestion(const std::string& programName, const std::string& installedVersion,
                              const std::string& ourVersion) {
  return kQuestionHead + programName + kQuestionMiddle + installedVersion + kQuestionOurs + ourVersion + kQuestionTail;
}

std::string DowngradeRefusal(const std::string& programName, const std::string& installedVersion,
                             const std::string& ourVersion) {
  return kQuestionHead + programName + kQuestionMiddle + installedVersion + kQuestionOurs + ourVersion +
         kRefusalTail;
}

std::string DowngradeLogLine(const std::string& installedVersion, const std::string& ourVersion,
                             const std::string& decision) {
  return "Downgrade from installed version " + installedVersion + " to " + ourVersion + ": " + decision;
}

}  // namespace wendrix
