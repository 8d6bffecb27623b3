// The configuration's sections after [Setup]: the "Name: value" entry syntax, what each section
// reads into the model, every refusal with its line, and the round trip through the text the
// setup carries.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/core/config/registry_data.h"
#include "app/core/config/section_entry.h"
#include "app/core/setup_config.h"
#include "wendrix_setup.h"

namespace wendrix {
namespace {

// Parameters are split at ";" and a name ends at the first ":". Blanks around names and values are
// trimmed, and an empty part after the last ";" is ignored. A quoted value keeps ";" and ":", a
// doubled quote inside it stands for one quote, and "" gives an empty value, as does nothing at
// all. Characters beyond ASCII pass through unchanged.
TEST(SectionEntryTest, ParametersAsATable) {
  using TParameters = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* line;
    TParameters parameters;
  } cases[] = {
      {"Name: desktopicon", {{"Name", "desktopicon"}}},
      {"Name:a;Description:b", {{"Name", "a"}, {"Description", "b"}}},
      {"  Name :  a b  ;  Flags: unchecked ; ", {{"Name", "a b"}, {"Flags", "unchecked"}}},
      {"Description: \"Create a desktop shortcut\"", {{"Description", "Create a desktop shortcut"}}},
      {"ValueData: \"a;b\"; ValueName: x", {{"ValueData", "a;b"}, {"ValueName", "x"}}},
      {"Command: \"\"\"{app}\\zorbit.exe\"\" \"\"%1\"\"\"", {{"Command", "\"{app}\\zorbit.exe\" \"%1\""}}},
      {"ValueName: \"\"; Root: HKA", {{"ValueName", ""}, {"Root", "HKA"}}},
      {"ValueName: ; Root: HKA", {{"ValueName", ""}, {"Root", "HKA"}}},
      {"Subkey: C:\\x:y", {{"Subkey", "C:\\x:y"}}},  // only the first ":" ends the name
      {"Comment: \"\"\"\"", {{"Comment", "\""}}},
      {"Comment: \"é ☃ 😀\"", {{"Comment", "é ☃ 😀"}}},
  };
  // An empty returned string means the entry was accepted. Parameters are compared as ordered
  // name/value pairs, so each name must keep its case as written.
  for (const auto& c : cases) {
    std::vector<TEntryParameter> parameters;
    EXPECT_EQ(ParseSectionEntry(c.line, parameters), "") << c.line;
    TParameters got;
    for (const TEntryParameter& p : parameters) got.emplace_back(p.name, p.value);
    EXPECT_EQ(got, c.parameters) << c.line;
  }
}

// In "Name: \"a\"\"", the final doubled quote is read as an escaped quote, so the value never
// closes. Duplicate names are matched without regard to case, so "Name" and "name" clash. A
// control character is refused even inside quotes.
TEST(SectionEntryTest, MalformedEntriesAreNamed) {
  const struct {
    const char* line;
    const char* fault;
  } cases[] = {
      {"Name desktopicon", "'Name desktopicon' is no \"Name: value\" parameter"},
      {"Name: a;; Flags: x", "an empty parameter"},
      {"Name: a; Flags", "'Flags' is no \"Name: value\" parameter"},
      {": a", "a parameter without a name"},
      {"Na me: a", "'Na me' is no parameter name"},
      {"Name: \"a", "Name: a quoted value without its closing quote"},
      {"Name: \"a\"\"", "Name: a quoted value without its closing quote"},
      {"Name: \"a\" b", "Name: more after the closing quote"},
      {"Name: \"a\"b\"", "Name: more after the closing quote"},
      {"Name: a\"b", "Name: a quote inside a value that does not start with one"},
      {"Name: a; name: b", "the parameter name is given twice"},
      {"Name: \"a\x01\"", "Name: a control character"},
  };
  for (const auto& c : cases) {
    std::vector<TEntryParameter> parameters;
    // Only the start of the message is compared, so it may carry more text after the fault. The
    // second parse is run only to print what was said.
    EXPECT_EQ(ParseSectionEntry(c.line, parameters).rfind(c.fault, 0), 0u) << c.line << ": " << ParseSectionEntry(c.line, parameters);
  }
}

// EntryValue must quote whatever would not read back unchanged: ";" would split the entry, leading
// and trailing blanks would be trimmed, and inner quotes must be doubled. The "; Y: 1" that
// follows checks that the written value ends exactly where it should.
TEST(SectionEntryTest, ValuesWriteBackToThemselves) {
  for (const std::string value : {"plain", "", "two words", "a;b", "\"quoted\"", "\"\"\"", " lead", "trail ",
                                  "{app}\\x.exe", "\"{app}\\zorbit.exe\" \"%1\"", "a:b"}) {
    std::vector<TEntryParameter> parameters;
    ASSERT_EQ(ParseSectionEntry("X: " + EntryValue(value) + "; Y: 1", parameters), "") << value;
    ASSERT_EQ(parameters.size(), 2u) << value;
    EXPECT_EQ(parameters[0].value, value);
  }
}

// The Zorbit document editor's wishes, every section and parameter given.
constexpr const char kZorbit[] =
    "[Setup]\r\n"
    "ProgramName=Zorbit\r\n"
    "ExeName=zorbit.exe\r\n"
    "[Tasks]\r\n"
    "Name: desktopicon; Description: \"Create a &desktop shortcut\"; Flags: unchecked\r\n"
    "Name: Docs_2; Description: Manual\r\n"
    "[files]\r\n"
    "Source: \"defaults\\settings.json\"; DestDir: \"{userappdata}\\Zorbit\"; Flags: onlyifdoesntexist ignoreversion\r\n"
    "Source: drivers/*.sys; DestDir: {sys}; Flags: UninsNeverUninstall recursesubdirs RestartReplace; Tasks: docs_2 or desktopicon\r\n"
    "[Icons]\r\n"
    "Name: \"{group}\\Zorbit Manual\"; Filename: \"{app}\\manual.pdf\"; Parameters: \"/page 1\"; WorkingDir: {app}; "
    "IconFilename: \"{app}\\zorbit.exe\"; IconIndex: -2; Comment: \"The manual; read it\"; Tasks: Docs_2\r\n"
    "Name: \"{autodesktop}\\Zorbit\"; Filename: \"{app}\\zorbit.exe\"; Tasks: desktopicon\r\n"
    "[Registry]\r\n"
    "Root: HKA; Subkey: \"Software\\Zorbit Works\\Zorbit\"; ValueType: string; ValueName: Path; ValueData: \"{app}\"; "
    "Flags: uninsdeletekey\r\n"
    "Root: HKEY_CURRENT_USER; Subkey: Software\\Zorbit Works\\Zorbit; ValueType: dword; ValueName: Pages; "
    "ValueData: $FFFFFFFF; Flags: uninsdeletevalue createvalueifdoesntexist\r\n"
    "Root: HKLM; Subkey: Software\\Zorbit Works\\Zorbit; ValueType: qword; ValueName: Big; ValueData: 18446744073709551615; "
    "Flags: uninsdeletekeyifempty deletevalue deletekey\r\n"
    "Root: hka; Subkey: Software\\Zorbit Works\\Zorbit; ValueType: multisz; ValueName: Dirs; ValueData: \"{app}{break}{win}\"; "
    "Flags: preservestringtype\r\n"
    "Root: HKA; Subkey: Software\\Zorbit Works\\Zorbit; ValueType: binary; ValueName: Blob; ValueData: \"01 a2 FF\"\r\n"
    "Root: HKA; Subkey: Software\\Zorbit Works\\Zorbit; ValueType: expandsz; ValueName: \"\"; ValueData: \"%TEMP%\\{{x}\"\r\n"
    "Root: HKA; Subkey: Software\\Zorbit Works\\Empty\r\n"
    "[FileTypes]\r\n"
    "Extension: .zrb; ProgId: ZorbitWorks.Zorbit.Document; Description: \"Zorbit document\"; "
    "Command: \"\"\"{app}\\zorbit.exe\"\" \"\"%1\"\"\"; Icon: \"{app}\\zorbit.exe,1\"\r\n"
    "[Environment]\r\n"
    "Name: Path; Append: \"{app}\\bin\"\r\n"
    "Name: ZORBIT_HOME; Value: \"{app}\"; Tasks: docs_2\r\n"
    "Name: ZORBIT_EMPTY; Value: \"\"\r\n"
    "; a section given again continues\r\n"
    "[Tasks]\r\n"
    "Name: other; Description: Other\r\n";

// A section name in lowercase, as in "[files]", is accepted. A section given twice continues the
// list. A task condition's names keep their case as written, while matching task names ignores
// case: "docs_2" refers to the task Docs_2.
TEST(SetupSectionsTest, ReadsEverySection) {
  const TSetupControl s = ReadSetupConfig(kZorbit);
  const TSetupSections& x = s.Sections;
  // Two tasks come from the first [Tasks] and one from the [Tasks] given again at the end.
  ASSERT_EQ(x.Tasks.size(), 3u);
  EXPECT_EQ(x.Tasks[0].Name, "desktopicon");
  EXPECT_EQ(x.Tasks[0].Description, "Create a &desktop shortcut");
  EXPECT_TRUE(x.Tasks[0].Unchecked);
  EXPECT_FALSE(x.Tasks[1].Unchecked);
  EXPECT_EQ(x.Tasks[2].Name, "other");

  ASSERT_EQ(x.Files.size(), 2u);
  EXPECT_EQ(x.Files[0].Source, "defaults\\settings.json");
  EXPECT_EQ(x.Files[0].DestDir, "{userappdata}\\Zorbit");
  EXPECT_TRUE(x.Files[0].OnlyIfDoesntExist && x.Files[0].IgnoreVersion);
  EXPECT_FALSE(x.Files[0].UninsNeverUninstall || x.Files[0].RecurseSubdirs || x.Files[0].RestartReplace);
  EXPECT_TRUE(x.Files[0].Tasks.empty());
  // "/" in a Source is stored as "\".
  EXPECT_EQ(x.Files[1].Source, "drivers\\*.sys");  // "/" read as "\"
  EXPECT_TRUE(x.Files[1].UninsNeverUninstall && x.Files[1].RecurseSubdirs && x.Files[1].RestartReplace);
  // "docs_2 or desktopicon" becomes the list of its names, with the "or" dropped.
  EXPECT_EQ(x.Files[1].Tasks, (TTaskCondition{"docs_2", "desktopicon"}));

  ASSERT_EQ(x.Icons.size(), 2u);
  EXPECT_EQ(x.Icons[0].Name, "{group}\\Zorbit Manual");
  EXPECT_EQ(x.Icons[0].Filename, "{app}\\manual.pdf");
  EXPECT_EQ(x.Icons[0].Parameters, "/page 1");
  EXPECT_EQ(x.Icons[0].WorkingDir, "{app}");
  EXPECT_EQ(x.Icons[0].IconFilename, "{app}\\zorbit.exe");
  EXPECT_EQ(x.Icons[0].IconIndex, -2);
  EXPECT_EQ(x.Icons[0].Comment, "The manual; read it");
  EXPECT_EQ(x.Icons[0].Tasks, (TTaskCondition{"Docs_2"}));

  // Roots read in any case and in either spelling: "hka" gives HKA and HKEY_CURRENT_USER gives
  // HKCU. ValueData is kept as the text written, such as "$FFFFFFFF", and is only checked when
  // read.
  ASSERT_EQ(x.Registry.size(), 7u);
  EXPECT_EQ(x.Registry[0].Root, TSectionRoot::HKA);
  EXPECT_EQ(x.Registry[0].Subkey, "Software\\Zorbit Works\\Zorbit");
  EXPECT_EQ(x.Registry[0].ValueType, TRegistryValueType::String);
  EXPECT_EQ(x.Registry[0].ValueName, "Path");
  EXPECT_EQ(x.Registry[0].ValueData, "{app}");
  EXPECT_TRUE(x.Registry[0].UninsDeleteKey);
  EXPECT_EQ(x.Registry[1].Root, TSectionRoot::HKCU);
  EXPECT_EQ(x.Registry[1].ValueType, TRegistryValueType::Dword);
  EXPECT_EQ(x.Registry[1].ValueData, "$FFFFFFFF");
  EXPECT_TRUE(x.Registry[1].UninsDeleteValue && x.Registry[1].CreateValueIfDoesntExist);
  EXPECT_EQ(x.Registry[2].Root, TSectionRoot::HKLM);
  EXPECT_EQ(x.Registry[2].ValueType, TRegistryValueType::Qword);
  EXPECT_TRUE(x.Registry[2].UninsDeleteKeyIfEmpty && x.Registry[2].DeleteValue && x.Registry[2].DeleteKey);
  EXPECT_EQ(x.Registry[3].ValueType, TRegistryValueType::MultiSz);
  EXPECT_TRUE(x.Registry[3].PreserveStringType);
  EXPECT_EQ(x.Registry[4].ValueType, TRegistryValueType::Binary);
  EXPECT_EQ(x.Registry[5].ValueType, TRegistryValueType::ExpandSz);
  EXPECT_EQ(x.Registry[5].ValueName, "");
  // An entry giving only Root and Subkey gets type None, which stands for a key without a value.
  EXPECT_EQ(x.Registry[6].ValueType, TRegistryValueType::None);

  ASSERT_EQ(x.FileTypes.size(), 1u);
  EXPECT_EQ(x.FileTypes[0].Extension, ".zrb");
  EXPECT_EQ(x.FileTypes[0].ProgId, "ZorbitWorks.Zorbit.Document");
  EXPECT_EQ(x.FileTypes[0].Description, "Zorbit document");
  // Each tripled quote in the source becomes one quote in the command.
  EXPECT_EQ(x.FileTypes[0].Command, "\"{app}\\zorbit.exe\" \"%1\"");
  EXPECT_EQ(x.FileTypes[0].Icon, "{app}\\zorbit.exe,1");

  ASSERT_EQ(x.Environment.size(), 3u);
  EXPECT_EQ(x.Environment[0].Name, "Path");
  // A variable given by Append leaves Value empty.
  EXPECT_EQ(x.Environment[0].Append, "{app}\\bin");
  EXPECT_EQ(x.Environment[0].Value, "");
  EXPECT_EQ(x.Environment[1].Value, "{app}");
  EXPECT_EQ(x.Environment[1].Tasks, (TTaskCondition{"docs_2"}));
}

// The README's example is a configuration the reader takes, with what the text says it does.
TEST(SetupSectionsTest, TheReadmeExampleReads) {
  // WENDRIX_README is taken to be the README's path, given from outside this file.
  std::ifstream in(WENDRIX_README, std::ios::binary);
  const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "```ini\n" is 7 characters. Searching for the closing fence from start+6 begins at that line's
  // newline, so the opening fence itself is never matched.
  const size_t start = readme.find("```ini\n[Setup]\nProgramName=Zorbit\n");
  ASSERT_NE(start, std::string::npos);
  const size_t end = readme.find("```\n", start + 6);
  ASSERT_NE(end, std::string::npos);
  // The cut skips the 7-character fence line and stops before the closing fence, so the text
  // begins at "[Setup]".
  const TSetupControl s = ReadSetupConfig(readme.substr(start + 7, end - start - 7));
  const TSetupSections& x = s.Sections;
  ASSERT_EQ(x.Tasks.size(), 1u);
  EXPECT_TRUE(x.Tasks[0].Unchecked);
  ASSERT_EQ(x.Files.size(), 1u);
  EXPECT_TRUE(x.Files[0].OnlyIfDoesntExist);
  EXPECT_EQ(x.Files[0].DestDir, "{userappdata}\\Zorbit");
  ASSERT_EQ(x.Icons.size(), 2u);
  EXPECT_EQ(x.Icons[0].Name, "{group}\\Zorbit Manual");
  EXPECT_EQ(x.Icons[1].Tasks, (TTaskCondition{"desktopicon"}));
  EXPECT_EQ(x.Registry.size(), 2u);
  ASSERT_EQ(x.FileTypes.size(), 1u);
  EXPECT_EQ(x.FileTypes[0].Command, "\"{app}\\zorbit.exe\" \"%1\"");
  ASSERT_EQ(x.Environment.size(), 1u);
  EXPECT_EQ(x.Environment[0].Append, "{app}\\bin");
}

// Writing, reading back and writing again must give the same text. The expected [FileTypes] line
// shows that the writer quotes Command, which holds quotes, but not Icon. Icon was quoted in
// kZorbit and needs no quotes, so quotes are added only where reading requires them, and lines end
// in CRLF.
TEST(SetupSectionsTest, WrittenTextReadsBackToTheSameModel) {
  const TSetupControl s = ReadSetupConfig(kZorbit);
  const std::string text = WriteSetupConfig(s);
  const TSetupControl back = ReadSetupConfig(text);
  EXPECT_EQ(WriteSetupConfig(back), text);
  // Spot checks that the text, not only its second writing, carries the values.
  EXPECT_EQ(back.Sections.FileTypes[0].Command, "\"{app}\\zorbit.exe\" \"%1\"");
  EXPECT_EQ(back.Sections.Icons[0].Comment, "The manual; read it");
  EXPECT_EQ(back.Sections.Icons[0].IconIndex, -2);
  EXPECT_EQ(back.Sections.Environment[2].Name, "ZORBIT_EMPTY");
  EXPECT_EQ(back.Sections.Environment[2].Append, "");
  EXPECT_EQ(back.Sections.Registry[2].Root, TSectionRoot::HKLM);
  EXPECT_EQ(back.Sections.Files[1].Tasks, (TTaskCondition{"docs_2", "desktopicon"}));
  EXPECT_NE(text.find("\r\n[FileTypes]\r\nExtension: .zrb; ProgId: ZorbitWorks.Zorbit.Document; "
                      "Description: \"Zorbit document\"; Command: \"\"\"{app}\\zorbit.exe\"\" \"\"%1\"\"\"; "
                      "Icon: {app}\\zorbit.exe,1\r\n"),
            std::string::npos)
      << text;
}

// A configuration without sections writes, byte for byte, what it wrote before there were any.
TEST(SetupSectionsTest, NoSectionsWriteOnlySetup) {
  // No '[' after position 0 means no section header follows [Setup].
  const std::string text = WriteSetupConfig(WendrixSetup());
  EXPECT_EQ(text.rfind("[Setup]\r\n", 0), 0u);
  EXPECT_EQ(text.find('[', 1), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("\r\nRunProgramCaption=Run Wendrix now\r\n")) << text;
  EXPECT_TRUE(WendrixSetup().Sections.Empty());
}

// Passes only if ReadSetupConfig throws ESetupConfigError with a message starting with the given
// text. Any other exception escapes and fails the test, and no exception at all is reported as a
// failure.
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
  // The message as ReadSetupConfig gives it begins with "line N: ", which the helpers add.
  const char* message;  // after "line 3: "
};

