/*
 * Applies the destination rule in a fixed order: parsing, drive and share roots, the Windows and
 * system folders, shares, then length, and only for an accepted folder the foreign-contents test.
 * The first reason found stops the chain and becomes one message through Refusal. The machine is
 * reached only through TDestinationMachine: a non-empty folder counts as ours when the identity
 * lines of its install log, or the folder of the product's uninstall entry, point to it.
 * LoggedFolder pulls that folder out of an uninstall command line.
 */
#include "app/core/destination_rule.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "app/core/destination_path.h"
#include "app/core/install_log_lines.h"
#include "compress/string_list.h"

namespace wendrix {

namespace {

// The messages name the limits.
static_assert(kMaxFilePathLength == 259 && kMaxFolderPathLength == 247);

// The AppName line comes second; a few kilobytes reach it in any log of ours.
constexpr size_t kLogHeadBytes = 4096;

std::string Joined(const std::string& folder, const std::string& name) {
  return Cat({folder, folder.ends_with('\\') ? "" : "\\", name});
}

std::string Refusal(const std::string& shown, const std::string& reason) {
  return Cat({"The folder ", shown, " cannot be used: ", reason, "."});
}

std::string OwnFolderHint(const TDestinationPath& path, const TDestinationNeeds& needs) {
  return Cat({". Choose a folder of its own inside it, such as ", Joined(path.Full(), needs.programName)});
}

// The folder as resolved, and as typed when resolving changed more than separators and case.
std::string Shown(const TDestinationPath& path, const std::string& typed) {
  const std::string full = path.Full();
  const std::string tidy = TidyDestinationText(typed);
  // The appended backslash lets a typed drive root match "C:\" and a trailing backslash be
  // ignored; C:\a\..\b shows as "C:\b (given as C:\a\..\b)".
  return SameText(tidy, full) || SameText(tidy, full + "\\") ? full : Cat({full, " (given as ", tidy, ")"});
}

// Why the folder is one of the system's own, or empty.
std::string SystemFolderReason(const TDestinationPath& path, const TDestinationMachine& machine,
                               const TDestinationNeeds& needs) {
  // A drive root "C:\" and a share root "\\srv\share" both count, as IsRoot allows one trailing
  // backslash.
  if (path.IsRoot())
    return Cat({path.IsShare() ? "it is the root of the share " : "it is the root of drive ", path.Root(),
                OwnFolderHint(path, needs)});
  const TParsedDestination windows = ParseDestination(machine.WindowsDirectory());
  // A Windows directory that does not parse is passed over here rather than refusing every folder.
  if (windows.problem.empty() && WithinFolder(path, windows.path))
    return SameFolder(path, windows.path) ? std::string("it is the Windows folder")
                                          : Cat({"it lies inside the Windows folder ", windows.path.Full()});
  // Unlike the Windows folder, system folders refuse only themselves: a folder inside Program
  // Files passes.
  for (const TSystemFolder& system : machine.SystemFolders()) {
    const TParsedDestination folder = ParseDestination(system.path);
    if (folder.problem.empty() && SameFolder(path, folder.path))
      return Cat({"it is the ", system.name, " folder itself", OwnFolderHint(path, needs)});
  }
  return {};
}

std::string LengthReason(const TDestinationPath& path, const TDestinationNeeds& needs) {
  const size_t folder = Utf16Length(path.Full());
  // With a folder of 200 units and a longestFolderName of 50, the deepest folder is 200 + 1 + 50 =
  // 251, over 247, so refused; 0 adds no separator at all.
  const size_t deepestFolder = folder + (needs.longestFolderName > 0 ? 1 + needs.longestFolderName : 0);
  const size_t longestFile = folder + 1 + Utf16Length(needs.longestFile);
  const bool folderTooLong = deepestFolder > kMaxFolderPathLength;
  if (!folderTooLong && longestFile <= kMaxFilePathLength) return {};
  // When both limits are exceeded, the message names the folders' limit.
  return Cat({"it is too long: the product's ", folderTooLong ? "folders" : "files", " in it would have paths of ",
              std::to_string(folderTooLong ? deepestFolder : longestFile),
              " characters, and Windows takes at most ", folderTooLong ? "247" : "259"});
}

bool LogIsOurs(const std::string& folder, const TDestinationMachine& machine, const std::string& productId) {
  // An install log that is missing or cannot be read means not ours.
  const std::optional<std::string> head = machine.ReadFileStart(Joined(folder, kInstallLogName), kLogHeadBytes);
  if (!head) return false;
  // The identity lines come first: the head's lines up to the third do.
  std::vector<std::string> lines;
  std::string_view rest = *head;
  // At most three lines, each without its CR, go to LoggedProductId; a head without newlines gives
  // one line.
  while (!rest.empty() && lines.size() < 3) {
    const size_t end = std::min(rest.find('\n'), rest.size());
    std::string_view line = rest.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.emplace_back(line);
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  // An empty id never matches, even when the log names an empty id too.
  return !productId.empty() && LoggedProductId(lines) == productId;
}

bool EntryIsOurs(const TDestinationPath& path, const TDestinationMachine& machine, const std::string& productId) {
  const std::optional<std::string> command = machine.UninstallString(productId);
  if (!command) return false;
  // The logged folder must parse and be the same folder, compared without regard to ASCII case.
  const TParsedDestination logged = ParseDestination(LoggedFolder(*command));
  return logged.problem.empty() && SameFolder(path, logged.path);
}

}  // namespace

TDestinationCheck CheckDestination(const std::string& typed, const TDestinationMachine& machine,
                                   const TDestinationNeeds& needs) {
  TDestinationCheck check;
  const TParsedDestination parsed = ParseDestination(typed);
  if (parsed.empty) {
    check.refusal = "No destination folder is given: choose the folder to install into.";
    return check;
  }
  if (!parsed.problem.empty()) {
    const std::string tidy = TidyDestinationText(typed);
    std::string reason = parsed.problem;
    const std::string current = machine.CurrentDirectory();
    // Only a plain relative name such as "Apps" gets the hint: with the current folder D:\Work the
    // reason adds "here it would mean D:\Work\Apps".
    if (parsed.relative && !current.empty()) {
      const TParsedDestination there = ParseDestination(Joined(current, tidy));
      if (there.problem.empty()) reason = Cat({reason, ", and here it would mean ", there.path.Full()});
    }
    check.folder = tidy;
    check.refusal = Refusal(tidy, reason);
    return check;
  }

  const TDestinationPath& path = parsed.path;
  check.folder = path.Full();
  std::string reason = SystemFolderReason(path, machine, needs);
  // The uninstaller reads an install log only from a drive: an installation on a share would stay.
  if (reason.empty() && path.IsShare())
    reason = Cat({"it lies on the network share ", path.Root(),
                  ", from which the product could not be uninstalled; choose a folder on a drive (a share "
                  "mapped to a drive letter will do)"});
  // Length is checked only once the folder is otherwise acceptable.
  if (reason.empty()) reason = LengthReason(path, needs);
  if (!reason.empty()) {
    check.refusal = Refusal(Shown(path, typed), reason);
    return check;
  }
  // An empty productId makes programName the identity for both the log and the uninstall entry.
  const std::string& ourId = needs.productId.empty() ? needs.programName : needs.productId;
  // Missing and empty folders are never foreign; a non-empty one is foreign only when neither its
  // log nor the uninstall entry claims it, and the entry is read only when the log does not.
  check.foreign = machine.Contents(check.folder) == TFolderContents::NotEmpty &&
                  !LogIsOurs(check.folder, machine, ourId) && !EntryIsOurs(path, machine, ourId);
  return check;
}

std::string ForeignFolderQuestion(const std::string& folder) {
  return Cat({"The folder ", folder, " is not empty. Install into it anyway?"});
}

std::string LoggedFolder(const std::string& uninstallString) {
  std::string log;
  const size_t closing = uninstallString.find_last_of('"');
  // A lone quote, at position 0 or with no earlier quote, falls back to the last word.
  const size_t opening = closing == std::string::npos || closing == 0 ? std::string::npos
                                                                      : uninstallString.find_last_of('"', closing - 1);
  if (opening != std::string::npos) {
    log = uninstallString.substr(opening + 1, closing - opening - 1);
  } else {
    const size_t blank = uninstallString.find_last_of(' ');
    log = blank == std::string::npos ? uninstallString : uninstallString.substr(blank + 1);
  }
  const size_t slash = log.find_last_of('\\');
  // A log without a backslash gives an empty folder, which ParseDestination refuses, so
  // EntryIsOurs answers false.
  return slash == std::string::npos ? std::string() : log.substr(0, slash);
}

}  // namespace wendrix
