// Reader of the install log that the setup writes into the destination directory: single-byte
// text, CR LF after every line, each line a fixed prefix and a value. The reader keeps every
// line with its kind, or with the reason why it is not good; a log with any bad line is not
// used at all, so that a damaged or forged log changes nothing.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/install_log_lines.h"

namespace wendrix::unwend {

// Larger than any log the setup writes by far; a bigger file is not read.
inline constexpr std::size_t kMaxLogSize = 1 << 20;

// "Language: de": the language the installation was made in, one of kUninstallLanguages as
// written there; at most once, anywhere between the first line and the completion line.
inline constexpr char kLanguagePrefix[] = "Language: ";

enum class TLogLineKind {
  Started, AppName, AppId, Scope, Tasks, Copy, RegKey, CreateFile, Folder,
  RegValue, RegTree, RegEmptyKey, FileType, EnvAppend, EnvValue, UninstallRun, Language, Completed, Bad
};

struct TLogLine {
  int number = 0;  // from 1
  TLogLineKind kind = TLogLineKind::Bad;
  std::string text;    // the line as read, without its line end
  std::string value;   // the text after the prefix
  std::string reason;  // why a line is bad; empty for a good one
  // The value cut at its "|" separators, for the lines that have fields (the registry lines
  // with their root apart: {"HKCU", key[, value name]}); empty for the others.
  std::vector<std::string> fields;
};

enum class TLogRoot { LocalMachine, CurrentUser };

// A "RegValue: " value (name set), or a "RegTree: " / "RegEmptyKey: " key (name empty).
struct TLoggedKey {
  TLogRoot root = TLogRoot::LocalMachine;
  std::string key;   // without the root, as logged
  std::string name;  // the value's name ("" the default value)
};

// A "FileType: " line: the extension and the ProgId in the scope's Software\Classes.
struct TLoggedFileType {
  std::string extension;  // ".zrb"
  std::string progId;
  bool madeExtension = false;  // "E": the installation created the extension's key
  bool madeProgId = false;     // "P": and the ProgId's key
  std::string former;          // the extension's default value before ("" none)
};

// An "EnvAppend: " line: one entry added at the end of a ";"-list variable.
struct TLoggedEnvAppend {
  std::string name;
  std::string entry;
};

// An "EnvValue: " line: a variable set, created when there is no former value.
struct TLoggedEnvValue {
  std::string name;
  std::optional<std::string> former;
};

// An "UninstallRun: " line: a program run before anything is removed.
struct TLoggedRun {
  std::string program;  // a full path below the destination or in the system folder
  std::string workingDir;  // "" the program's folder
  std::string parameters;
  bool noWait = false;
  bool hidden = false;
  bool ignoreExitCode = false;
};

struct TInstallLog {
  std::vector<TLogLine> lines;
  std::string appName;
  // The uninstall entry's key: the AppId line's, or the AppName without one (logs of Wendrix and
  // of setups before ids).
  std::string productId;
  // An installation for the user who ran the setup: its registry entries are under
  // HKEY_CURRENT_USER, its ftp handler in that user's classes.
  bool perUser = false;
  std::vector<std::string> copied;   // "Copy: " paths, in log order
  std::vector<std::string> created;  // "CreateFile: " paths, in log order
  std::string regKey;                // empty when the log has no "RegKey: " line
  std::vector<std::string> tasks;    // the "Tasks: " line's names
  std::vector<std::string> folders;  // "Folder: " paths, in log order
  std::vector<TLoggedKey> regValues;
  std::vector<TLoggedKey> regTrees;
  std::vector<TLoggedKey> regEmptyKeys;
  std::vector<TLoggedFileType> fileTypes;
  std::vector<TLoggedEnvAppend> envAppends;
  std::vector<TLoggedEnvValue> envValues;
  std::vector<TLoggedRun> runs;  // "UninstallRun: " lines, in log order
  std::string language;          // the "Language: " line's code; empty when there is none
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