// Each refusal names the entry's line: the fourth, after "[Setup]", the scope and the section.
void ExpectRefusals(const char* section, const TRefusal* begin, const TRefusal* end, const char* scope = "machine") {
  for (const TRefusal* r = begin; r != end; ++r)
    ExpectRefused(std::string("[Setup]\nScope=") + scope + "\n" + section + "\n" + r->entry,
                  std::string("line 4: ") + r->message);
}

TEST(SetupSectionsTest, SectionsAndTheirPlace) {
  // Lines before any header are read as [Setup], as the ReadSetupConfig call below shows. A
  // "Key=value" line under [Tasks] is parsed as an entry and refused as one. Comment lines start
  // with ";", and a section holding only comments leaves Sections empty.
  ExpectRefused("[Setup]\nProgramName=A\n[Options]\n", "line 3: unknown section [Options] (the sections are [Setup], [Tasks]");
  ExpectRefused("[Tasks]\nName: a; Description: b\n[Setup]\nProgramName=A\n", "line 3: [Setup] must come once");
  ExpectRefused("[Tasks]\nProgramName=A\n", "line 2: [Tasks] 'ProgramName=A' is no \"Name: value\" parameter");
  // [Setup] may be left out; sections are named in any case.
  EXPECT_EQ(ReadSetupConfig("ProgramName=A\n[TASKS]\nName: a; Description: b\n").Sections.Tasks.size(), 1u);
  EXPECT_TRUE(ReadSetupConfig("[Tasks]\n; nothing\n").Sections.Empty());
}

