// wpak setup's resolution of [Files]: each entry's Source matched against the archive's stored
// names, one resolved entry per file, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/setup_config.h"
#include "setup_files.h"

namespace wpak {
namespace {

// The archive's stored names that the tests resolve against: backslash separators, mixed case,
// spaces, non-ASCII letters, an emoji and a folder named {x}.
const std::vector<std::string> kStored = {
    "zorbit.exe",          "Uninstall Zorbit.exe", "readme.txt",          "defaults\\settings.json",
    "defaults\\theme.json", "defaults\\x.txt",     "docs\\manual.pdf",    "docs\\en\\guide.pdf",
    "docs\\en\\deep\\faq.pdf", "docs\\de\\guide.pdf", "Données\\naïve.txt", "文档\\说明 😀.txt",
    "bin\\{x}\\tool.dll",
};

// Each resolved entry as "Source > DestDir".
std::vector<std::string> Resolve(const std::string& files) {
  // The [Setup] section names ExeName and ReadmeFile, which the refusal cases require to stay in
  // {app}.
  const wendrix::TSetupControl setup = wendrix::ReadSetupConfig(
      "[Setup]\nProgramName=Zorbit\nExeName=zorbit.exe\nReadmeFile=readme.txt\n[Files]\n" + files);
  std::vector<std::string> out;
  for (const wendrix::TFileEntry& f : ResolveFileEntries(setup, kStored)) {
    // Resolution yields one entry per matched file, with any subfolder folded into DestDir, so no
    // result keeps the recursion flag.
    EXPECT_FALSE(f.RecurseSubdirs);
    out.push_back(f.Source + " > " + f.DestDir);
  }
  return out;
}

using TList = std::vector<std::string>;

TEST(SetupFilesTest, SourcesMatchStoredNames) {
  const struct {
    const char* entries;
    TList resolved;
  } cases[] = {
      {"Source: defaults\\settings.json; DestDir: {userappdata}\\Zorbit",
       {"defaults\\settings.json > {userappdata}\\Zorbit"}},
      {"Source: DEFAULTS/Settings.JSON; DestDir: {userappdata}\\Zorbit",  // any case, "/" too
       {"defaults\\settings.json > {userappdata}\\Zorbit"}},
      {"Source: defaults\\*.json; DestDir: {app}\\cfg",
       {"defaults\\settings.json > {app}\\cfg", "defaults\\theme.json > {app}\\cfg"}},
      {"Source: defaults\\?????.json; DestDir: {app}", {"defaults\\theme.json > {app}"}},
      {"Source: defaults\\*; DestDir: {app}\\d",
       {"defaults\\settings.json > {app}\\d", "defaults\\theme.json > {app}\\d", "defaults\\x.txt > {app}\\d"}},
      // Without recursesubdirs only the pattern's own folder.
      {"Source: docs\\*.pdf; DestDir: {userdocs}\\Zorbit", {"docs\\manual.pdf > {userdocs}\\Zorbit"}},
      // With it, every folder below, the file's folder kept below DestDir.
      {"Source: docs\\*.pdf; DestDir: {userdocs}\\Zorbit; Flags: recursesubdirs",
       {"docs\\manual.pdf > {userdocs}\\Zorbit", "docs\\en\\guide.pdf > {userdocs}\\Zorbit\\en",
        "docs\\en\\deep\\faq.pdf > {userdocs}\\Zorbit\\en\\deep", "docs\\de\\guide.pdf > {userdocs}\\Zorbit\\de"}},
      {"Source: guide.pdf; DestDir: {app}\\g; Flags: recursesubdirs",
       {"docs\\en\\guide.pdf > {app}\\g\\docs\\en", "docs\\de\\guide.pdf > {app}\\g\\docs\\de"}},
      {"Source: 文档\\说明 ?.txt; DestDir: {app}\\w", {"文档\\说明 😀.txt > {app}\\w"}},
      {"Source: tool.dll; DestDir: {app}\\lib; Flags: recursesubdirs", {"bin\\{x}\\tool.dll > {app}\\lib\\bin\\{{x}"}},
      // Two entries, each its own files, in entry order.
      {"Source: readme.txt; DestDir: {app}\nSource: defaults\\x.txt; DestDir: {localappdata}\\Z",
       {"readme.txt > {app}", "defaults\\x.txt > {localappdata}\\Z"}},
  };
  // Entries resolve in entry order and, within an entry, in the order of kStored.
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.entries), c.resolved) << c.entries;
  // Non-ASCII letters match only as written: case is folded for ASCII letters alone.
  EXPECT_THROW(Resolve("Source: données\\NAÏVE.txt; DestDir: {app}\\n"), FilesError);
  EXPECT_EQ(Resolve("Source: Données\\naïve.txt; DestDir: {app}\\n"), (TList{"Données\\naïve.txt > {app}\\n"}));
  // Wildcards in a folder's name never reach the resolution: the reader refuses them.
  EXPECT_THROW(wendrix::ReadSetupConfig("[Files]\nSource: d*\\*.pdf; DestDir: {app}"), wendrix::ESetupConfigError);
}

