/*
 * Builds what a person reads from message ids through Text(), so the wording follows the language
 * chosen. Each line ends in CR LF, and blank lines separate the sections of the question and of
 * the report.
 */
#include "unwend/core/removal_texts.h"

#include "unwend/core/uninstall_texts.h"

namespace wendrix::unwend {

namespace {

constexpr char kLineEnd[] = "\r\n";

}  // namespace

// The question, a blank line, then the files: with 20 existing files the first 15 are named and
// "UninstallMoreFiles" gets "5". With none, a single no-files line stands instead.
std::string ConfirmationText(const TRemovalPlan& plan, const std::vector<std::string>& existing) {
  std::string text = Text("UninstallQuestion", {plan.appName}) + kLineEnd + kLineEnd;
  if (existing.empty()) {
    text += Text("UninstallNoFilesLeft") + kLineEnd;
  } else {
    text += Text("UninstallFilesDeleted") + kLineEnd;
    for (std::size_t i = 0; i < existing.size() && i < kFilesShownInQuestion; ++i)
      text += UninstallTexts().Value(existing[i]) + kLineEnd;
    if (existing.size() > kFilesShownInQuestion)
      text += Text("UninstallMoreFiles", {std::to_string(existing.size() - kFilesShownInQuestion)}) + kLineEnd;
  }
  // Every kind of thing that goes is named; file types and the environment only when there.
  const bool fileTypes = !plan.fileTypes.empty();
  const bool environment = !plan.envAppends.empty() || !plan.envValues.empty();
  // Exactly one closing id is picked from what the plan holds; the registry entries always go, so
  // "UninstallThenRegistry" is the fallback when there are neither file types nor environment
  // values.
  const char* then = fileTypes && environment ? "UninstallThenAll"
                     : fileTypes              ? "UninstallThenFileTypes"
                     : environment            ? "UninstallThenEnvironment"
                                              : "UninstallThenRegistry";
  // A blank line before the closing line and another before the final question.
  text += kLineEnd + Text(then) + kLineEnd + kLineEnd + Text("UninstallContinue");
  return text;
}

std::string ReportText(const std::string& appName, const TRemovalReport& report) {
  std::string text;
  // Complete means no leftovers; kept items never make the removal incomplete, so a removal with
  // only kept items still opens with "UninstallRemoved".
  if (report.Complete()) {
    text = Text("UninstallRemoved", {appName}) + kLineEnd;
  } else {
    text = Text("UninstallRemovedButLeftovers", {appName}) + kLineEnd;
    for (const TRemovalItem& item : report.leftovers) text += Text("UninstallItemReason", {item.item, item.reason}) + kLineEnd;
    text += Text("UninstallCloseAndDelete") + kLineEnd;
  }
  // The kept and removed sections each appear only when they hold something, each after a blank
  // line.
  if (!report.kept.empty()) {
    text += kLineEnd + Text("UninstallKeptHeading") + kLineEnd;
    for (const TRemovalItem& item : report.kept) text += Text("UninstallItemReason", {item.item, item.reason}) + kLineEnd;
  }
  if (!report.removed.empty()) {
    text += kLineEnd + Text("UninstallRemovedHeading") + kLineEnd;
    for (const std::string& item : report.removed) text += UninstallTexts().Value(item) + kLineEnd;
  }
  return text;
}

// Same grouping as the administrator's log lines (removed, left, kept), but worded from the
// message table.
std::vector<std::string> ReportLines(const TRemovalReport& report) {
  std::vector<std::string> lines;
  for (const std::string& item : report.removed) lines.push_back(Text("UninstallLineRemoved", {item}));
  for (const TRemovalItem& item : report.leftovers) lines.push_back(Text("UninstallLineLeft", {item.item, item.reason}));
  for (const TRemovalItem& item : report.kept) lines.push_back(Text("UninstallLineKept", {item.item, item.reason}));
  return lines;
}

std::string UnreadableLogText(const std::string& logPath, const std::string& systemText) {
  return Text("UninstallLogUnreadable", {logPath, systemText});
}

std::string UnusableLogText(const std::string& logPath, const std::string& problems) {
  return Text("UninstallLogDamaged", {logPath, problems});
}

}  // namespace wendrix::unwend