// A Description given as an empty quoted value counts as missing. A task name allows only letters,
// digits and _.
TEST(SetupSectionsTest, TasksRefusals) {
  const TRefusal cases[] = {
      {"Description: b", "[Tasks] Name is required"},
      {"Name: a", "[Tasks] Description is required"},
      {"Name: a; Description: \"\"", "[Tasks] Description is required"},
      {"Name: a-b; Description: b", "[Tasks] Name 'a-b': only letters, digits and _"},
      {"Name: a; Description: b; Flags: checkedonce", "[Tasks] unknown flag 'checkedonce' (the flags are unchecked)"},
      {"Name: a; Description: b; GroupDescription: c", "[Tasks] unknown parameter 'GroupDescription'"},
      {"Name: a; Description: b; name: c", "[Tasks] the parameter name is given twice"},
  };
  ExpectRefusals("[Tasks]", cases, cases + std::size(cases));
  ExpectRefused("[Tasks]\nName: a; Description: b\n\nName: A; Description: c",
                "line 4: [Tasks] the task A is defined twice");
}

// A condition lists task names separated by blanks or "or". There is no and, not, ! or
// parentheses, "or" may not stand at either end, and a comma stays part of the name it follows.
// Names are checked only after the whole file is read, since a later [Tasks] may define them.
TEST(SetupSectionsTest, TaskConditionsRefusals) {
  const std::string tasks = "[Tasks]\nName: a; Description: A\nName: b; Description: B\n[Environment]\n";
  const struct {
    const char* condition;
    const char* message;
  } cases[] = {
      {"c", "line 5: [Environment] Tasks names 'c', which [Tasks] does not define"},
      {"a and b", "line 5: [Environment] Tasks \"a and b\": only task names, separated by blanks or 'or'"},
      {"not a", "line 5: [Environment] Tasks \"not a\": only task names"},
      {"!a", "line 5: [Environment] Tasks \"!a\": only task names"},
      {"(a or b)", "line 5: [Environment] Tasks \"(a or b)\": only task names"},
      {"a or", "line 5: [Environment] Tasks \"a or\": 'or' stands between two task names"},
      {"or a", "line 5: [Environment] Tasks \"or a\": 'or' stands between"},
      {"a, b", "line 5: [Environment] Tasks \"a, b\": 'a,' is no task name"},
  };
  for (const auto& c : cases)
    ExpectRefused(tasks + "Name: X; Value: 1; Tasks: \"" + c.condition + "\"", c.message);
  // The keyword "OR" is read in any case, while the names keep their case: "A" matches the task a.
  EXPECT_EQ(ReadSetupConfig(tasks + "Name: X; Value: 1; Tasks: A OR b").Sections.Environment[0].Tasks,
            (TTaskCondition{"A", "b"}));
  // A task may be defined after the entries that name it.
  EXPECT_EQ(ReadSetupConfig("[Environment]\nName: X; Value: 1; Tasks: late\n[Tasks]\nName: late; Description: L\n")
                .Sections.Environment.size(),
            1u);
}

