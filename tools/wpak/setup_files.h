// The configuration's [Files] entries resolved against the product's files: the setup then
// carries one entry per archive file, its Source the file's stored name, no wildcard, its
// DestDir the folder the file goes into.
#pragma once
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/setup_control.h"

namespace wpak {

// A [Files] entry that cannot be resolved; the message names the entry by its Source.
class FilesError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether a stored name's last name matches a Source's last name: "*" any run of characters,
// "?" one character, letters without regard to case.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// Each entry's Source is matched (without regard to case; "\" or "/" between names) against
// `storedNames`, the archive's names: its folder part names a folder exactly, its last name is a
// pattern. With recursesubdirs the pattern also matches in every folder below, and the file's
// folder below the pattern's is appended to DestDir. The entries' flags and tasks are kept,
// recursesubdirs dropped. Raises FilesError for a Source that matches no file, a file that two
// entries match, and an entry that would move the program (ExeName), the uninstaller, the README
// or the what's-new file away from {app}, where the setup's other steps expect them.
std::vector<wendrix::TFileEntry> ResolveFileEntries(const wendrix::TSetupControl& setup,
                                                    const std::vector<std::string>& storedNames);

// Every [Run] and [UninstallRun] program (or shellexec document) named below {app} must be a
// file the setup installs there: `setup`'s [Files] already resolved (see above) and
// `storedNames` the archive's names. Raises FilesError naming the entry's Filename.
void CheckRunPrograms(const wendrix::TSetupControl& setup, const std::vector<std::string>& storedNames);

}  // namespace wpak
