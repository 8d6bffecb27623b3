// The uninstaller's command line, and the command lines that the setup stores in the registry
// (the uninstall entry's "UninstallString", the ftp protocol's open command), read back to see
// whether they belong to the installation being removed.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace wendrix::unwend {

struct TCommandLine {
  bool quiet = false;     // "/S": no window, no question, exit code and console output only
  // "/LOG": the administrator's log of this removal; "" for the default file in the temporary
  // folder, else the file "/LOG=FILE" names (quoted when it holds blanks).
  std::optional<std::string> runLog;
  // "/LANG=CODE": the language to speak, as the code of a table the uninstaller carries.
  std::optional<std::string> language;
  std::string logPath;    // the install log, quotes removed, blanks kept
  std::string error;      // empty when the line is good; in the language chosen when parsed
};

// `arguments` is the command line after the program's name: "[/S] [/LOG[=FILE]] [/LANG=CODE]
// <log>" (the switches in any order, each once, letter case ignored; CODE one of
// kUninstallLanguages), the install log's path quoted
// or not (the uninstall entry may quote it; the uninstall shortcut passes it bare, blanks
// included). The path must be an absolute path on a local drive.
TCommandLine ParseCommandLine(std::string_view arguments);

struct TSplitCommand {
  std::string program;    // without quotes
  std::string arguments;  // the rest, leading blanks removed
};

// Splits a stored command line into its program and the rest: a quoted program ends at its
// closing quote; an unquoted one at the first blank after ".exe" (so that an unquoted path with
// blanks, as older setups wrote it, still splits right), a bare path ending in ".exe" is all
// program, anything else ends at the first blank.
TSplitCommand SplitCommand(std::string_view command);

// The command starts `program` (same path without regard to case, quoted or not).
bool CommandRunsProgram(std::string_view command, std::string_view program);

// The uninstall entry's command names `logPath` as its argument (quoted or not).
bool CommandNamesLog(std::string_view command, std::string_view logPath);

}  // namespace wendrix::unwend