// Only the start of each message is compared. A recursive entry that finds nothing adds "(in its
// folder or below)". A file matched by two entries is refused and both Sources are named. ExeName,
// the uninstaller and ReadmeFile may not be sent anywhere but {app} itself. The uninstaller's
// Source is quoted because its name holds a blank.
TEST(SetupFilesTest, RefusedEntries) {
  const struct {
    const char* entries;
    const char* message;
  } cases[] = {
      {"Source: nothing.txt; DestDir: {app}", "[Files] Source nothing.txt matches none of the product's files"},
      {"Source: docs\\*.txt; DestDir: {app}; Flags: recursesubdirs",
       "[Files] Source docs\\*.txt matches none of the product's files (in its folder or below)"},
      {"Source: guide.pdf; DestDir: {app}", "[Files] Source guide.pdf matches none"},  // not below without the flag
      {"Source: defaults\\*.json; DestDir: {app}\nSource: defaults\\s*; DestDir: {userappdata}",
       "the file defaults\\settings.json is matched by two [Files] entries: Source defaults\\*.json and Source defaults\\s*"},
      {"Source: *.exe; DestDir: {app}\\bin", "[Files] moves ExeName zorbit.exe away from {app} (to {app}\\bin\\zorbit.exe)"},
      {"Source: zorbit.exe; DestDir: {userappdata}", "[Files] moves ExeName zorbit.exe away from {app}"},
      {"Source: \"Uninstall*\"; DestDir: {localappdata}", "[Files] moves the uninstaller Uninstall Zorbit.exe away from {app}"},
      {"Source: readme.txt; DestDir: {userdocs}", "[Files] moves ReadmeFile readme.txt away from {app}"},
  };
  for (const auto& c : cases) {
    try {
      Resolve(c.entries);
      ADD_FAILURE() << "accepted: " << c.entries;
    } catch (const FilesError& e) {
      // rfind with start position 0 looks only at position 0, so the result is 0 exactly when the
      // message starts with the expected text.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
  // The program may be named in {app} itself, in any letter case.
  EXPECT_EQ(Resolve("Source: *.exe; DestDir: {APP}"), (TList{"zorbit.exe > {APP}", "Uninstall Zorbit.exe > {APP}"}));
}

TEST(SetupFilesTest, PatternsAsATable) {
  const struct {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"a.txt", "*", true},        {"a.txt", "*.*", true},     {"a", "*.*", false},
      {"a.txt", "*.TXT", true},    {"a.txt", "?.txt", true},   {"ab.txt", "?.txt", false},
      {"a.txt", "a.txt*", true},   {"a.txt", "*a*t*x*t*", true}, {"a.txt", "a.tx", false},
      {"😀.txt", "?.txt", true},   {"é", "?", true},           {"é", "??", false},
      {"", "*", true},             {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*c", false},
  };
  for (const auto& c : cases) EXPECT_EQ(MatchesPattern(c.name, c.pattern), c.matches) << c.name << " ~ " << c.pattern;
}

// A [Run] or [UninstallRun] program below {app} is one of the product's files, where [Files]
// puts it.
TEST(SetupFilesTest, RunProgramsAreProductFiles) {
  // [Files] is resolved into the setup before the check, because CheckRunPrograms compares each
  // [Run] and [UninstallRun] path with where the files are placed.
  auto check = [](const std::string& sections) {
    wendrix::TSetupControl setup = wendrix::ReadSetupConfig(
        "[Setup]\nProgramName=Zorbit\nExeName=zorbit.exe\nReadmeFile=readme.txt\n" + sections);
    setup.Sections.Files = ResolveFileEntries(setup, kStored);
    CheckRunPrograms(setup, kStored);
  };
  // With no [Files] entries, a stored file is found under {app} at its stored path, compared in
  // any letter case. Programs outside {app}, such as {sys}\msiexec.exe or a web address, are not
  // checked.
  EXPECT_NO_THROW(check("[Run]\nFilename: {app}\\zorbit.exe\nFilename: {sys}\\msiexec.exe\n"
                        "Filename: {APP}\\DOCS\\manual.pdf; Flags: shellexec\nFilename: https://x.example; Flags: shellexec\n"
                        "[UninstallRun]\nFilename: \"{app}\\Uninstall Zorbit.exe\"\n"));
  // The guide is found where [Files] puts it, {app}\help, not at its stored path.
  EXPECT_NO_THROW(check("[Files]\nSource: docs\\en\\guide.pdf; DestDir: {app}\\help\n"
                        "[Run]\nFilename: {app}\\help\\guide.pdf; Flags: shellexec\n"));
  // The folder {x} is written with its brace doubled, as the resolution writes it in DestDir.
  EXPECT_NO_THROW(check("[Run]\nFilename: {app}\\bin\\{{x}\\tool.dll\n"));
  const struct {
    const char* sections;
    const char* message;
  } refused[] = {
      {"[Run]\nFilename: {app}\\redist\\vc_redist.x64.exe\n",
       "[Run] runs {app}\\redist\\vc_redist.x64.exe, which is none of the product's files"},
      {"[Files]\nSource: docs\\en\\guide.pdf; DestDir: {app}\\help\n[Run]\nFilename: {app}\\docs\\en\\guide.pdf; Flags: shellexec\n",
       "[Run] runs {app}\\docs\\en\\guide.pdf, which is none of the product's files"},
      {"[Files]\nSource: docs\\de\\guide.pdf; DestDir: {userappdata}\\Zorbit\n[Run]\nFilename: {app}\\docs\\de\\guide.pdf; Flags: shellexec\n",
       "[Run] runs {app}\\docs\\de\\guide.pdf, which is none of the product's files"},
      {"[UninstallRun]\nFilename: {app}\\docs\\cleanup.exe\n", "[UninstallRun] runs {app}\\docs\\cleanup.exe, which is none"},
  };
  // Refused: a path below {app} that no stored file has, and a stored path whose file [Files] has
  // moved elsewhere, whether within {app} or out of it.
  for (const auto& r : refused) {
    try {
      check(r.sections);
      ADD_FAILURE() << "accepted: " << r.sections;
    } catch (const FilesError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(r.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace wpak
