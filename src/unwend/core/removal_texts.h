// What the uninstaller says: the question before anything is removed, the report at the end
// (in its window, or as console lines in quiet mode) and the messages for a bad start, in the
// language chosen (uninstall_texts.h).
#pragma once
#include <string>
#include <vector>

#include "unwend/core/removal.h"

namespace wendrix::unwend {

// At most this many files are named in the question; the rest are counted.
inline constexpr std::size_t kFilesShownInQuestion = 15;

// `existing`: the plan's files that are there now (the others need no deleting).
std::string ConfirmationText(const TRemovalPlan& plan, const std::vector<std::string>& existing);

// The window's closing text: done, or done but for the leftovers, then what was kept and what
// was removed; lines end in CR LF.
std::string ReportText(const std::string& appName, const TRemovalReport& report);

// One line per item for the console: "Removed: ...", "Left: ... (reason)", "Kept: ... (reason)".
std::vector<std::string> ReportLines(const TRemovalReport& report);

std::string UnreadableLogText(const std::string& logPath, const std::string& systemText);
std::string UnusableLogText(const std::string& logPath, const std::string& problems);

}  // namespace wendrix::unwend