// Source must be relative. It may contain no "..", no empty name, no ":" and no wildcard outside
// its last name. DestDir must begin with a known constant followed by a backslash. After that come
// plain names only: no "." or "..", no trailing backslash, no second constant, and no name Windows
// refuses, such as CON or one holding ":". Those cases are compared only up to the message's
// prefix.
TEST(SetupSectionsTest, FilesRefusals) {
  const TRefusal cases[] = {
      {"DestDir: {app}", "[Files] Source is required"},
      {"Source: a.txt", "[Files] DestDir is required"},
      {"Source: ..\\a.txt; DestDir: {app}", "[Files] Source \"..\\a.txt\": a '..' name"},
      {"Source: \\a.txt; DestDir: {app}", "[Files] Source \"\\a.txt\": an empty name"},
      {"Source: C:\\a.txt; DestDir: {app}", "[Files] Source \"C:\\a.txt\": the character :"},
      {"Source: *\\a.txt; DestDir: {app}", "[Files] Source \"*\\a.txt\": wildcards only in the last name"},
      {"Source: a.txt; DestDir: C:\\x", "[Files] DestDir \"C:\\x\" must begin with a constant such as {app}"},
      {"Source: a.txt; DestDir: x\\{app}", "[Files] DestDir \"x\\{app}\" must begin with a constant"},
      {"Source: a.txt; DestDir: {{app}", "[Files] DestDir \"{{app}\" must begin with a constant"},
      {"Source: a.txt; DestDir: {src}", "[Files] DestDir \"{src}\": unknown constant {src}"},
      {"Source: a.txt; DestDir: {app", "[Files] DestDir \"{app\" must begin with a constant"},
      {"Source: a.txt; DestDir: {app}x", "[Files] DestDir \"{app}x\": a backslash must follow the constant"},
      {"Source: a.txt; DestDir: {app}\\..\\..", "[Files] DestDir \"{app}\\..\\..\": a '..' folder name"},
      {"Source: a.txt; DestDir: {app}\\.\\x", "[Files] DestDir \"{app}\\.\\x\": a '.' folder name"},
      {"Source: a.txt; DestDir: {app}\\", "[Files] DestDir \"{app}\\\": an empty name"},
      {"Source: a.txt; DestDir: {app}\\{win}", "[Files] DestDir \"{app}\\{win}\": a constant only at the start"},
      {"Source: a.txt; DestDir: {app}\\CON", "[Files] DestDir \"{app}\\CON\": "},
      {"Source: a.txt; DestDir: {app}\\a:b", "[Files] DestDir \"{app}\\a:b\": "},
      {"Source: a.txt; DestDir: {sys}", "[Files] DestDir \"{sys}\" is in Windows' own folders"},
      {"Source: a.txt; DestDir: {WIN}\\Fonts", "[Files] DestDir \"{WIN}\\Fonts\" is in Windows' own folders"},
      {"Source: a.txt; DestDir: {app}; Flags: replacesameversion", "[Files] unknown flag 'replacesameversion'"},
      {"Source: a.txt; DestDir: {app}; Permissions: everyone-full", "[Files] unknown parameter 'Permissions'"},
  };
  ExpectRefusals("[Files]", cases, cases + std::size(cases));
  // A brace in a folder's name is written twice.
  EXPECT_EQ(ReadSetupConfig("[Files]\nSource: a; DestDir: {app}\\{{x}\n").Sections.Files[0].DestDir, "{app}\\{{x}");
}

