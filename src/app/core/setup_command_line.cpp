/*
 * Turns the setup's arguments into a TSetupCommandLine in one pass. Each argument is upper-cased
 * only for matching and dispatched on its switch. Repeats are caught through a seen flag or
 * through the field the switch sets, and text after "=" keeps its letters as typed. The rules that
 * tie switches to a quiet install are checked after the loop, so the order on the line does not
 * matter. Every refused argument raises ESetupCommandLineError.
 */
#include "app/core/setup_command_line.h"

namespace wendrix {
namespace {

// ASCII letters only; other bytes pass unchanged.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The second call with the same flag throws, naming the argument as it was typed.
void Once(bool& seen, const std::string& argument) {
  if (seen) throw ESetupCommandLineError(argument + " is given twice");
  seen = true;
}

// A task's name as [Tasks] allows it: letters, digits and "_".
bool TaskName(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
  return true;
}

// "a,!b, c": the items without blanks around them; quotes that reached us are dropped.
std::vector<std::string> TaskItems(std::string list) {
  // Only one pair of surrounding quotes is removed, and only when both ends carry one.
  if (list.size() >= 2 && list.front() == '"' && list.back() == '"') list = list.substr(1, list.size() - 2);
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    // An empty or all-blank list gives no items, but once a comma is seen every item must be a
    // name: "a," and ",a" both throw on their empty item.
    if (!item.empty() || comma != std::string::npos || items.size() > 0) {
      // "!docs" is checked as "docs"; a lone "!" leaves an empty name and throws.
      if (!TaskName(item.starts_with('!') ? item.substr(1) : item))
        throw ESetupCommandLineError("/TASKS= holds \"" + item + "\", which is no task's name");
      items.push_back(item);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return items;
}

}  // namespace

// A value given as /NAME="value" reaches us with its quotes when the caller kept them.
static std::string Unquoted(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments) {
  TSetupCommandLine c;
  bool sawBackup = false;
  bool sawDestination = false;
  bool sawTasks = false;
  bool sawLog = false;
  bool sawClosing = false;
  bool sawNoRestartApplications = false;
  for (const std::string& argument : arguments) {
    const std::string upper = Upper(argument);
    // Any second quiet switch, the same one included, is refused; only /SILENT shows the copy
    // dialog.
    if (upper == "/S" || upper == "/VERYSILENT" || upper == "/SILENT") {
      if (c.quiet) throw ESetupCommandLineError("/S, /VERYSILENT and /SILENT: one of them, once");
      c.quiet = true;
      c.showProgress = upper == "/SILENT";
    } else if (upper == "/BACKUP") {
      Once(sawBackup, argument);
      c.backup = true;
    } else if (upper == "/CURRENTUSER" || upper == "/ALLUSERS") {
      const TScopeSwitch scope = upper == "/ALLUSERS" ? TScopeSwitch::AllUsers : TScopeSwitch::CurrentUser;
      // Repeating one scope switch and giving both get different messages.
      if (c.scope == scope) throw ESetupCommandLineError(argument + " is given twice");
      if (c.scope != TScopeSwitch::None) throw ESetupCommandLineError("/CURRENTUSER and /ALLUSERS exclude each other");
      c.scope = scope;
    } else if (upper.starts_with("/D=") || upper.starts_with("/DIR=")) {
      const size_t at = argument.find('=') + 1;
      const std::string name = argument.substr(0, at);
      // The first "=" ends the switch, so "/dir=C:\x" keeps "C:\x" as typed. Both spellings share
      // one seen flag, and a repeat arriving as /DIR= is reported as "/D= (or /DIR=)".
      Once(sawDestination, upper.starts_with("/D=") ? name : "/D= (or /DIR=)");
      std::string folder = Unquoted(argument.substr(at));
      if (folder.empty()) throw ESetupCommandLineError(name + " needs a directory");
      c.destination = folder;
    } else if (upper.starts_with("/TASKS=")) {
      Once(sawTasks, "/TASKS=");
      // 7 is the length of "/TASKS=".
      c.tasks = TaskItems(argument.substr(7));
    } else if (upper == "/SUPPRESSMSGBOXES") {
      Once(c.suppressMessageBoxes, argument);
    } else if (upper == "/NOCANCEL") {
      Once(c.noCancel, argument);
    } else if (upper == "/NORESTART") {
      Once(c.noRestart, argument);
    } else if (upper == "/LOG" || upper.starts_with("/LOG=")) {
      Once(sawLog, "/LOG");
      // Bare /LOG stores "" for the default file; /LOG= must name a file, and 5 is the length of
      // "/LOG=".
      std::string file = upper == "/LOG" ? std::string() : Unquoted(argument.substr(5));
      if (upper != "/LOG" && file.empty()) throw ESetupCommandLineError("/LOG= needs a file");
      c.log = file;
    } else if (upper == "/NOCLOSEAPPLICATIONS" || upper == "/FORCECLOSEAPPLICATIONS") {
      if (sawClosing) throw ESetupCommandLineError("/NOCLOSEAPPLICATIONS and /FORCECLOSEAPPLICATIONS: one of them, once");
      sawClosing = true;
      // The seen flag, not the field, catches repeats, because Close is already the field's
      // starting value.
      c.closeApplications = upper == "/NOCLOSEAPPLICATIONS" ? TCloseApplications::DoNotClose : TCloseApplications::ForceClose;
    } else if (upper == "/NORESTARTAPPLICATIONS") {
      Once(sawNoRestartApplications, argument);
      c.restartApplications = false;
    } else if (upper == "/ALLOWDOWNGRADE") {
      Once(c.allowDowngrade, argument);
    } else if (upper == "/POSTINSTALL") {
      Once(c.runPostInstall, argument);
    } else {
      throw ESetupCommandLineError("unknown argument " + argument);
    }
  }
  // Checked after the loop so /D= may come before the quiet switch; /VERYSILENT and /SILENT set
  // quiet as /S does.
  if (!c.quiet && (sawBackup || sawDestination || sawTasks))
    throw ESetupCommandLineError("/D=, /BACKUP and /TASKS= go with /S");
  if (!c.quiet && (c.suppressMessageBoxes || c.runPostInstall))
    throw ESetupCommandLineError("/SUPPRESSMSGBOXES and /POSTINSTALL go with /S, /VERYSILENT or /SILENT");
  return c;
}

}  // namespace wendrix
