/*
 * Resolves a setup's [Files] entries against the archive's stored names, which separate folders
 * with backslashes. Folders are compared without regard to ASCII case, and each Source's last name
 * is matched as a wildcard pattern. CheckRunPrograms looks up each stored name among the [Files]
 * entries by exact Source to see where it lands. Both functions raise FilesError at the first
 * problem, so the order of the entries decides which problem is reported.
 */
#include "setup_files.h"

#include <map>

#include "app/core/config/section_entry.h"

namespace wpak {
namespace {

// Folds ASCII letters only; the bytes of other UTF-8 characters compare as they are.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The length of the UTF-8 character that starts at text[at] (1 for a stray byte).
size_t CharacterLength(std::string_view text, size_t at) {
  size_t length = 1;
  while (at + length < text.size() && (static_cast<unsigned char>(text[at + length]) & 0xC0) == 0x80) ++length;
  return length;
}

// Everything before the last backslash; a name with none sits at the top and gives the empty
// string.
std::string Folder(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string LastName(std::string_view path) {
  const size_t slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool SameFolder(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Lower(a[i]) != Lower(b[i])) return false;
  return true;
}

// Where the entry puts the stored name: DestDir, the folders below the pattern's, the name.
std::string Destination(const wendrix::TFileEntry& entry) { return entry.DestDir + "\\" + LastName(entry.Source); }

// Doubles each opening brace, so that a name containing braces is not read as a {constant} in a
// destination path.
std::string EscapedBraces(std::string_view text) {
  std::string out;
  for (char c : text) out += c == '{' ? std::string("{{") : std::string(1, c);
  return out;
}

}  // namespace

bool MatchesPattern(std::string_view name, std::string_view pattern) {
  // The usual walk with one star remembered: linear in practice, never exponential.
  size_t n = 0, p = 0;
  // On a mismatch after a star, the star takes one more character of the name and matching
  // restarts just after it. For example, 'abcd' against '*cd' lets the star cover '', then 'a',
  // then 'ab', which fits.
  size_t starPattern = std::string_view::npos, starName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starPattern = ++p;
      starName = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      // A '?' consumes a whole UTF-8 character, not a single byte.
      n += CharacterLength(name, n);
    } else if (p < pattern.size() && Lower(pattern[p]) == Lower(name[n])) {
      ++p;
      ++n;
    } else if (starPattern != std::string_view::npos) {
      p = starPattern;
      starName += CharacterLength(name, starName);
      n = starName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // Trailing stars match the empty rest; anything else left in the pattern is a mismatch, as with
  // 'ab' against 'ab?'.
  return p == pattern.size();
}

std::vector<wendrix::TFileEntry> ResolveFileEntries(const wendrix::TSetupControl& setup,
                                                    const std::vector<std::string>& storedNames) {
  std::vector<wendrix::TFileEntry> resolved;
  std::map<size_t, size_t> entryOfFile;  // stored name's index -> the entry that took it
  const std::vector<wendrix::TFileEntry>& entries = setup.Sections.Files;
  for (size_t e = 0; e < entries.size(); ++e) {
    const wendrix::TFileEntry& entry = entries[e];
    std::string source = entry.Source;
    for (char& c : source)
      if (c == '/') c = '\\';
    const std::string folder = Folder(source), pattern = LastName(source);
    bool matched = false;
    for (size_t i = 0; i < storedNames.size(); ++i) {
      const std::string& name = storedNames[i];
      const std::string fileFolder = Folder(name);
      std::string below;  // the file's folder below the pattern's
      if (!SameFolder(fileFolder, folder)) {
        // With RecurseSubdirs, a file counts when the entry's folder is a whole-folder prefix of
        // its own, so 'bin' takes 'bin\x' but not 'binx'. An entry at the top takes files in any
        // folder.
        const bool inside = entry.RecurseSubdirs && (folder.empty() ? !fileFolder.empty()
                                                                    : fileFolder.size() > folder.size() &&
                                                                          fileFolder[folder.size()] == '\\' &&
                                                                          SameFolder(fileFolder.substr(0, folder.size()), folder));
        if (!inside) continue;
        below = folder.empty() ? fileFolder : fileFolder.substr(folder.size() + 1);
      }
      if (!MatchesPattern(LastName(name), pattern)) continue;
      matched = true;
      // The first entry to take a stored name keeps it; a second entry matching the same name is
      // an error, not an override.
      if (const auto [at, first] = entryOfFile.emplace(i, e); !first)
        throw FilesError("the file " + name + " is matched by two [Files] entries: Source " +
                         wendrix::EntryValue(entries[at->second].Source) + " and Source " + wendrix::EntryValue(entry.Source));
      wendrix::TFileEntry file = entry;
      file.Source = name;
      file.RecurseSubdirs = false;
      // A brace in a folder's name is written twice, as DestDir writes it.
      if (!below.empty()) file.DestDir.append("\\").append(EscapedBraces(below));
      resolved.push_back(std::move(file));
    }
    if (!matched)
      throw FilesError("[Files] Source " + wendrix::EntryValue(entry.Source) + " matches none of the product's files" +
                       (entry.RecurseSubdirs ? " (in its folder or below)" : ""));
  }
  // The setup's own steps look for these in the destination.
  const struct {
    const char* key;
    const std::string& name;
  } fixed[] = {{"ExeName", setup.ExeName},
               {"the uninstaller", setup.Uninstaller},
               {"ReadmeFile", setup.ReadmeFile},
               {"WhatsNewFile", setup.WhatsNewFile}};
  // A file whose Source equals one of these names must land at {app} plus that name, compared
  // without regard to case.
  for (const wendrix::TFileEntry& file : resolved)
    for (const auto& f : fixed)
      if (!f.name.empty() && SameFolder(file.Source, f.name) && !SameFolder(Destination(file), "{app}\\" + EscapedBraces(f.name)))
        throw FilesError("[Files] moves " + std::string(f.key) + " " + f.name + " away from {app} (to " +
                         Destination(file) + "): the setup expects it in {app}");
  return resolved;
}

void CheckRunPrograms(const wendrix::TSetupControl& setup, const std::vector<std::string>& storedNames) {
  // Where each stored name lands, as a path with constants ("{app}\\bin\\x.exe").
  std::vector<std::string> installed;
  for (const std::string& name : storedNames) {
    // A name that no [Files] entry takes defaults to {app}; when several entries name it, the last
    // one decides.
    std::string placed = "{app}\\" + EscapedBraces(name);
    for (const wendrix::TFileEntry& file : setup.Sections.Files)
      if (SameFolder(file.Source, name)) placed = Destination(file);
    installed.push_back(placed);
  }
  for (const auto* section : {&setup.Sections.Run, &setup.Sections.UninstallRun}) {
    for (const wendrix::TRunEntry& run : *section) {
      if (!SameFolder(std::string_view(run.Filename).substr(0, 6), "{app}\\")) continue;
      bool found = false;
      for (const std::string& path : installed) found = found || SameFolder(path, run.Filename);
      if (!found)
        throw FilesError(std::string(section == &setup.Sections.Run ? "[Run]" : "[UninstallRun]") + " runs " + run.Filename +
                         ", which is none of the product's files");
    }
  }
}

}  // namespace wpak
