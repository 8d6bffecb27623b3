/*
 * Turns the bytes of an install log into a TInstallLog. ReadInstallLog splits the text into lines,
 * and Classify matches each line against the prefix table and checks its value, with FieldsProblem
 * cutting and checking the lines that have fields. ReadInstallLog then checks where each kind of
 * line stands and copies the good lines into the log's members. A line failing any check keeps its
 * place only as Bad with a reason, and its content reaches no member, while faults of the whole
 * file are lines numbered 0. DescribeProblems turns the bad lines into text for messages.
 */
#include "unwend/core/install_log.h"

#include <algorithm>

#include "app/core/install_scope.h"
#include "unwend/core/log_path.h"
#include "unwend/core/uninstall_texts.h"

namespace wendrix::unwend {

namespace {

struct TPrefix {
  const char* text;
  TLogLineKind kind;
};
// Classify takes the first entry whose prefix starts the line, so a prefix that begins another
// prefix must stand after that other one in this table.
constexpr TPrefix kPrefixes[] = {
    {kStartedPrefix, TLogLineKind::Started},   {kAppNamePrefix, TLogLineKind::AppName},
    {kAppIdPrefix, TLogLineKind::AppId},
    {kScopePrefix, TLogLineKind::Scope},       {kCopyPrefix, TLogLineKind::Copy},
    {kRegKeyPrefix, TLogLineKind::RegKey},
    {kCreateFilePrefix, TLogLineKind::CreateFile}, {kCompletedPrefix, TLogLineKind::Completed},
    {kTasksPrefix, TLogLineKind::Tasks},       {kFolderPrefix, TLogLineKind::Folder},
    {kRegValuePrefix, TLogLineKind::RegValue}, {kRegTreePrefix, TLogLineKind::RegTree},
    {kRegEmptyKeyPrefix, TLogLineKind::RegEmptyKey}, {kFileTypePrefix, TLogLineKind::FileType},
    {kEnvAppendPrefix, TLogLineKind::EnvAppend}, {kEnvValuePrefix, TLogLineKind::EnvValue},
    {kUninstallRunPrefix, TLogLineKind::UninstallRun}, {kLanguagePrefix, TLogLineKind::Language},
};

// Only bytes below 32 count. The cast keeps bytes of 128 and above, which are negative as char,
// from counting, so single-byte text beyond ASCII passes.
bool HasControl(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32) return true;
  return false;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The value cut at its first `count` "|" (the last field keeps any further "|"); nothing when
// it has fewer.
std::optional<std::vector<std::string>> CutFields(std::string_view value, int count) {
  // The result always has count + 1 fields: with count 3, "a|b|c|d|e" gives {"a", "b", "c",
  // "d|e"}, while "a|b" gives nothing.
  std::vector<std::string> fields;
  for (int i = 0; i < count; ++i) {
    const std::size_t bar = value.find('|');
    if (bar == std::string_view::npos) return std::nullopt;
    fields.emplace_back(value.substr(0, bar));
    value.remove_prefix(bar + 1);
  }
  fields.emplace_back(value);
  return fields;
}

// Only ASCII letters, digits and underscore are allowed, and there must be at least one.
bool IsTaskName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// "HKLM\key" or "HKCU\key" into {root, key}; why not, else.
std::string SplitRoot(std::string_view rooted, std::vector<std::string>& fields) {
  // The match of "HKLM\" or "HKCU\" is case-sensitive. `fields` is replaced, not appended to, so
  // the root and the key are always its first two fields; "HKLM\" alone is refused.
  for (const char* root : {"HKLM", "HKCU"}) {
    const std::string prefix = std::string(root) + "\\";
    if (!StartsWith(rooted, prefix)) continue;
    if (rooted.size() == prefix.size()) return "no key";
    fields = {root, std::string(rooted.substr(prefix.size()))};
    return {};
  }
  return "not a key of HKLM or HKCU";
}

// Why the fields of a line with fields are malformed; fills `fields`.
std::string FieldsProblem(TLogLineKind kind, std::string_view value, std::vector<std::string>& fields) {
  switch (kind) {
    case TLogLineKind::Tasks: {
      // Names are separated by single commas: "a,b" gives {"a", "b"}. An empty value gives no
      // names and no problem, while "a,", ",a" or "a,,b" leave an empty name and are refused. The
      // loop ends once start passes the end after the last name.
      std::size_t start = 0;
      while (!value.empty() && start <= value.size()) {
        std::size_t comma = value.find(',', start);
        if (comma == std::string_view::npos) comma = value.size();
        const std::string_view name = value.substr(start, comma - start);
        if (!IsTaskName(name)) return "not a list of task names";
        fields.emplace_back(name);
        start = comma + 1;
      }
      return {};
    }
    case TLogLineKind::RegValue: {
      // The first "|" ends the key, so the value name keeps any further "|" and may be empty:
      // "HKCU\K|N" gives {"HKCU", "K", "N"}.
      const std::size_t bar = value.find('|');
      if (bar == std::string_view::npos) return "no value name after the key";
      std::string problem = SplitRoot(value.substr(0, bar), fields);
      if (problem.empty()) fields.emplace_back(value.substr(bar + 1));
      return problem;
    }
    case TLogLineKind::RegTree:
    case TLogLineKind::RegEmptyKey:
      // Unlike a RegValue line, where the first "|" ends the key, the key of these lines may not
      // hold "|" at all.
      if (value.find('|') != std::string_view::npos) return "a key holding \"|\"";
      return SplitRoot(value, fields);
    case TLogLineKind::FileType: {
      auto cut = CutFields(value, 3);
      if (!cut) return "not EXTENSION|PROGID|MADE|FORMER";
      const std::string& made = (*cut)[2];
      // MADE must be "", "E", "P", "EP" or "PE": at most two letters, each E or P, with no letter
      // twice.
      const bool letters = made.size() <= 2 && made.find_first_not_of("EP") == std::string::npos &&
                           (made.size() < 2 || made[0] != made[1]);
      if (!letters) return "MADE holds letters other than E and P";
      fields = std::move(*cut);
      return {};
    }
    case TLogLineKind::EnvAppend: {
      auto cut = CutFields(value, 1);
      if (!cut) return "not NAME|ENTRY";
      // An entry that is empty or made only of backslashes counts as none. A ";" would make the
      // entry more than one item of the ";"-list.
      if ((*cut)[1].find_first_not_of('\\') == std::string::npos) return "no entry";
      if ((*cut)[1].find(';') != std::string::npos) return "an entry holding \";\"";
      fields = std::move(*cut);
      return {};
    }
    case TLogLineKind::UninstallRun: {
      auto cut = CutFields(value, 3);
      if (!cut) return "not FLAGS|PROGRAM|WORKINGDIR|PARAMETERS";
      const std::string& flags = (*cut)[0];
      // Each flag must be N, H or I, and find returning an earlier index shows a repeat: "NHN"
      // fails at its third letter.
      for (std::size_t i = 0; i < flags.size(); ++i)
        if (std::string_view("NHI").find(flags[i]) == std::string_view::npos || flags.find(flags[i]) != i)
          return "FLAGS holds letters other than N, H and I, or one twice";
      if (std::string problem = LocalPathProblem((*cut)[1]); !problem.empty()) return "the program: " + problem;
      // An empty working folder is allowed. The parameters are checked only for control
      // characters, in Classify.
      if (!(*cut)[2].empty())
        if (std::string problem = LocalPathProblem((*cut)[2]); !problem.empty()) return "the working folder: " + problem;
      fields = std::move(*cut);
      return {};
    }
    case TLogLineKind::EnvValue: {
      // Without a "|" there is only the name, which ReadInstallLog turns into no former value.
      // With one, the former value keeps any further "|". The name itself is not checked.
      const std::size_t bar = value.find('|');
      fields.emplace_back(value.substr(0, bar));
      if (bar != std::string_view::npos) fields.emplace_back(value.substr(bar + 1));
      return {};
    }
    default:
      return {};
  }
}

TLogLine Classify(int number, std::string_view text) {
  // Every line starts as Bad; only a matched prefix whose value passes its checks gets another
  // kind. The value is kept even on a bad line.
  TLogLine line{.number = number, .kind = TLogLineKind::Bad, .text = std::string(text), .value = {}, .reason = {}, .fields = {}};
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
      case TLogLineKind::Folder:
        line.reason = LocalPathProblem(value);
        break;
      case TLogLineKind::Tasks:
      case TLogLineKind::RegValue:
      case TLogLineKind::RegTree:
      case TLogLineKind::RegEmptyKey:
      case TLogLineKind::FileType:
      case TLogLineKind::EnvAppend:
      case TLogLineKind::EnvValue:
      case TLogLineKind::UninstallRun:
        // Control characters are refused before the fields are cut, so no field ever holds one.
        line.reason = HasControl(value) ? "holds a control character" : FieldsProblem(prefix.kind, value, line.fields);
        break;
      case TLogLineKind::AppName:
        // The name becomes a registry key's last name: no separator may lead elsewhere.
        if (value.empty() || value.find_first_of("\\/") != std::string_view::npos || HasControl(value))
          line.reason = "not a program name";
        break;
      case TLogLineKind::AppId:
        // One key below Uninstall: a backslash would name another.
        if (value.empty() || value.find('\\') != std::string_view::npos || HasControl(value))
          line.reason = "not a product id";
        break;
      case TLogLineKind::RegKey:
        if (value.empty()) line.reason = "no key";
        break;
      // Exactly a table's code: what the setup wrote, nothing for the reader to guess.
      case TLogLineKind::Language:
        // The code is compared byte for byte, so a code written in another case is refused.
        if (std::find(kUninstallLanguages.begin(), kUninstallLanguages.end(), value) == kUninstallLanguages.end())
          line.reason = "not the code of a language of the uninstaller";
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
  // Number 0 marks a fault of the whole file, which DescribeProblems shows as its reason alone,
  // without a line number or text.
  log.lines.push_back(TLogLine{.number = 0, .kind = TLogLineKind::Bad, .text = {}, .value = {}, .reason = std::move(reason), .fields = {}});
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
  // This is checked before any line is split, so an oversized file yields this one fault and no
  // lines.
  if (text.size() > kMaxLogSize) {
    Fault(log, "the file is too large for an install log");
    return log;
  }
  int number = 0;
  int appNames = 0;
  int regKeys = 0;
  int languages = 0;
  int taskLines = 0;
  TLogLineKind previous = TLogLineKind::Bad;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Lines end at LF, and a CR before it is dropped, so CR LF and bare LF both work. A final line
    // end starts no further line, but an empty line between two line ends becomes a bad "empty
    // line".
    std::size_t end = text.find('\n', pos);
    std::string_view raw = text.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end == std::string_view::npos ? text.size() : end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    TLogLine line = Classify(number, raw);
    // Where each kind may stand: the start first, the name second, the completion last.
    if (line.kind == TLogLineKind::Started && number != 1) line.reason = "a second start line";
    // A first line that is already Bad keeps its own reason. Each check here overwrites the reason
    // before it, so a line breaking several rules shows the last one it breaks.
    if (line.kind != TLogLineKind::Started && line.kind != TLogLineKind::Bad && number == 1)
      line.reason = "the log does not begin with \"" + std::string(kStartedPrefix) + "\"";
    if (line.kind == TLogLineKind::AppName && ++appNames > 1) line.reason = "a second AppName line";
    if (line.kind == TLogLineKind::RegKey && ++regKeys > 1) line.reason = "a second RegKey line";
    // productId is set only by a good AppId line during the loop, so a non-empty one here means a
    // second AppId.
    if (line.kind == TLogLineKind::AppId && (previous != TLogLineKind::AppName || !log.productId.empty()))
      line.reason = "an AppId line not right after the AppName line";
    if (line.kind == TLogLineKind::Language && ++languages > 1) line.reason = "a second Language line";
    // previous holds Bad after a bad line, so a bad line between AppName and Scope or Tasks puts
    // them out of place.
    const bool afterName = previous == TLogLineKind::AppName || previous == TLogLineKind::AppId;
    if (line.kind == TLogLineKind::Scope && (!afterName || log.perUser))
      line.reason = "a scope line not right after the AppName line";
    // Tasks may follow AppName, AppId or Scope directly, and only once.
    if (line.kind == TLogLineKind::Tasks && (++taskLines > 1 || (!afterName && previous != TLogLineKind::Scope)))
      line.reason = "a tasks line not right after the AppName and Scope lines";
    // After the completion line, every later line that would be good, a second completion line
    // included, is refused. Lines already bad keep their own reason.
    if (log.completed && line.kind != TLogLineKind::Bad) line.reason = "a line after the completion line";
    // Only good lines reach the members below.
    if (!line.reason.empty()) line.kind = TLogLineKind::Bad;
    switch (line.kind) {
      case TLogLineKind::AppName:
        log.appName = line.value;
        break;
      case TLogLineKind::AppId:
        log.productId = line.value;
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
      case TLogLineKind::Tasks:
        log.tasks = line.fields;
        break;
      case TLogLineKind::Folder:
        log.folders.push_back(line.value);
        break;
      case TLogLineKind::RegValue:
      case TLogLineKind::RegTree:
      case TLogLineKind::RegEmptyKey: {
        // SplitRoot put the root first and the key second; only a RegValue line has the third
        // field, its value name.
        TLoggedKey key{.root = line.fields[0] == "HKCU" ? TLogRoot::CurrentUser : TLogRoot::LocalMachine,
                       .key = line.fields[1],
                       .name = line.fields.size() > 2 ? line.fields[2] : std::string()};
        (line.kind == TLogLineKind::RegValue  ? log.regValues
         : line.kind == TLogLineKind::RegTree ? log.regTrees
                                              : log.regEmptyKeys)
            .push_back(std::move(key));
        break;
      }
      case TLogLineKind::FileType:
        log.fileTypes.push_back({.extension = line.fields[0],
                                 .progId = line.fields[1],
                                 .madeExtension = line.fields[2].find('E') != std::string::npos,
                                 .madeProgId = line.fields[2].find('P') != std::string::npos,
                                 .former = line.fields[3]});
        break;
      case TLogLineKind::EnvAppend:
        log.envAppends.push_back({.name = line.fields[0], .entry = line.fields[1]});
        break;
      case TLogLineKind::EnvValue:
        log.envValues.push_back({.name = line.fields[0],
                                 .former = line.fields.size() > 1 ? std::optional<std::string>(line.fields[1])
                                                                  : std::nullopt});
        break;
      case TLogLineKind::UninstallRun:
        log.runs.push_back({.program = line.fields[1],
                            .workingDir = line.fields[2],
                            .parameters = line.fields[3],
                            .noWait = line.fields[0].find(kUninstallRunNoWait) != std::string::npos,
                            .hidden = line.fields[0].find(kUninstallRunHidden) != std::string::npos,
                            .ignoreExitCode = line.fields[0].find(kUninstallRunIgnoreExitCode) != std::string::npos});
        break;
      case TLogLineKind::Language:
        log.language = line.value;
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
  // The else keeps an empty file from also reporting a missing AppName. appNames counts only lines
  // that passed Classify as AppName, so a log whose only AppName line has a bad value gets this
  // fault too.
  if (number == 0) Fault(log, "the file is empty");
  else if (appNames == 0) Fault(log, "no \"" + std::string(kAppNamePrefix) + "\" line");
  // The fallback comes after the loop because the AppId check reads an empty productId as "no
  // AppId yet".
  if (log.productId.empty()) log.productId = log.appName;
  return log;
}

std::string DescribeProblems(const TInstallLog& log, std::size_t maxLines) {
  std::string out;
  std::size_t shown = 0;
  const std::vector<TLogLine> bad = log.Problems();
  for (const TLogLine& line : bad) {
    // With 13 bad lines and maxLines 10, ten are shown and then "(and 3 more)".
    if (shown == maxLines) {
      out += "\r\n(and " + std::to_string(bad.size() - shown) + " more)";
      break;
    }
    if (!out.empty()) out += "\r\n";
    if (line.number == 0) {
      out += line.reason;
    } else {
      // Texts longer than 120 bytes are cut and end in "...". Control bytes become '?' so that a
      // line cannot break or garble the message.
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
