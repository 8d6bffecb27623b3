// The configuration's INI text: keys, defaults, spellings, and faults named with their line.
#include <gtest/gtest.h>

#include <string>

#include "app/core/running_programs.h"
#include "app/core/setup_config.h"
#include "wendrix_setup.h"

namespace wendrix {
namespace {

// Each text holds no key, and the result is compared through WriteSetupConfig with a
// default-constructed TSetupControl, which checks every written key at once; a bare [Setup] header
// and a comment add nothing.
TEST(SetupConfigTest, EmptyTextGivesTheBuiltInValues) {
  const TSetupControl stored;
  for (const char* text : {"", "\r\n", "; nothing but a comment\n[Setup]\n"}) {
    const TSetupControl read = ReadSetupConfig(text);
    EXPECT_EQ(WriteSetupConfig(read), WriteSetupConfig(stored)) << text;
  }
  // The built-in ProgramName and RunProgramCaption are empty, so reading an empty text derives no
  // caption from an empty name.
  EXPECT_EQ(stored.ProgramName, "");
  EXPECT_EQ(stored.RunProgramCaption, "");
}

// A vendor who names only the product gets a setup of that product and of nothing else.
TEST(SetupConfigTest, BuiltInValuesFollowTheProductAlone) {
  // Only ProgramName is given; the rows below show which values are derived from it, such as
  // caption, target path, executable, uninstaller, programs folder, uninstall link and run
  // caption, and which stay empty.
  const TSetupControl s = ReadSetupConfig("[Setup]\nProgramName=Zorbit\n");
  // Each row copies the field's value when the table is built, and the key name only labels a
  // failure.
  const struct {
    const char* key;
    std::string value;
    const char* expected;
  } cases[] = {
      {"CaptionName", s.CaptionName, "Zorbit"},
      {"TargetPath", s.TargetPath, "%\\Zorbit"},
      {"ExeName", s.ExeName, "Zorbit.exe"},
      {"HelpFile", s.HelpFile, ""},
      {"Uninstaller", s.Uninstaller, "Uninstall Zorbit.exe"},
      {"ProgramsFolder", s.ProgramsFolder, "Programs\\Zorbit"},
      {"UninstallLinkName", s.UninstallLinkName, "Uninstall Zorbit"},
      {"WhatsNewLinkName", s.WhatsNewLinkName, ""},
      {"WhatsNewFile", s.WhatsNewFile, ""},
      {"KeptFile", s.KeptFile, ""},
      {"ReadmeFile", s.ReadmeFile, ""},
      {"RunProgramCaption", s.RunProgramCaption, "Run Zorbit now"},
      {"ProgramVersion", s.ProgramVersion, ""},
      {"Publisher", s.Publisher, ""},
      {"PublisherURL", s.PublisherURL, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.key;
  EXPECT_TRUE(s.DataFiles.empty());
  EXPECT_FALSE(s.RegisterExt);
  EXPECT_FALSE(s.UninstallerInWindows);
  EXPECT_FALSE(s.ShortcutSendTo);
  // Desktop and Start menu shortcuts are on by default, while Send To, file registration and an
  // uninstaller in the Windows folder are off.
  EXPECT_TRUE(s.ShortcutDesktop);
  EXPECT_TRUE(s.ShortcutStartMenu);
  // The written defaults must hold no trace of this product's own name; both spellings are
  // searched because find is case-sensitive.
  EXPECT_EQ(WriteSetupConfig(s).find("Wendrix"), std::string::npos) << WriteSetupConfig(s);
  EXPECT_EQ(WriteSetupConfig(s).find("wendrix"), std::string::npos) << WriteSetupConfig(s);

  // The version joins the caption; a what's-new file gets a shortcut name; given values stay.
  const TSetupControl v = ReadSetupConfig(
      "ProgramName=Zorbit Pro\nProgramVersion=1.1\nWhatsNewFile=news.txt\nUninstaller=unzorbit.exe\n");
  // The caption joins name and version with a blank, as in 'Zorbit Pro 1.1'; the what's-new link
  // gets a name only because WhatsNewFile is given, and this text works without a [Setup] header.
  EXPECT_EQ(v.CaptionName, "Zorbit Pro 1.1");
  EXPECT_EQ(v.WhatsNewLinkName, "What's New");
  EXPECT_EQ(v.Uninstaller, "unzorbit.exe");
  EXPECT_EQ(v.ProgramsFolder, "Programs\\Zorbit Pro");
  // What is written reads back the same.
  EXPECT_EQ(WriteSetupConfig(ReadSetupConfig(WriteSetupConfig(v))), WriteSetupConfig(v));
}

// Our own configuration file holds every value of our product's setup.
TEST(SetupConfigTest, OurConfigurationGivesOurProduct) {
  // WendrixSetup gives this product's setup, whose values differ from the derived ones, such as
  // the uninstaller unwend.exe and the what's-new link named whatsnew.
  const TSetupControl s = WendrixSetup();
  EXPECT_EQ(s.ProgramName, "Wendrix");
  EXPECT_EQ(s.CaptionName, "Wendrix 2.71");
  EXPECT_EQ(s.TargetPath, "%\\Wendrix");
  EXPECT_EQ(s.ExeName, "Wendrix.exe");
  EXPECT_EQ(s.HelpFile, "Wendrix.hlp");
  EXPECT_EQ(s.Uninstaller, "unwend.exe");
  EXPECT_TRUE(s.UninstallerInWindows);
  EXPECT_FALSE(s.Custom);
  EXPECT_TRUE(s.ShortcutDesktop && s.ShortcutSendTo && s.ShortcutStartMenu && s.RegisterExt);
  EXPECT_EQ(s.ProgramsFolder, "Programs\\Wendrix");
  EXPECT_EQ(s.UninstallLinkName, "Uninstall Wendrix");
  EXPECT_EQ(s.WhatsNewLinkName, "whatsnew");
  EXPECT_EQ(s.WhatsNewFile, "whatsnew.txt");
  // DataFiles keeps the listed order, and KeptFile keeps its upper case as written.
  EXPECT_EQ(s.DataFiles, (std::vector<std::string>{"wendrix.ini", "wendrix.log", "stats.dat", "sites.ini"}));
  EXPECT_EQ(s.KeptFile, "SITES.INI");
  EXPECT_EQ(s.ReadmeFile, "readme.txt");
  EXPECT_EQ(s.RunProgramCaption, "Run Wendrix now");
}

TEST(SetupConfigTest, ReadsEveryKeyAndLeavesTheRest) {
  // The text mixes what the reader must take: a UTF-8 byte order mark, a lower-case section and
  // key, CRLF and LF line ends, blanks around keys and values, ';' and '#' comments, a quoted
  // value and a last line without a line end.
  const TSetupControl s = ReadSetupConfig(
      "\xEF\xBB\xBF; a product of our own\r\n"
      "[setup]\r\n"
      "ProgramName = Acme Viewer\r\n"
      "captionname=Acme Viewer 1.0\r\n"
      "TargetPath=%\\Acme\\Viewer\n"
      "ExeName = bin\\acme.exe\n"
      "Uninstaller=unacme.exe\n"
      "  Custom = yes  \n"
      "ShortcutDesktop=False\n"
      "ShortcutSendTo=0\n"
      "RegisterExt=FALSE\n"
      "ProgramsFolder=Programs\\Acme\\Viewer\n"
      "UninstallLinkName=Remove Acme\n"
      "WhatsNewLinkName=\"  news  \"\n"
      "DataFiles = acme.ini,  logs\\acme.log ,cache.dat\n"
      "KeptFile=PROFILES.INI\n"
      "ReadmeFile=docs\\readme.txt\n"
      "# the last line has no line end\n"
      "RunProgramCaption=Start Acme Viewer");
  EXPECT_EQ(s.ProgramName, "Acme Viewer");
  EXPECT_EQ(s.CaptionName, "Acme Viewer 1.0");
  EXPECT_EQ(s.TargetPath, "%\\Acme\\Viewer");
  EXPECT_EQ(s.ExeName, "bin\\acme.exe");
  EXPECT_EQ(s.Uninstaller, "unacme.exe");
  // Custom=yes with blanks on both sides still reads as true.
  EXPECT_TRUE(s.Custom);
  EXPECT_FALSE(s.ShortcutDesktop);
  EXPECT_FALSE(s.ShortcutSendTo);
  EXPECT_TRUE(s.ShortcutStartMenu);  // not given
  EXPECT_FALSE(s.RegisterExt);
  EXPECT_EQ(s.ProgramsFolder, "Programs\\Acme\\Viewer");
  EXPECT_EQ(s.UninstallLinkName, "Remove Acme");
  // The quotes keep the blanks that unquoted values lose.
  EXPECT_EQ(s.WhatsNewLinkName, "  news  ");
  EXPECT_EQ(s.WhatsNewFile, "");  // not given
  EXPECT_EQ(s.HelpFile, "");      // not given
  // Each DataFiles item is trimmed on its own, so the blanks after a comma and around
  // logs\acme.log vanish.
  EXPECT_EQ(s.DataFiles, (std::vector<std::string>{"acme.ini", "logs\\acme.log", "cache.dat"}));
  EXPECT_EQ(s.KeptFile, "PROFILES.INI");
  EXPECT_EQ(s.ReadmeFile, "docs\\readme.txt");
  EXPECT_EQ(s.RunProgramCaption, "Start Acme Viewer");

  // What is written reads back the same.
  EXPECT_EQ(WriteSetupConfig(ReadSetupConfig(WriteSetupConfig(s))), WriteSetupConfig(s));
  // Because unquoted values are trimmed, this shows the writer keeps the blanks of
  // WhatsNewLinkName through a round trip.
  EXPECT_EQ(ReadSetupConfig(WriteSetupConfig(s)).WhatsNewLinkName, "  news  ");
}

TEST(SetupConfigTest, BooleanSpellings) {
  // Spellings are matched in any letter case, and quotes are removed before the value is judged,
  // so a quoted False is false.
  const struct {
    const char* value;
    bool expected;
  } cases[] = {{"True", true}, {"true", true}, {"YES", true}, {"1", true},
               {"False", false}, {"no", false}, {"0", false}, {"\"False\"", false}};
  for (const auto& c : cases)
    EXPECT_EQ(ReadSetupConfig(std::string("Custom=") + c.value + "\nRegisterExt=" + c.value).Custom, c.expected)
        << c.value;
}

TEST(SetupConfigTest, ScopeIsMachineOrUserInAnyCase) {
  const struct {
    const char* value;
    const char* expected;
  } cases[] = {{"user", "user"}, {"USER", "user"}, {"Machine", "machine"}, {"", ""}};
  // The value is stored in lower case, and an empty value stays empty, both as read and after
  // writing and reading back.
  for (const auto& c : cases) {
    const TSetupControl s = ReadSetupConfig(std::string("ProgramName=Zorbit\nScope=") + c.value);
    EXPECT_EQ(s.Scope, c.expected) << c.value;
    EXPECT_EQ(ReadSetupConfig(WriteSetupConfig(s)).Scope, c.expected) << c.value;
  }
  // The writer emits the key with its lower-case value and a CRLF line end.
  EXPECT_NE(WriteSetupConfig(ReadSetupConfig("Scope=user")).find("Scope=user\r\n"), std::string::npos);
}

// The keys for running copies: defaults (restart them, 10 seconds, no replacement at restart),
// the values kept through writing and reading back.
TEST(SetupConfigTest, RunningCopiesKeys) {
  // The timeout is stored as text and turned into seconds by CloseTimeoutSeconds, so the default
  // reaches the test as 10 only through that parse.
  const TSetupControl built = ReadSetupConfig("ProgramName=Zorbit");
  EXPECT_TRUE(built.RestartApplications);
  EXPECT_EQ(CloseTimeoutSeconds(built.CloseApplicationsTimeout), 10);
  EXPECT_FALSE(MayReplaceAtRestart(built.ReplaceInUseFiles, nullptr));
  // ReplaceInUseFiles accepts Restart with a capital letter.
  const TSetupControl s = ReadSetupConfig(
      "ProgramName=Zorbit\nRestartApplications=no\nCloseApplicationsTimeout=45\nReplaceInUseFiles=Restart");
  const TSetupControl back = ReadSetupConfig(WriteSetupConfig(s));
  // The same checks run on the parsed values and on a copy written and read back, so the writer
  // cannot drop any of them.
  for (const TSetupControl* c : {&s, &back}) {
    EXPECT_FALSE(c->RestartApplications);
    EXPECT_EQ(CloseTimeoutSeconds(c->CloseApplicationsTimeout), 45);
    EXPECT_TRUE(MayReplaceAtRestart(c->ReplaceInUseFiles, nullptr));
  }
  EXPECT_FALSE(MayReplaceAtRestart(ReadSetupConfig("ReplaceInUseFiles=no").ReplaceInUseFiles, nullptr));
}

TEST(SetupConfigTest, EmptyListMeansNoDataFiles) {
  // An empty DataFiles value means an empty list, whereas an empty item between commas is refused.
  EXPECT_TRUE(ReadSetupConfig("DataFiles=").DataFiles.empty());
  EXPECT_EQ(ReadSetupConfig("DataFiles=one").DataFiles, (std::vector<std::string>{"one"}));
}

TEST(SetupConfigTest, ReadsUtf8WithOrWithoutByteOrderMark) {
  // The byte order mark is optional, and non-ASCII text in Latin, Greek and Chinese letters and an
  // emoji comes back byte for byte.
  for (const std::string bom : {"", "\xEF\xBB\xBF"}) {
    const TSetupControl setup =
        ReadSetupConfig(bom + "[Setup]\r\nProgramName=Zoë Café\r\nCaptionName=Ζωή 文档 😀\r\nExeName=Zoë.exe\r\n");
    EXPECT_EQ(setup.ProgramName, "Zoë Café");
    EXPECT_EQ(setup.CaptionName, "Ζωή 文档 😀");
    EXPECT_EQ(setup.ExeName, "Zoë.exe");
  }
}

TEST(SetupConfigTest, RefusesInvalidUtf8WithItsLine) {
  // As saved in the Western code page: "é" is the single byte E9.
  for (const char* text : {"[Setup]\nCaptionName=ok\nProgramName=Caf\xE9", "[Setup]\r\n; note\r\nProgramName=Caf\xE9\r\n",
                           "\xEF\xBB\xBF\n\nExeName=\xC0\xAF.exe"}) {
    try {
      ReadSetupConfig(text);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const ESetupConfigError& e) {
      // rfind with position 0 matches only at the start, so this is a prefix test and the message
      // may go on after it.
      EXPECT_EQ(std::string(e.what()).rfind("line 3: not valid UTF-8", 0), 0u) << e.what();
    }
  }
}

TEST(SetupConfigTest, FaultsAreNamedWithTheirLine) {
  // The rows show that a key given twice names its first line, [Setup] is refused after a key,
  // ProgramsFolder must begin with the part Programs, a leading or doubled backslash makes an
  // empty name, each DataFiles item is judged, and the timeout takes only digits from 1 to 3600.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"ProgramName=A\nProgramNam=B", "line 2: unknown key 'ProgramNam'"},
      {"\n\nCustom=maybe", "line 3: Custom wants True or False (or Yes/No, 1/0), not 'maybe'"},
      {"ShortcutDesktop=", "line 1: ShortcutDesktop wants True or False"},
      {"ExeName=a.exe\r\nExeName=b.exe", "line 2: ExeName is given twice (first on line 1)"},
      {"[Options]", "line 1: unknown section [Options]"},
      {"ExeName=a.exe\n[Setup]", "line 2: [Setup] must come once"},
      {"just words", "line 1: 'just words' is no KEY=VALUE line"},
      {"=True", "line 1: unknown key ''"},
      {"ProgramName=", "line 1: ProgramName cannot be '': an empty name"},
      {"Scope=users", "line 1: Scope wants machine or user, not 'users'"},
      {"Scope=user\nScope=machine", "line 2: Scope is given twice (first on line 1)"},
      {"ProgramName=Acme\\Evil", "line 1: ProgramName cannot be 'Acme\\Evil': a backslash"},
      {"Uninstaller=..\\evil.exe", "line 1: Uninstaller cannot be '..\\evil.exe': a character no file name"},
      {"Uninstaller=..", "line 1: Uninstaller cannot be '..': '..'"},
      {"ExeName=C:\\x.exe", "line 1: ExeName cannot be 'C:\\x.exe': a character no file name"},
      {"ExeName=\\x.exe", "line 1: ExeName cannot be '\\x.exe': an empty name"},
      {"ReadmeFile=docs\\..\\..\\x", "line 1: ReadmeFile cannot be 'docs\\..\\..\\x': '..'"},
      {"ProgramsFolder=Programs\\\\Acme", "line 1: ProgramsFolder cannot be 'Programs\\\\Acme': an empty name"},
      {"ProgramsFolder=Desktop\\Acme", "line 1: ProgramsFolder cannot be 'Desktop\\Acme': it must be Programs"},
      {"ProgramsFolder=Programmes", "line 1: ProgramsFolder cannot be 'Programmes': it must be Programs"},
      {"DataFiles=a.ini,,b.ini", "line 1: DataFiles cannot be 'a.ini,,b.ini': an empty name"},
      {"DataFiles=a.ini, ..\\..\\boot.ini", "line 1: DataFiles cannot be 'a.ini, ..\\..\\boot.ini': '..'"},
      {"UninstallLinkName=a/b", "line 1: UninstallLinkName cannot be 'a/b': a character"},
      {"ProgramName=Acme: Viewer", "line 1: ProgramName cannot be 'Acme: Viewer': a character no file name"},
      {"CaptionName=a\tb", "line 1: CaptionName cannot be 'a\tb': a control character"},
      {"CloseApplicationsTimeout=0", "line 1: CloseApplicationsTimeout wants a whole number of seconds from 1 to 3600"},
      {"CloseApplicationsTimeout=10s", "line 1: CloseApplicationsTimeout wants a whole number of seconds"},
      {"CloseApplicationsTimeout=3601", "line 1: CloseApplicationsTimeout wants a whole number of seconds"},
      {"CloseApplicationsTimeout=-5", "line 1: CloseApplicationsTimeout wants a whole number of seconds"},
      {"ReplaceInUseFiles=reboot", "line 1: ReplaceInUseFiles wants no or restart, not 'reboot'"},
      {"RestartApplications=later", "line 1: RestartApplications wants True or False"},
  };
  for (const auto& c : cases) {
    try {
      ReadSetupConfig(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ESetupConfigError& e) {
      // Only the start of each message is matched, so rows may quote a message in part, such as 'a
      // character no file name'.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace wendrix
