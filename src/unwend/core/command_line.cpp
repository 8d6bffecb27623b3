/*
 * Parses the uninstaller's arguments by peeling recognised switches off the front of a trimmed
 * view until none matches, then unquoting the remainder as the log path. Each refusal carries the
 * text for its id, followed by the usage text. SplitCommand and the two Command tests read stored
 * registry commands back, reusing the same unquoting and SamePath comparison.
 */
#include "unwend/core/command_line.h"

#include <algorithm>

#include "unwend/core/log_path.h"
#include "unwend/core/uninstall_texts.h"

namespace wendrix::unwend {

namespace {

// The refusal `id` and the usage below it.
std::string UsageError(std::string_view id, std::string_view argument = {}) {
  return Text(id, {argument}) + "\r\n" + Text("UninstallUsage");
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// A whole argument, quoted or not; false for unbalanced or inner quotes.
bool Unquote(std::string_view text, std::string& out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '"') {
    // A lone quote (size 1) is unbalanced, since its front and back are the same character.
    if (text.size() < 2 || text.back() != '"') return false;
    text = text.substr(1, text.size() - 2);
  }
  // Also rejects a quote left inside the text, whether it was unquoted or stripped, such as a"b or
  // "a"b".
  if (text.find('"') != std::string_view::npos) return false;
  out = std::string(text);
  return true;
}

// The switch `name` (upper case) at the start of rest, ended by a blank, the end or, when
// `valued`, an '='.
bool StartsWithSwitch(std::string_view rest, std::string_view name, bool valued) {
  // Compares letters without case. "/Sx" fails because the character after the name is neither a
  // blank nor an allowed '='.
  if (rest.size() < name.size() || AsciiLower(rest.substr(0, name.size())) != AsciiLower(name)) return false;
  if (rest.size() == name.size()) return true;
  const char next = rest[name.size()];
  return next == ' ' || next == '\t' || (valued && next == '=');
}

// "/LOG" or "/LOG=FILE" at the start of rest, taken off it; false with an error for a value that
// is empty or has an unclosed quote.
bool TakeRunLog(std::string_view& rest, std::optional<std::string>& runLog, std::string& error) {
  // Drops "/LOG"; StartsWithSwitch has already guaranteed those four characters.
  rest.remove_prefix(4);
  if (rest.empty() || rest.front() != '=') {
    // A bare "/LOG", followed by a blank or the end, yields an empty string, which selects the
    // default file.
    runLog = std::string();
    return true;
  }
  rest.remove_prefix(1);
  size_t end;
  std::string_view value;
  if (!rest.empty() && rest.front() == '"') {
    end = rest.find('"', 1);
    // Unclosed quote: "/LOG=\"a b" gives end 0 and an empty value, which is reported below before
    // end is used. Likewise "\"\"" gives end 1 and an empty value.
    if (end == std::string_view::npos) end = 0;
    value = end ? rest.substr(1, end - 1) : std::string_view();
    // Steps past the closing quote, so the quoted value and both quotes are consumed.
    ++end;
  } else {
    end = rest.find_first_of(" \t");
    if (end == std::string_view::npos) end = rest.size();
    value = rest.substr(0, end);
  }
  if (value.empty()) {
    error = UsageError("UninstallLogSwitchNoFile");
    return false;
  }
  runLog = std::string(value);
  rest.remove_prefix(end);
  return true;
}

// "/LANG=CODE" at the start of rest, taken off it; false with an error for a code that names no
// language of the uninstaller.
bool TakeLanguage(std::string_view& rest, std::optional<std::string>& language, std::string& error) {
  rest.remove_prefix(6);
  // find_first_of returns npos when no blank follows; min turns that into the view's size.
  const size_t end = std::min(rest.find_first_of(" \t"), rest.size());
  const std::string_view code = rest.substr(0, end);
  // An unknown code leaves language empty, and that empty optional is the failure test.
  language = UninstallLanguageOf(code);
  if (!language) {
    error = UsageError("UninstallLangSwitchUnknown", code);
    return false;
  }
  rest.remove_prefix(end);
  return true;
}

}  // namespace

TCommandLine ParseCommandLine(std::string_view arguments) {
  TCommandLine result;
  std::string_view rest = Trim(arguments);
  for (;;) {
    if (StartsWithSwitch(rest, "/S", false)) {
      // A second "/S" ends the switch loop. It stays in rest and is then read as part of the log
      // path.
      if (result.quiet) break;
      result.quiet = true;
      rest = Trim(rest.substr(2));
    } else if (StartsWithSwitch(rest, "/LOG", true)) {
      if (result.runLog) {
        result.error = UsageError("UninstallLogSwitchTwice");
        return result;
      }
      if (!TakeRunLog(rest, result.runLog, result.error)) return result;
      rest = Trim(rest);
    } else if (rest.size() >= 6 && AsciiLower(rest.substr(0, 6)) == "/lang=") {
      if (result.language) {
        result.error = UsageError("UninstallLangSwitchTwice");
        return result;
      }
      if (!TakeLanguage(rest, result.language, result.error)) return result;
      rest = Trim(rest);
    } else {
      break;
    }
  }
  // Example: "/S" alone reaches here with rest empty.
  if (rest.empty()) {
    result.error = UsageError("UninstallNoLogGiven");
    return result;
  }
  // An argument of just "\"\"" unquotes to an empty string and is refused, with the argument
  // shown.
  if (!Unquote(rest, result.logPath) || result.logPath.empty()) {
    result.error = UsageError("UninstallNotUnderstood", rest);
    return result;
  }
  // The path check runs only after the syntax passed. Its message names the path and the problem,
  // without the usage.
  if (const std::string problem = LocalPathProblem(result.logPath); !problem.empty())
    result.error = Text("UninstallLogPathBad", {result.logPath, problem});
  return result;
}

TSplitCommand SplitCommand(std::string_view command) {
  command = Trim(command);
  TSplitCommand split;
  std::size_t end;
  if (!command.empty() && command.front() == '"') {
    // Without a closing quote, the whole remainder is the program and the arguments stay empty.
    const std::size_t close = command.find('"', 1);
    if (close == std::string_view::npos) {
      split.program = std::string(command.substr(1));
      return split;
    }
    split.program = std::string(command.substr(1, close - 1));
    end = close + 1;
  } else {
    const std::string lower = AsciiLower(command);
    std::size_t exe = lower.find(".exe ");
    if (exe != std::string::npos) end = exe + 4;
    else if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ".exe") == 0) end = command.size();
    else end = command.find(' ');
    // No blank at all: the whole command is the program.
    if (end == std::string_view::npos) end = command.size();
    split.program = std::string(command.substr(0, end));
  }
  // end may equal the size; substr then gives empty arguments.
  split.arguments = std::string(Trim(command.substr(end)));
  return split;
}

bool CommandRunsProgram(std::string_view command, std::string_view program) {
  const TSplitCommand split = SplitCommand(command);
  // An empty program, as from an empty command, never matches.
  return !split.program.empty() && SamePath(split.program, program);
}

bool CommandNamesLog(std::string_view command, std::string_view logPath) {
  std::string argument;
  // An empty or unbalanced argument never matches.
  return Unquote(SplitCommand(command).arguments, argument) && !argument.empty() && SamePath(argument, logPath);
}

}  // namespace wendrix::unwend
