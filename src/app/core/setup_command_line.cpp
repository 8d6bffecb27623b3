#include "app/core/setup_command_line.h"

namespace wendrix {
namespace {

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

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
  if (list.size() >= 2 && list.front() == '"' && list.back() == '"') list = list.substr(1, list.size() - 2);
  std::vector<std::string> items;
  size_t start = 0;
  while (true) {
    const size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    while (!item.empty() && item.front() == ' ') item.erase(0, 1);
    while (!item.empty() && item.back() == ' ') item.pop_back();
    if (!item.empty() || comma != std::string::npos || items.size() > 0) {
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

TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments) {
  TSetupCommandLine c;
  bool sawBackup = false;
  bool sawDestination = false;
  bool sawTasks = false;
  for (const std::string& argument : arguments) {
    const std::string upper = Upper(argument);
    if (upper == "/S") {
      Once(c.quiet, argument);
    } else if (upper == "/BACKUP") {
      Once(sawBackup, argument);
      c.backup = true;
    } else if (upper == "/CURRENTUSER" || upper == "/ALLUSERS") {
      const TScopeSwitch scope = upper == "/ALLUSERS" ? TScopeSwitch::AllUsers : TScopeSwitch::CurrentUser;
      if (c.scope == scope) throw ESetupCommandLineError(argument + " is given twice");
      if (c.scope != TScopeSwitch::None) throw ESetupCommandLineError("/CURRENTUSER and /ALLUSERS exclude each other");
      c.scope = scope;
    } else if (upper.starts_with("/D=")) {
      Once(sawDestination, "/D=");
      if (argument.size() == 3) throw ESetupCommandLineError("/D= needs a directory");
      c.destination = argument.substr(3);
    } else if (upper.starts_with("/TASKS=")) {
      Once(sawTasks, "/TASKS=");
      c.tasks = TaskItems(argument.substr(7));
    } else {
      throw ESetupCommandLineError("unknown argument " + argument);
    }
  }
  if (!c.quiet && (sawBackup || sawDestination || sawTasks))
    throw ESetupCommandLineError("/D=, /BACKUP and /TASKS= go with /S");
  return c;
}

}  // namespace wendrix
