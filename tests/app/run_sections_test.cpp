// [Run] and [UninstallRun]: what the reader takes, every refusal with its line, the round trip
// through the text the setup carries, the README's example, and the exit codes' meaning.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "app/core/run_programs.h"
#include "app/core/setup_config.h"

namespace wendrix {
namespace {

// Lines end in CRLF and mix quoted and bare values and upper- and lower-case flags. Run[1] doubles
// its inner quotes, and two entries use Tasks: runtime, which [Tasks] defines. The other tests
// index into these entries by position.
constexpr const char kProduct[] =
    "[Setup]\r\n"
    "ProgramName=Zorbit\r\n"
    "[Tasks]\r\n"
    "Name: runtime; Description: \"Install the runtime\"\r\n"
    "[Run]\r\n"
    "Filename: \"{app}\\redist\\vc_redist.x64.exe\"; Parameters: \"/install /quiet /norestart\"; "
    "StatusMsg: \"Installing the Visual C++ runtime...\"; Flags: waituntilterminated; "
    "OnlyIfFileMissing: \"{sys}\\vcruntime140.dll\"; OnlyIfMissing: \"HKLM\\Software\\Zorbit Works\\Runtime|Installed\"; "
    "Tasks: runtime\r\n"
    "Filename: {sys}\\msiexec.exe; Parameters: \"/i \"\"{app}\\x.msi\"\" /qn\"; WorkingDir: {app}; "
    "Flags: RunHidden IgnoreExitCode skipifsilent; OnlyIfMissing: HKA\\Software\\Zorbit\r\n"
    "Filename: \"{app}\\zorbit.exe\"; Description: \"&Launch Zorbit\"; Flags: postinstall nowait runasoriginaluser unchecked\r\n"
    "Filename: \"https://zorbit.example/welcome\"; Description: \"Read the welcome page\"; Flags: postinstall shellexec "
    "skipifnotsilent\r\n"
    "[UninstallRun]\r\n"
    "Filename: \"{app}\\zorbit.exe\"; Parameters: \"--remove-caches\"; Flags: runhidden waituntilterminated\r\n"
    "Filename: {sys}\\sc.exe; Parameters: \"delete ZorbitService\"; WorkingDir: {sys}; Flags: nowait; Tasks: runtime\r\n";

TEST(RunSectionsTest, ReadsEveryParameterAndFlag) {
  const TSetupControl s = ReadSetupConfig(kProduct);
  const auto& run = s.Sections.Run;
  ASSERT_EQ(run.size(), 4u);
  EXPECT_EQ(run[0].Filename, "{app}\\redist\\vc_redist.x64.exe");
  EXPECT_EQ(run[0].Parameters, "/install /quiet /norestart");
  EXPECT_EQ(run[0].StatusMsg, "Installing the Visual C++ runtime...");
  EXPECT_EQ(run[0].OnlyIfFileMissing, "{sys}\\vcruntime140.dll");
  EXPECT_EQ(run[0].OnlyIfMissing, "HKLM\\Software\\Zorbit Works\\Runtime|Installed");
  EXPECT_EQ(run[0].Tasks, (TTaskCondition{"runtime"}));
  // waituntilterminated sets none of these fields; waiting is the default, shown by NoWait staying
  // false.
  EXPECT_FALSE(run[0].NoWait || run[0].RunHidden || run[0].PostInstall || run[0].IgnoreExitCode);
  // Doubled quotes inside a quoted value read back as single quotes, and the outer quotes are
  // dropped.
  EXPECT_EQ(run[1].Parameters, "/i \"{app}\\x.msi\" /qn");
  EXPECT_EQ(run[1].WorkingDir, "{app}");
  // Flag names match regardless of case: "RunHidden IgnoreExitCode" is read like the lower-case
  // spellings.
  EXPECT_TRUE(run[1].RunHidden && run[1].IgnoreExitCode && run[1].SkipIfSilent);
  EXPECT_TRUE(run[2].PostInstall && run[2].NoWait && run[2].RunAsOriginalUser && run[2].Unchecked);
  EXPECT_EQ(run[2].Description, "&Launch Zorbit");
  EXPECT_TRUE(run[3].ShellExec && run[3].SkipIfNotSilent);
  EXPECT_EQ(run[3].Filename, "https://zorbit.example/welcome");
  const auto& uninstall = s.Sections.UninstallRun;
  ASSERT_EQ(uninstall.size(), 2u);
  EXPECT_EQ(uninstall[0].Parameters, "--remove-caches");
  EXPECT_TRUE(uninstall[0].RunHidden && !uninstall[0].NoWait);
  EXPECT_TRUE(uninstall[1].NoWait);
  EXPECT_EQ(uninstall[1].WorkingDir, "{sys}");
  EXPECT_EQ(uninstall[1].Tasks, (TTaskCondition{"runtime"}));
  EXPECT_FALSE(s.Sections.Empty());
}

// Writing the read model and reading it back must give text that writes out identically, so the
// written form is a fixed point of the round trip.
TEST(RunSectionsTest, WrittenTextReadsBackToTheSameModel) {
  const std::string text = WriteSetupConfig(ReadSetupConfig(kProduct));
  const TSetupControl back = ReadSetupConfig(text);
  EXPECT_EQ(WriteSetupConfig(back), text);
  EXPECT_EQ(back.Sections.Run[1].Parameters, "/i \"{app}\\x.msi\" /qn");
  EXPECT_EQ(back.Sections.Run[0].OnlyIfMissing, "HKLM\\Software\\Zorbit Works\\Runtime|Installed");
  EXPECT_TRUE(back.Sections.Run[2].Unchecked && back.Sections.Run[2].RunAsOriginalUser);
  EXPECT_EQ(back.Sections.UninstallRun.size(), 2u);
  // The written form drops quotes the value does not need and leaves out waituntilterminated, the
  // default. It writes CRLF line ends and puts [UninstallRun] on its own line after the [Run]
  // entries.
  EXPECT_NE(text.find("\r\n[UninstallRun]\r\nFilename: {app}\\zorbit.exe; Parameters: --remove-caches; Flags: runhidden\r\n"),
            std::string::npos)
      << text;
}

// rfind(message, 0) == 0 holds only when what() begins with message, so each case gives just the
// leading part of the refusal.
void ExpectRefused(const std::string& text, const std::string& message) {
  try {
    ReadSetupConfig(text);
    ADD_FAILURE() << "accepted: " << text;
  } catch (const ESetupConfigError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(message, 0), 0u) << text << "\n  said: " << e.what();
  }
}

struct TRefusal {
  const char* entry;
  const char* message;  // after "line 4: "
};

void ExpectRefusals(const char* section, std::initializer_list<TRefusal> cases, const char* scope = "machine") {
  for (const TRefusal& r : cases)
    ExpectRefused(std::string("[Setup]\nScope=") + scope + "\n" + section + "\n" + r.entry,
                  std::string("line 4: ") + r.message);
}

// Among the refusals: a Filename must start with a known constant and name a program rather than
// the bare folder. Contradictory or pointless flag pairs are refused. A postinstall entry needs a
// Description, and Description or unchecked without postinstall are refused. OnlyIfMissing must be
// a well-formed key under a root other than HKCR, without constants.
TEST(RunSectionsTest, RunRefusals) {
  ExpectRefusals(
      "[Run]",
      {
          {"Parameters: x", "[Run] Filename is required"},
          {"Filename: setup.exe", "[Run] Filename \"setup.exe\" must begin with a constant such as {app} or {sys}"},
          {"Filename: C:\\x\\setup.exe", "[Run] Filename \"C:\\x\\setup.exe\" must begin with a constant"},
          {"Filename: https://x.example", "[Run] Filename \"https://x.example\" must begin with a constant"},
          {"Filename: {app}", "[Run] Filename \"{app}\" names a folder, not a program"},
          {"Filename: {app}\\..\\x.exe", "[Run] Filename \"{app}\\..\\x.exe\": a '..' folder name"},
          {"Filename: {ap}\\x.exe", "[Run] Filename \"{ap}\\x.exe\": unknown constant {ap}"},
          {"Filename: {app}\\x.exe; Parameters: {bad}", "[Run] Parameters \"{bad}\": unknown constant {bad}"},
          {"Filename: {app}\\x.exe; WorkingDir: x", "[Run] WorkingDir \"x\" must begin with a constant"},
          {"Filename: {app}\\x.exe; Flags: runminimized", "[Run] unknown flag 'runminimized'"},
          {"Filename: {app}\\x.exe; Check: IsWin64", "[Run] unknown parameter 'Check'"},
          {"Filename: {app}\\x.exe; Flags: nowait waituntilterminated", "[Run] the flags nowait and waituntilterminated"},
          {"Filename: {app}\\x.exe; Flags: nowait ignoreexitcode", "[Run] nowait does not wait for the program"},
          {"Filename: {app}\\x.exe; StatusMsg: x; Flags: nowait", "[Run] StatusMsg shows while the setup waits"},
          {"Filename: {app}\\x.exe; Flags: skipifsilent skipifnotsilent", "[Run] with both skipifsilent and skipifnotsilent"},
          {"Filename: {app}\\x.exe; Flags: postinstall", "[Run] a postinstall entry needs a Description"},
          {"Filename: {app}\\x.exe; Description: Run it", "[Run] Description is the finish page's check box text"},
          {"Filename: {app}\\x.exe; Flags: unchecked", "[Run] unchecked is the finish page's check box state"},
          {"Filename: {app}\\x.exe; Description: a; StatusMsg: b; Flags: postinstall", "[Run] StatusMsg shows during"},
          {"Filename: {app}\\x.txt; Flags: shellexec runasoriginaluser", "[Run] shellexec and runasoriginaluser together"},
          {"Filename: {app}\\x.exe; OnlyIfMissing: Software\\Z", "[Run] OnlyIfMissing \"Software\\Z\": a registry key"},
          {"Filename: {app}\\x.exe; OnlyIfMissing: HKCR\\Z", "[Run] OnlyIfMissing \"HKCR\\Z\": a registry key"},
          {"Filename: {app}\\x.exe; OnlyIfMissing: HKLM\\", "[Run] OnlyIfMissing \"HKLM\\\": a registry key"},
          {"Filename: {app}\\x.exe; OnlyIfMissing: HKLM\\A\\\\B", "[Run] OnlyIfMissing \"HKLM\\A\\\\B\": a registry key"},
          {"Filename: {app}\\x.exe; OnlyIfMissing: HKLM\\Software\\{app}", "[Run] OnlyIfMissing \"HKLM\\Software\\{app}\""},
          {"Filename: {app}\\x.exe; OnlyIfFileMissing: vcruntime140.dll", "[Run] OnlyIfFileMissing \"vcruntime140.dll\" must begin"},
          {"Filename: {app}\\x.exe; Tasks: nosuch", "[Run] Tasks names 'nosuch', which [Tasks] does not define"},
      });
  ExpectRefused("[Run]\n" + std::string(5, ' ') +
                    "\nFilename: {app}\\a.exe; Description: a; Flags: postinstall\n"
                    "Filename: {app}\\a.exe; Description: b; Flags: postinstall\n"
                    "Filename: {app}\\a.exe; Description: c; Flags: postinstall\n"
                    "Filename: {app}\\a.exe; Description: d; Flags: postinstall\n"
                    "Filename: {app}\\a.exe; Description: e; Flags: postinstall\n",
                "line 7: [Run] more than 4 postinstall entries");
}

// [UninstallRun] takes a narrower set: its Filename must start with {app} or {sys}, and
// postinstall, shellexec, StatusMsg and OnlyIfFileMissing are unknown there. nowait with
// ignoreexitcode is refused as in [Run].
TEST(RunSectionsTest, UninstallRunRefusals) {
  ExpectRefusals(
      "[UninstallRun]",
      {
          {"Filename: {pf}\\Other\\x.exe", "[UninstallRun] Filename \"{pf}\\Other\\x.exe\" must begin with {app} or {sys}"},
          {"Filename: {win}\\x.exe", "[UninstallRun] Filename \"{win}\\x.exe\" must begin with {app} or {sys}"},
          {"Filename: x.exe", "[UninstallRun] Filename \"x.exe\" must begin with {app} or {sys}"},
          {"Filename: {app}\\x.exe; Flags: postinstall", "[UninstallRun] unknown flag 'postinstall'"},
          {"Filename: {app}\\x.exe; Flags: shellexec", "[UninstallRun] unknown flag 'shellexec'"},
          {"Filename: {app}\\x.exe; StatusMsg: x", "[UninstallRun] unknown parameter 'StatusMsg'"},
          {"Filename: {app}\\x.exe; OnlyIfFileMissing: {app}\\y", "[UninstallRun] unknown parameter 'OnlyIfFileMissing'"},
          {"Filename: {app}\\x.exe; Flags: nowait ignoreexitcode", "[UninstallRun] nowait does not wait"},
      });
}

// A per-user installation may run a program of the system folder: it only reads it.
TEST(RunSectionsTest, PerUserInstallationRunsSystemPrograms) {
  // With Scope=user, {sys} as Filename and OnlyIfFileMissing and {win} as WorkingDir are all taken
  // in both sections.
  const TSetupControl s = ReadSetupConfig(
      "[Setup]\nScope=user\n[Run]\nFilename: {sys}\\msiexec.exe; WorkingDir: {win}; OnlyIfFileMissing: {sys}\\x.dll\n"
      "[UninstallRun]\nFilename: {sys}\\sc.exe\n");
  EXPECT_EQ(s.Sections.Run.size(), 1u);
  EXPECT_EQ(s.Sections.UninstallRun.size(), 1u);
}

// The README's example reads, with what the text says of it.
TEST(RunSectionsTest, TheReadmeExampleReads) {
  std::ifstream in(WENDRIX_README, std::ios::binary);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t start = readme.find("```ini\n[Setup]\nProgramName=Zorbit Viewer\n");
  ASSERT_NE(start, std::string::npos);
  // The search starts at start + 6, past the opening backticks, so only the closing fence "```\n"
  // can match.
  const size_t end = readme.find("```\n", start + 6);
  ASSERT_NE(end, std::string::npos);
  // start + 7 skips the 7 characters of "```ini\n", so the text begins at "[Setup]" and ends just
  // before the closing fence.
  const TSetupControl s = ReadSetupConfig(readme.substr(start + 7, end - start - 7));
  ASSERT_EQ(s.Sections.Run.size(), 2u);
  EXPECT_EQ(s.Sections.Run[0].OnlyIfFileMissing, "{sys}\\vcruntime140.dll");
  EXPECT_TRUE(s.Sections.Run[1].PostInstall && s.Sections.Run[1].RunAsOriginalUser);
  ASSERT_EQ(s.Sections.UninstallRun.size(), 1u);
  EXPECT_TRUE(s.Sections.UninstallRun[0].RunHidden);
}

// Without ignore, only 0 succeeds; 3010 and 1641 mean a restart is needed, and every other code
// fails, 3011 and large values alike. With ignore every code succeeds, so even 3010 reports no
// restart.
TEST(RunProgramsTest, ExitCodeDecisionTable) {
  const struct {
    uint32_t code;
    bool ignore;
    TRunVerdict verdict;
  } cases[] = {
      {0, false, TRunVerdict::Succeeded},        {3010, false, TRunVerdict::RestartNeeded},
      {1641, false, TRunVerdict::RestartNeeded}, {1, false, TRunVerdict::Failed},
      {5, false, TRunVerdict::Failed},           {3011, false, TRunVerdict::Failed},
      {0xC0000005u, false, TRunVerdict::Failed}, {0xFFFFFFFFu, false, TRunVerdict::Failed},
      {5, true, TRunVerdict::Succeeded},         {3010, true, TRunVerdict::Succeeded},
      {0, true, TRunVerdict::Succeeded},
  };
  for (const auto& c : cases) EXPECT_EQ(JudgeExitCode(c.code, c.ignore), c.verdict) << c.code << " " << c.ignore;
}

// The root is matched regardless of case and returned upper-case, and HKA is accepted. Text after
// '|' is the value name: no '|' probes the key alone, and a trailing '|' gives the empty value
// name.
TEST(RunProgramsTest, RegistryProbes) {
  const auto probe = ParseRegistryProbe("hklm\\Software\\Microsoft\\VC\\Runtimes\\x64|Installed");
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->root, "HKLM");
  EXPECT_EQ(probe->key, "Software\\Microsoft\\VC\\Runtimes\\x64");
  EXPECT_EQ(probe->value, std::optional<std::string>("Installed"));
  const auto key = ParseRegistryProbe("HKA\\Software\\Z");
  ASSERT_TRUE(key);
  EXPECT_FALSE(key->value);
  const auto defaultValue = ParseRegistryProbe("HKCU\\Software\\Z|");
  ASSERT_TRUE(defaultValue);
  EXPECT_EQ(defaultValue->value, std::optional<std::string>(""));
  // Refused: no key after the root, an HKU root, an empty key part from a doubled or trailing
  // backslash, and an empty key before '|'.
  for (const char* bad : {"", "HKLM", "HKLM\\", "HKU\\Software", "HKLM\\\\Software", "HKLM\\Software\\", "HKLM\\|x"})
    EXPECT_FALSE(ParseRegistryProbe(bad)) << bad;
}

}  // namespace
}  // namespace wendrix
