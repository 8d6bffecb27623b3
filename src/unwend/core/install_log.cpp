#include "unwend/core/install_log.h"

#include "app/core/install_scope.h"
#include "unwend/core/log_path.h"

namespace wendrix::unwend {

namespace {

struct TPrefix {
  const char* text;
  TLogLineKind kind;
};
constexpr TPrefix kPrefixes[] = {
    {kStartedPrefix, TLogLineKind::Started},   {kAppNamePrefix, TLogLineKind::AppName},
    {kScopePrefix, TLogLineKind::Scope},       {kCopyPrefix, TLogLineKind::Copy},
    {kRegKeyPrefix, TLogLineKind::RegKey},
    {kCreateFilePrefix, TLogLineKind::CreateFile}, {kCompletedPrefix, TLogLineKind::Completed},
};

bool HasControl(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

TLogLine Classify(int number, std::string_view text) {
  TLogLine line{.number = number, .kind = TLogLineKind::Bad, .text = std::string(text), .value = {}, .reason = {}};
  if (text.empty()) {
    line.reason = "empty line";
    return line;
  }
  for (const TPrefix& prefix : kPrefixes) {
    if (!StartsWith(text, prefix.text)) continue;
    const std::string_view value = text.substr(std::char_traits<char>::length(prefix.text));
    line.kind = prefix.kind;
    line.value = std::string(value);
    switch (prefix.kind) {
      case TLogLineKind::Copy:
      case TLogLineKind::CreateFile:
        line.reason = LocalPathProblem(value);
        break;
      case TLogLineKind::AppName:
        // The name becomes a registry key's last name: no separator may lead elsewhere.
        if (value.empty() || value.find_first_of("\\/") != std::string_view::npos || HasControl(value))
          line.reason = "not a program name";
        break;
      case TLogLineKind::RegKey:
        if (value.empty()) line.reason = "no key";
        break;
      // A machine-wide installation writes no scope line.
      case TLogLineKind::Scope:
        if (value != kScopeUser) line.reason = "not a scope";
        break;
      default:
        break;
    }
    if (!line.reason.empty()) line.kind = TLogLineKind::Bad;
    return line;
  }
  line.reason = "unknown line";
  return line;
}

void Fault(TInstallLog& log, std::string reason) {
  log.lines.push_back(TLogLine{.number = 0, .kind = TLogLineKind::Bad, .text = {}, .value = {}, .reason = std::move(reason)});
}

}  // namespace

std::vector<TLogLine> TInstallLog::Problems() const {
  std::vector<TLogLine> bad;
  for (const TLogLine& line : lines)
    if (line.kind == TLogLineKind::Bad) bad.push_back(line);
  return bad;
}

TInstallLog ReadInstallLog(std::string_view text) {
  TInstallLog log;
  if (text.size() > kMaxLogSize) {
    Fault(log, "the file is too large for an install log");
    return log;
  }
  int number = 0;
  int appNames = 0;
  int regKeys = 0;
  TLogLineKind previous = TLogLineKind::Bad;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    TLogLine line = Classify(number, raw);
    // Where each kind may stand: the start first, the name second, the completion last.
    if (line.kind == TLogLineKind::Started && number != 1) line.reason = "a second start line";
    if (line.kind != TLogLineKind::Started && line.kind != TLogLineKind::Bad && number == 1)
      line.reason = "the log does not begin with \"" + std::string(kStartedPrefix) + "\"";
    if (line.kind == TLogLineKind::AppName && ++appNames > 1) line.reason = "a second AppName line";
    if (line.kind == TLogLineKind::RegKey && ++regKeys > 1) line.reason = "a second RegKey line";
    if (line.kind == TLogLineKind::Scope && (previous != TLogLineKind::AppName || log.perUser))
      line.reason = "a scope line not right after the AppName line";
    if (log.completed && line.kind != TLogLineKind::Bad) line.reason = "a line after the completion line";
    if (!line.reason.empty()) line.kind = TLogLineKind::Bad;
    switch (line.kind) {
      case TLogLineKind::AppName:
        log.appName = line.value;
        break;
      case TLogLineKind::Scope:
        log.perUser = true;
        break;
      case TLogLineKind::Copy:
        log.copied.push_back(line.value);
        break;
      case TLogLineKind::CreateFile:
        log.created.push_back(line.value);
        break;
      case TLogLineKind::RegKey:
        log.regKey = line.value;
        break;
      case TLogLineKind::Completed:
        log.completed = true;
        break;
      default:
        break;
    }
    previous = line.kind;
    log.lines.push_back(std::move(line));
  }
  if (number == 0) Fault(log, "the file is empty");
  else if (appNames == 0) Fault(log, "no \"" + std::string(kAppNamePrefix) + "\" line");
  return log;
}

std::string DescribeProblems(const TInstallLog& log, std::size_t maxLines) {
  std::string out;
  std::size_t shown = 0;
  const std::vector<TLogLine> bad = log.Problems();
  for (const TLogLine& line : bad) {
    if (shown == maxLines) {
      out += "\r\n(and " + std::to_string(bad.size() - shown) + " more)";
      break;
    }
    if (!out.empty()) out += "\r\n";
    if (line.number == 0) {
      out += line.reason;
    } else {
      std::string shownText = line.text.size() > 120 ? line.text.substr(0, 120) + "..." : line.text;
      for (char& c : shownText)
        if (static_cast<unsigned char>(c) < 32) c = '?';
      out += "line " + std::to_string(line.number) + ": " + line.reason;
      if (!shownText.empty()) out += " (" + shownText + ")";
    }
    ++shown;
  }
  return out;
}

}  // namespace wendrix::unwend
