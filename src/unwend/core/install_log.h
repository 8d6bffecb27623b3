// Reader of the install log that the setup writes into the destination directory: single-byte
// text, CR LF after every line, each line a fixed prefix and a value. The reader keeps every
// line with its kind, or with the reason why it is not good; a log with any bad line is not
// used at all, so that a damaged or forged log changes nothing.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/install_log_lines.h"

namespace wendrix::unwend {

// Larger than any log the setup writes by far; a bigger file is not read.
inline constexpr std::size_t kMaxLogSize = 1 << 20;

enum class TLogLineKind { Started, AppName, Scope, Copy, RegKey, CreateFile, Completed, Bad };

struct TLogLine {
  int number = 0;  // from 1
  TLogLineKind kind = TLogLineKind::Bad;
  std::string text;    // the line as read, without its line end
  std::string value;   // the text after the prefix
  std::string reason;  // why a line is bad; empty for a good one
};

struct TInstallLog {
  std::vector<TLogLine> lines;
  std::string appName;
  // An installation for the user who ran the setup: its registry entries are under
  // HKEY_CURRENT_USER, its ftp handler in that user's classes.
  bool perUser = false;
  std::vector<std::string> copied;   // "Copy: " paths, in log order
  std::vector<std::string> created;  // "CreateFile: " paths, in log order
  std::string regKey;                // empty when the log has no "RegKey: " line
  bool completed = false;            // a cancelled installation has no completion line

  // The bad lines; the log is usable only when there are none.
  std::vector<TLogLine> Problems() const;
  bool Usable() const { return Problems().empty(); }
};

// Reads the log's bytes. Never throws for bad content: every fault is a bad line (the line
// number 0 stands for the file as a whole: empty, too large, no first or AppName line).
TInstallLog ReadInstallLog(std::string_view text);

// "line 7: Copy: ..\x — holds a ".." or "." segment", one per bad line, for messages.
std::string DescribeProblems(const TInstallLog& log, std::size_t maxLines = 10);

}  // namespace wendrix::unwend