// Name must begin with a shortcut location such as {group}, followed by the shortcut's own name.
// The other text parameters are checked only for their constants.
TEST(SetupSectionsTest, IconsRefusals) {
  const TRefusal cases[] = {
      {"Filename: {app}\\z.exe", "[Icons] Name is required"},
      {"Name: {group}\\Z", "[Icons] Filename is required"},
      {"Name: {app}\\Z; Filename: {app}\\z.exe", "[Icons] Name \"{app}\\Z\" must begin with {group}, {userdesktop}"},
      {"Name: {userappdata}\\Z; Filename: x", "[Icons] Name \"{userappdata}\\Z\" must begin with {group}"},
      {"Name: C:\\Z; Filename: x", "[Icons] Name \"C:\\Z\" must begin with {group}"},
      {"Name: {group}; Filename: x", "[Icons] Name \"{group}\" needs the shortcut's name"},
      {"Name: {group}\\; Filename: x", "[Icons] Name \"{group}\\\": an empty name"},
      {"Name: {group}\\..\\..\\Startup\\Z; Filename: x", "[Icons] Name \"{group}\\..\\..\\Startup\\Z\": a '..' folder name"},
      {"Name: {group}\\a?; Filename: x", "[Icons] Name \"{group}\\a?\": "},
      {"Name: {group}\\Z; Filename: {bogus}\\z.exe", "[Icons] Filename \"{bogus}\\z.exe\": unknown constant {bogus}"},
      {"Name: {group}\\Z; Filename: x; Parameters: \"{x\"", "[Icons] Parameters \"{x\": a { without its }"},
      {"Name: {group}\\Z; Filename: x; WorkingDir: {y}", "[Icons] WorkingDir \"{y}\": unknown constant {y}"},
      {"Name: {group}\\Z; Filename: x; IconFilename: {y}", "[Icons] IconFilename \"{y}\": unknown constant {y}"},
      {"Name: {group}\\Z; Filename: x; Comment: {y}", "[Icons] Comment \"{y}\": unknown constant {y}"},
      {"Name: {group}\\Z; Filename: x; IconIndex: one", "[Icons] IconIndex \"one\" is no whole number"},
      {"Name: {group}\\Z; Filename: x; IconIndex: 2147483648", "[Icons] IconIndex \"2147483648\" is no whole number"},
      {"Name: {group}\\Z; Filename: x; IconIndex: 0x10", "[Icons] IconIndex \"0x10\" is no whole number"},
      {"Name: {group}\\Z; Filename: x; Flags: runminimized", "[Icons] unknown parameter 'Flags'"},
      {"Name: {group}\\Z; Filename: x; HotKey: ctrl+z", "[Icons] unknown parameter 'HotKey'"},
  };
  ExpectRefusals("[Icons]", cases, cases + std::size(cases));
  // The lower bound is accepted, so the range is exactly that of int32.
  EXPECT_EQ(ReadSetupConfig("[Icons]\nName: {group}\\Z; Filename: x; IconIndex: -2147483648").Sections.Icons[0].IconIndex,
            INT32_MIN);
}

