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

}  // namespace

TSetupCommandLine ParseSetupCommandLine(const std::vector<std::string>& arguments) {
  TSetupCommandLine c;
  bool sawBackup = false;
  bool sawDestination = false;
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
    } else {
      throw ESetupCommandLineError("unknown argument " + argument);
    }
  }
  if (!c.quiet && (sawBackup || sawDestination)) throw ESetupCommandLineError("/D= and /BACKUP go with /S");
  return c;
}

}  // namespace wendrix
