// The question before a setup replaces a newer installed version of its product with its own.
#pragma once
#include <string>

namespace wendrix {

// True when both versions are known and ours is older than the installed one (version_order.h).
bool IsDowngrade(const std::string& installedVersion, const std::string& ourVersion);

// The wizard's question (Yes installs the older version; No, the default, ends the setup).
std::string DowngradeQuestion(const std::string& programName, const std::string& installedVersion,
                              const std::string& ourVersion);

// The quiet setup's refusal on the console, naming the switch that allows it.
std::string DowngradeRefusal(const std::string& programName, const std::string& installedVersion,
                             const std::string& ourVersion);

// The administrator's log line of the decision ("asked: installing", "refused", ...).
std::string DowngradeLogLine(const std::string& installedVersion, const std::string& ourVersion,
                             const std::string& decision);

}  // namespace wendrix