TEST(SetupSectionsTest, RegistryRefusals) {
  const TRefusal cases[] = {
      {"Subkey: Software\\Z", "[Registry] Root is required"},
      {"Root: HKCR; Subkey: Software\\Z", "[Registry] unknown Root 'HKCR'"},
      {"Root: HKLM64; Subkey: Software\\Z", "[Registry] unknown Root 'HKLM64'"},
      {"Root: HKA", "[Registry] Subkey is required"},
      {"Root: HKA; Subkey: Software", "[Registry] Subkey \"Software\": a key must lie below Software\\"},
      {"Root: HKA; Subkey: System\\CurrentControlSet", "[Registry] Subkey \"System\\CurrentControlSet\": a key must lie below Software\\"},
      {"Root: HKA; Subkey: Software\\Microsoft\\Windows\\CurrentVersion\\Run",
       "[Registry] Subkey \"Software\\Microsoft\\Windows\\CurrentVersion\\Run\": Software\\Microsoft belongs to Windows"},
      {"Root: HKA; Subkey: software\\POLICIES\\Z", "[Registry] Subkey \"software\\POLICIES\\Z\": Software\\POLICIES belongs to Windows"},
      {"Root: HKA; Subkey: Software\\Wow6432Node\\Z", "[Registry] Subkey \"Software\\Wow6432Node\\Z\": Software\\Wow6432Node belongs"},
      {"Root: HKA; Subkey: Software\\Classes\\.zrb", "[Registry] Subkey \"Software\\Classes\\.zrb\": Software\\Classes is not written through [Registry]: file types go through [FileTypes]"},
      {"Root: HKA; Subkey: \\Software\\Z", "[Registry] Subkey \"\\Software\\Z\": an empty key name"},
      {"Root: HKA; Subkey: Software\\Z\\", "[Registry] Subkey \"Software\\Z\\\": an empty key name"},
      {"Root: HKA; Subkey: Software\\\\Microsoft", "[Registry] Subkey \"Software\\\\Microsoft\": an empty key name"},
      {"Root: HKA; Subkey: Software\\Z|Y", "[Registry] Subkey \"Software\\Z|Y\": a | or a control character"},
      {"Root: HKA; Subkey: Software\\{app}", "[Registry] Subkey \"Software\\{app}\": the key below Software\\ must be named without constants"},
      {"Root: HKA; Subkey: Software\\Z\\{nope}", "[Registry] Subkey \"Software\\Z\\{nope}\": unknown constant {nope}"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: sz", "[Registry] unknown ValueType 'sz'"},
      {"Root: HKA; Subkey: Software\\Z; ValueData: x", "[Registry] ValueData \"x\": ValueType none takes no data"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: string; ValueData: {x}", "[Registry] ValueData \"{x}\": unknown constant {x}"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: string; ValueData: \"a{break}b\"", "[Registry] ValueData \"a{break}b\": unknown constant {break}"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: multisz; ValueData: \"a{break}{b}\"", "[Registry] ValueData \"a{break}{b}\": unknown constant {b}"},
      {"Root: HKA; Subkey: Software\\Z; ValueName: {x}", "[Registry] ValueName \"{x}\": unknown constant {x}"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: dword; ValueData: 4294967296", "[Registry] ValueData \"4294967296\": not a number a dword (32 bits) can hold"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: dword; ValueData: $100000000", "[Registry] ValueData \"$100000000\": not a number a dword"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: dword; ValueData: -1", "[Registry] ValueData \"-1\": not a number a dword"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: dword; ValueData: \"\"", "[Registry] ValueData \"\": not a number a dword"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: dword; ValueData: 0x", "[Registry] ValueData \"0x\": not a number a dword"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: dword; ValueData: {app}", "[Registry] ValueData \"{app}\": a number, without constants"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: qword; ValueData: 18446744073709551616", "[Registry] ValueData \"18446744073709551616\": not a number a qword (64 bits) can hold"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: qword; ValueData: 0x1ffffffffffffffff", "[Registry] ValueData \"0x1ffffffffffffffff\": not a number a qword"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: binary; ValueData: 0102", "[Registry] ValueData \"0102\": binary data is hex bytes"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: binary; ValueData: \"01 2\"", "[Registry] ValueData \"01 2\": binary data"},
      {"Root: HKA; Subkey: Software\\Z; ValueType: binary; ValueData: \"0g\"", "[Registry] ValueData \"0g\": binary data"},
      {"Root: HKA; Subkey: Software\\Z; Flags: uninsdeletevalues", "[Registry] unknown flag 'uninsdeletevalues'"},
      {"Root: HKA; Subkey: Software\\Z; Permissions: x", "[Registry] unknown parameter 'Permissions'"},
  };
  ExpectRefusals("[Registry]", cases, cases + std::size(cases));
}

// An extension is a dot, then a name with no blank, backslash or "|". A ProgId is refused if it
// has "\", "|" or a blank.
TEST(SetupSectionsTest, FileTypesAndEnvironmentRefusals) {
  const TRefusal types[] = {
      {"ProgId: Z.Doc; Command: x", "[FileTypes] Extension is required"},
      {"Extension: zrb; ProgId: Z.Doc; Command: x", "[FileTypes] Extension \"zrb\": a dot, then a name"},
      {"Extension: .; ProgId: Z.Doc; Command: x", "[FileTypes] Extension \".\": a dot, then a name"},
      {"Extension: \".z b\"; ProgId: Z.Doc; Command: x", "[FileTypes] Extension \".z b\": a dot"},
      {"Extension: .z\\b; ProgId: Z.Doc; Command: x", "[FileTypes] Extension \".z\\b\": a dot"},
      {"Extension: .z|b; ProgId: Z.Doc; Command: x", "[FileTypes] Extension \".z|b\": a dot"},
      {"Extension: .zrb; Command: x", "[FileTypes] ProgId is required"},
      {"Extension: .zrb; ProgId: Z\\Doc; Command: x", "[FileTypes] ProgId \"Z\\Doc\": no \\, | or blanks"},
      {"Extension: .zrb; ProgId: \"Z Doc\"; Command: x", "[FileTypes] ProgId \"Z Doc\": no \\, | or blanks"},
      {"Extension: .zrb; ProgId: Z|Doc; Command: x", "[FileTypes] ProgId \"Z|Doc\": no"},
      {"Extension: .zrb; ProgId: Z.Doc", "[FileTypes] Command is required"},
      {"Extension: .zrb; ProgId: Z.Doc; Command: \"{ap}\\z.exe\"", "[FileTypes] Command \"{ap}\\z.exe\": unknown constant {ap}"},
      {"Extension: .zrb; ProgId: Z.Doc; Command: x; Icon: {y}", "[FileTypes] Icon \"{y}\": unknown constant {y}"},
  };
  ExpectRefusals("[FileTypes]", types, types + std::size(types));
  // Extensions are compared without regard to case, and the clash is reported at the second
  // entry's line.
  ExpectRefused("[FileTypes]\nExtension: .zrb; ProgId: Z.Doc; Command: x\nExtension: .ZRB; ProgId: Y; Command: y",
                "line 3: [FileTypes] a second entry for the extension .ZRB");

  // Each variable needs exactly one of Value and Append. Value may not replace PATH, and an Append
  // must be a single, non-empty entry with no ";".
  const TRefusal variables[] = {
      {"Value: x", "[Environment] Name is required"},
      {"Name: A=B; Value: x", "[Environment] Name \"A=B\": no =, | or \\"},
      {"Name: A|B; Value: x", "[Environment] Name \"A|B\": no =, | or \\"},
      {"Name: A\\B; Value: x", "[Environment] Name \"A\\B\": no =, | or \\"},
      {"Name: Z", "[Environment] exactly one of Value and Append"},
      {"Name: Z; Value: a; Append: b", "[Environment] exactly one of Value and Append"},
      {"Name: PATH; Value: {app}", "[Environment] PATH is the system's list: Value would replace it whole"},
      {"Name: Path; Append: \"\"", "[Environment] Append is required"},
      {"Name: Path; Append: \"{app};{win}\"", "[Environment] Append \"{app};{win}\": one entry, without ';'"},
      {"Name: Z; Value: {zz}", "[Environment] Value \"{zz}\": unknown constant {zz}"},
      {"Name: Z; Value: x; Flags: x", "[Environment] unknown parameter 'Flags'"},
  };
  ExpectRefusals("[Environment]", variables, variables + std::size(variables));
  // A variable set by Value may not also appear in another entry, in either order. Names are
  // compared without regard to case.
  ExpectRefused("[Environment]\nName: Z; Value: a\nName: z; Append: b", "line 3: [Environment] the variable z is set by Value");
  ExpectRefused("[Environment]\nName: Z; Append: a\nName: z; Value: b", "line 3: [Environment] the variable z is set by Value");
  // Several Appends to one variable are allowed, even when the name differs in case.
  EXPECT_EQ(ReadSetupConfig("[Environment]\nName: Path; Append: a\nName: path; Append: b").Sections.Environment.size(), 2u);
}

// A per-user installation cannot write the machine's places; the same entries pass for the machine.
TEST(SetupSectionsTest, PerUserInstallationKeepsToTheUser) {
  // The long root name is reported under its short form, HKLM.
  const TRefusal cases[] = {
      {"[Registry]\nRoot: HKLM; Subkey: Software\\Z", "[Registry] Root HKLM: a per-user installation cannot write HKLM"},
      {"[Registry]\nRoot: HKEY_LOCAL_MACHINE; Subkey: Software\\Z", "[Registry] Root HKLM: a per-user installation cannot write HKLM"},
      {"[Files]\nSource: a; DestDir: {commonappdata}\\Z", "[Files] DestDir \"{commonappdata}\\Z\": a per-user installation cannot write {commonappdata}"},
      {"[Files]\nSource: a; DestDir: {pf}\\Z", "[Files] DestDir \"{pf}\\Z\": a per-user installation cannot write {pf}"},
      {"[Files]\nSource: a; DestDir: {sys}; Flags: uninsneveruninstall", "[Files] DestDir \"{sys}\": a per-user installation cannot write {sys}"},
      {"[Files]\nSource: a; DestDir: {win}; Flags: uninsneveruninstall", "[Files] DestDir \"{win}\": a per-user installation cannot write {win}"},
      {"[Files]\nSource: a; DestDir: {commondesktop}", "[Files] DestDir \"{commondesktop}\": a per-user installation"},
      {"[Icons]\nName: {commondesktop}\\Z; Filename: x", "[Icons] Name \"{commondesktop}\\Z\": a per-user installation cannot write {commondesktop}"},
      {"[Icons]\nName: {commonprograms}\\Z; Filename: x", "[Icons] Name \"{commonprograms}\\Z\": a per-user installation"},
  };
  for (const TRefusal& c : cases) {
    ExpectRefused(std::string("[Setup]\nScope=user\n") + c.entry, std::string("line 4: ") + c.message);
    EXPECT_NO_THROW(ReadSetupConfig(std::string("[Setup]\nScope=machine\n") + c.entry)) << c.entry;
  }
  // HKCU, HKA and the auto constants are accepted for a per-user installation.
  const TSetupControl user = ReadSetupConfig(
      "[Setup]\nScope=user\n[Registry]\nRoot: HKCU; Subkey: Software\\Z\nRoot: HKA; Subkey: Software\\Z\n"
      "[Files]\nSource: a; DestDir: {autoappdata}\\Z\n[Icons]\nName: {autodesktop}\\Z; Filename: x\n");
  EXPECT_EQ(user.Sections.Registry.size(), 2u);
}

// Numbers are decimal, or hex after "$", "0x" or "0X", and may go up to max inclusive: 4294967296
// fails against 0xFFFFFFFF. An empty text, a bare "$", a sign, a leading blank or trailing letters
// all fail.
TEST(RegistryDataTest, NumbersBinaryAndMultiSz) {
  const struct {
    const char* text;
    uint64_t max;
    bool ok;
    uint64_t value;
  } numbers[] = {
      {"0", 0xFFFFFFFF, true, 0},          {"4294967295", 0xFFFFFFFF, true, 0xFFFFFFFF},
      {"$ff", 0xFFFFFFFF, true, 255},      {"0XfF", 0xFFFFFFFF, true, 255},
      {"4294967296", 0xFFFFFFFF, false, 0}, {"18446744073709551615", ~0ull, true, ~0ull},
      {"$FFFFFFFFFFFFFFFF", ~0ull, true, ~0ull}, {"$10000000000000000", ~0ull, false, 0},
      {"", ~0ull, false, 0},               {"$", ~0ull, false, 0},
      {"+1", ~0ull, false, 0},             {" 1", ~0ull, false, 0},
      {"12a", ~0ull, false, 0},
  };
  for (const auto& n : numbers) {
    uint64_t value = 0;
    EXPECT_EQ(ParseRegistryNumber(n.text, n.max, value), n.ok) << n.text;
    if (n.ok) {
      EXPECT_EQ(value, n.value) << n.text;
    }
  }
  std::vector<uint8_t> bytes;
  // Binary data is pairs of hex digits separated by one or more blanks. Any other digit count, or
  // a comma, is refused.
  EXPECT_TRUE(ParseRegistryBinary("01 a2  FF", bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x01, 0xA2, 0xFF}));
  // bytes still holds three bytes from the last call. Ending empty shows that a call replaces the
  // vector's contents.
  EXPECT_TRUE(ParseRegistryBinary("", bytes));
  EXPECT_TRUE(bytes.empty());
  for (const char* bad : {"1", "012", "01 2", "zz", "01,02"}) EXPECT_FALSE(ParseRegistryBinary(bad, bytes)) << bad;
  // {break} splits in any case, and a trailing {break} gives a final empty string. Other constants
  // stay in place for later expansion.
  EXPECT_EQ(SplitMultiSz("a{break}{app}\\b{BREAK}"), (std::vector<std::string>{"a", "{app}\\b", ""}));
  // An escaped brace keeps "{{break}" from splitting.
  EXPECT_EQ(SplitMultiSz("{{break}x"), (std::vector<std::string>{"{{break}x"}));
  // Empty data gives one empty string, not an empty list.
  EXPECT_EQ(SplitMultiSz(""), (std::vector<std::string>{""}));
}

}  // namespace
}  // namespace wendrix
