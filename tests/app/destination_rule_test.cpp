// The destination rule against a machine laid out in a table: every refused form with its
// reason, the accepted ones in their full form, the length limit, and which existing folders
// count as foreign. Also the wizard's side of it (error box, question) through fake boxes.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/core/destination_gate.h"
#include "app/core/destination_path.h"
#include "app/core/destination_rule.h"

namespace wendrix {
namespace {

// Tests CheckDestination, AdmitDestination, LoggedFolder and Utf16Length against a machine
// described in maps. Its system folders sit under a profile path with non-ASCII UTF-8 letters. The
// rule tests compare three things: the refusal text word for word, the normalized folder of
// accepted input, and the foreign flag. The machine records each folder whose contents are asked,
// so a test can tell which inputs reached the file system. The gate tests script the answers to
// confirmation boxes and compare the boxes shown, in order.
constexpr const char* kProfile = "C:\\users\\J\xC3\xBCrgen";  // "Jürgen"

// Answers each query from fixed values or from the three public maps, which each test fills before
// calling the rule; anything not listed in a map reads as absent.
class TFakeMachine : public TDestinationMachine {
 public:
  std::string WindowsDirectory() const override { return "C:\\windows"; }
  std::vector<TSystemFolder> SystemFolders() const override {
    const std::string profile = kProfile;
    return {{"C:\\Program Files", "Program Files"},
            {"C:\\Program Files (x86)", "Program Files (x86)"},
            {profile, "user profile"},
            {profile + "\\Desktop", "Desktop"},
            {profile + "\\Documents", "Documents"},
            {profile + "\\AppData\\Roaming", "AppData"},
            {profile + "\\AppData", "AppData"},
            {"C:\\ProgramData", "ProgramData"}};
  }
  std::string CurrentDirectory() const override { return "C:\\src\\checkout"; }
  // The folder is logged before the lookup, so refused inputs can be shown to ask nothing; a
  // folder not in the map reads as Missing.
  TFolderContents Contents(const std::string& folder) const override {
    contentsAsked.push_back(folder);
    const auto found = contents.find(folder);
    return found == contents.end() ? TFolderContents::Missing : found->second;
  }
  // Returns at most maxBytes of the listed text, the way a read of the file's start would; paths
  // not in the map give no value.
  std::optional<std::string> ReadFileStart(const std::string& path, size_t maxBytes) const override {
    const auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second.substr(0, maxBytes);
  }
  // The map is keyed by whatever name the rule looks up with: the product name in the test without
  // an id, the id in the test with one.
  std::optional<std::string> UninstallString(const std::string& programName) const override {
    const auto found = entries.find(programName);
    if (found == entries.end()) return std::nullopt;
    return found->second;
  }

  std::map<std::string, TFolderContents> contents;
  std::map<std::string, std::string> files;
  std::map<std::string, std::string> entries;  // program name -> UninstallString
  // Mutable because Contents is const yet records each call.
  mutable std::vector<std::string> contentsAsked;
};

// Product name, the longest file path inside the product, 6 (the length of Backup, the folder that
// holds that file), and an empty id, so the folder's ownership is judged by the product name.
TDestinationNeeds Needs() { return TDestinationNeeds{"Wendrix", "Backup\\whatsnew.txt", 6, ""}; }

TEST(DestinationRuleTest, RefusedFormsNameTheFolderAndTheReason) {
  struct Case {
    const char* typed;
    const char* message;
  };
  const Case cases[] = {
      {"", "No destination folder is given: choose the folder to install into."},
      {"   ", "No destination folder is given: choose the folder to install into."},
      {"relative\\dir",
       "The folder relative\\dir cannot be used: it is not a full path, and here it would mean "
       "C:\\src\\checkout\\relative\\dir."},
      {"..\\Wendrix",
       "The folder ..\\Wendrix cannot be used: it is not a full path, and here it would mean "
       "C:\\src\\Wendrix."},
      {"\\Apps\\Wendrix", "The folder \\Apps\\Wendrix cannot be used: it is not a full path, as it names no drive."},
      {"C:Apps", "The folder C:Apps cannot be used: it is not a full path but depends on the current folder of drive C:."},
      {"d:", "The folder d: cannot be used: it is not a full path but depends on the current folder of drive D:."},
      {"C:\\", "The folder C:\\ cannot be used: it is the root of drive C:. Choose a folder of its own inside it, such "
               "as C:\\Wendrix."},
      {"d:/", "The folder D:\\ cannot be used: it is the root of drive D:. Choose a folder of its own inside it, such "
              "as D:\\Wendrix."},
      {"C:\\A\\..\\..", "The folder C:\\ (given as C:\\A\\..\\..) cannot be used: it is the root of drive C:. Choose a "
                        "folder of its own inside it, such as C:\\Wendrix."},
      {"\\\\server\\share", "The folder \\\\server\\share cannot be used: it is the root of the share "
                            "\\\\server\\share. Choose a folder of its own inside it, such as "
                            "\\\\server\\share\\Wendrix."},
      {"\\\\server\\share\\", "The folder \\\\server\\share cannot be used: it is the root of the share "
                              "\\\\server\\share. Choose a folder of its own inside it, such as "
                              "\\\\server\\share\\Wendrix."},
      {"\\\\server", "The folder \\\\server cannot be used: it names no share (a share is given as \\\\server\\share)."},
      {"\\\\server\\\\share", "The folder \\\\server\\\\share cannot be used: it names no share (a share is given as "
                              "\\\\server\\share)."},
      {"\\\\?\\C:\\Apps", "The folder \\\\?\\C:\\Apps cannot be used: paths that begin with \\\\?\\ or \\\\.\\ are not "
                          "taken; give a folder such as C:\\Apps."},
      {"\\\\.\\PhysicalDrive0", "The folder \\\\.\\PhysicalDrive0 cannot be used: paths that begin with \\\\?\\ or "
                                "\\\\.\\ are not taken; give a folder such as C:\\Apps."},
      {"C:\\windows", "The folder C:\\windows cannot be used: it is the Windows folder."},
      {"c:\\WINDOWS\\", "The folder C:\\WINDOWS cannot be used: it is the Windows folder."},
      {"C:\\windows\\system32\\Wendrix",
       "The folder C:\\windows\\system32\\Wendrix cannot be used: it lies inside the Windows folder C:\\windows."},
      {"C:\\Apps\\..\\Windows\\.\\Fonts", "The folder C:\\Windows\\Fonts (given as C:\\Apps\\..\\Windows\\.\\Fonts) "
                                          "cannot be used: it lies inside the Windows folder C:\\windows."},
      {"C:\\Program Files", "The folder C:\\Program Files cannot be used: it is the Program Files folder itself. Choose "
                            "a folder of its own inside it, such as C:\\Program Files\\Wendrix."},
      {"C:\\program files (x86)\\", "The folder C:\\program files (x86) cannot be used: it is the Program Files (x86) "
                                    "folder itself. Choose a folder of its own inside it, such as C:\\program files "
                                    "(x86)\\Wendrix."},
      {"C:\\ProgramData", "The folder C:\\ProgramData cannot be used: it is the ProgramData folder itself. Choose a "
                          "folder of its own inside it, such as C:\\ProgramData\\Wendrix."},
      {"C:\\Apps\\a<b", "The folder C:\\Apps\\a<b cannot be used: the character < is not allowed in a folder's name."},
      {"C:\\Apps\\what?", "The folder C:\\Apps\\what? cannot be used: the character ? is not allowed in a folder's "
                          "name."},
      {"C:\\Apps\\a:b", "The folder C:\\Apps\\a:b cannot be used: the character : is not allowed in a folder's name."},
      {"C:\\Apps\\\"x\"", "The folder C:\\Apps\\\"x\" cannot be used: the character \" is not allowed in a folder's "
                          "name."},
      {"C:\\Apps\\a|b*", "The folder C:\\Apps\\a|b* cannot be used: the character | is not allowed in a folder's "
                         "name."},
      {"C:\\Apps\\a\tb", "The folder C:\\Apps\\a\tb cannot be used: a name in it holds a control character."},
      {"C:\\Apps\\Wendrix.", "The folder C:\\Apps\\Wendrix. cannot be used: the name \"Wendrix.\" ends in a dot, which "
                             "Windows drops."},
      {"C:\\Apps \\Wendrix", "The folder C:\\Apps \\Wendrix cannot be used: the name \"Apps \" ends in a blank, which "
                             "Windows drops."},
      {"C:\\Apps\\...", "The folder C:\\Apps\\... cannot be used: the name \"...\" ends in a dot, which Windows drops."},
      {"C:\\Apps\\con", "The folder C:\\Apps\\con cannot be used: \"con\" is a name Windows keeps for a device."},
      {"C:\\NUL.txt\\Wendrix", "The folder C:\\NUL.txt\\Wendrix cannot be used: \"NUL.txt\" is a name Windows keeps for "
                               "a device."},
      {"C:\\Apps\\com7", "The folder C:\\Apps\\com7 cannot be used: \"com7\" is a name Windows keeps for a device."},
      {"C:\\Apps\\LPT1 .log", "The folder C:\\Apps\\LPT1 .log cannot be used: \"LPT1 .log\" is a name Windows keeps for "
                              "a device."},
      {"C:\\Apps\\COM0", "The folder C:\\Apps\\COM0 cannot be used: \"COM0\" is a name Windows keeps for a device."},
      {"C:\\Apps\\conin$", "The folder C:\\Apps\\conin$ cannot be used: \"conin$\" is a name Windows keeps for a "
                           "device."},
      // The uninstaller takes only an install log on a drive.
      {"\\\\server\\share\\Wendrix", "The folder \\\\server\\share\\Wendrix cannot be used: it lies on the network "
                                  "share \\\\server\\share, from which the product could not be uninstalled; choose a "
                                  "folder on a drive (a share mapped to a drive letter will do)."},
      {"//fs01/apps$/Tools/Wendrix/", "The folder \\\\fs01\\apps$\\Tools\\Wendrix cannot be used: it lies on the network share "
                                      "\\\\fs01\\apps$, from which the product could not be uninstalled; choose a folder on "
                                      "a drive (a share mapped to a drive letter will do)."},
  };
  // One machine serves every case, so the list of asked folders grows over the whole loop and the
  // check after it covers all cases at once.
  TFakeMachine machine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TDestinationCheck check = CheckDestination(c.typed, machine, Needs());
    EXPECT_FALSE(check.Accepted());
    EXPECT_EQ(check.refusal, c.message);
    // A refused folder is never also marked foreign.
    EXPECT_FALSE(check.foreign);
  }
  // Refused forms never reach the file system.
  EXPECT_TRUE(machine.contentsAsked.empty());
}

TEST(DestinationRuleTest, TheUserProfileAndItsKnownFoldersAreRefusedOnlyThemselves) {
  TFakeMachine machine;
  const std::string profile = kProfile;
  const struct {
    std::string folder;
    const char* name;
  } refused[] = {{profile, "user profile"},
                 {profile + "\\Desktop", "Desktop"},
                 {profile + "\\documents\\", "Documents"},
                 {profile + "\\AppData", "AppData"},
                 {profile + "\\AppData\\Roaming", "AppData"}};
  for (const auto& r : refused) {
    SCOPED_TRACE(r.folder);
    const TDestinationCheck check = CheckDestination(r.folder, machine, Needs());
    EXPECT_NE(check.refusal.find(std::string("cannot be used: it is the ") + r.name + " folder itself"),
              std::string::npos)
        << check.refusal;
  }
  // Folders below a known one, or deeper inside Program Files, pass unchanged, since each is
  // already typed in its full form.
  for (const std::string& own : {profile + "\\Wendrix", profile + "\\Desktop\\Wendrix",
                                 profile + "\\AppData\\Roaming\\Wendrix", std::string("C:\\Program Files\\Common\\Wendrix")}) {
    SCOPED_TRACE(own);
    const TDestinationCheck check = CheckDestination(own, machine, Needs());
    EXPECT_TRUE(check.Accepted()) << check.refusal;
    EXPECT_EQ(check.folder, own);
  }
}

TEST(DestinationRuleTest, AcceptedFormsComeOutInTheirFullForm) {
  struct Case {
    std::string typed;
    std::string folder;
  };
  // Twenty levels, each a seven-character prefix plus one or two digits, give 2 + 80 + 90 = 172
  // characters, well under both limits, so only the depth is tested.
  std::string deep = "D:";
  for (int level = 0; level < 20; ++level) deep += "\\level " + std::to_string(level);
  // Accepted input is trimmed, its drive letter uppercased, slashes turned into backslashes, and
  // doubled and trailing separators dropped. Names that only begin like windows or con, or begin
  // with a dot, are allowed. UTF-8 names come through byte for byte.
  const Case cases[] = {
      {"C:\\Program Files\\Wendrix", "C:\\Program Files\\Wendrix"},
      {"C:\\Program Files\\My Tools\\Wendrix FTP", "C:\\Program Files\\My Tools\\Wendrix FTP"},
      {"C:\\Programme\\\xC3\x9C" "berall \xC3\x96l\\Wendrix", "C:\\Programme\\\xC3\x9C" "berall \xC3\x96l\\Wendrix"},
      {"E:\\\xE8\xBD\xAF\xE4\xBB\xB6\\Wendrix", "E:\\\xE8\xBD\xAF\xE4\xBB\xB6\\Wendrix"},
      {deep, deep},
      // ".." and "." resolved as Windows resolves them; ".." above the root stays at the root.
      {"C:\\A\\..\\..\\B", "C:\\B"},
      {"C:\\Apps\\.\\Tools\\..\\Wendrix", "C:\\Apps\\Wendrix"},
      {"d:/Apps//Wendrix/", "D:\\Apps\\Wendrix"},
      {"  C:\\Apps\\Wendrix  ", "C:\\Apps\\Wendrix"},
      {"C:\\windowsapps\\Wendrix", "C:\\windowsapps\\Wendrix"},
      {"C:\\Apps\\console\\Wendrix", "C:\\Apps\\console\\Wendrix"},
      {"C:\\Apps\\.hidden\\Wendrix", "C:\\Apps\\.hidden\\Wendrix"},
  };
  TFakeMachine machine;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const TDestinationCheck check = CheckDestination(c.typed, machine, Needs());
    EXPECT_TRUE(check.Accepted()) << check.refusal;
    EXPECT_EQ(check.folder, c.folder);
    // A folder not in the contents map reads as Missing, which is never foreign.
    EXPECT_FALSE(check.foreign);
  }
}

TEST(DestinationRuleTest, TheLengthLimitLeavesRoomForTheLongestFileAndFolder) {
  TFakeMachine machine;
  // "Backup\whatsnew.txt" is 19 characters: with the backslash before it, a folder of 239
  // characters makes a file path of 259, the longest Windows takes.
  const auto folderOf = [](size_t length, const std::string& letter) {
    // Starts at the 3-character root. With a one-byte letter the loop alone reaches the length and
    // the padding is empty; a longer letter can leave a gap that x fills.
    std::string folder = "C:\\";
    while (folder.size() + letter.size() <= length) folder += letter;
    return folder + std::string(length - folder.size(), 'x');
  };
  EXPECT_EQ(folderOf(239, "y").size(), 239u);
  // Its folder Backup reaches only 239 + 1 + 6 = 246, so here the file limit decides.
  EXPECT_TRUE(CheckDestination(folderOf(239, "y"), machine, Needs()).Accepted());
  const TDestinationCheck over = CheckDestination(folderOf(240, "y"), machine, Needs());
  EXPECT_FALSE(over.Accepted());
  EXPECT_NE(over.refusal.find("it is too long: the product's files in it would have paths of 260 characters, and "
                              "Windows takes at most 259."),
            std::string::npos)
      << over.refusal;

  // Windows counts UTF-16 units: "é" (2 bytes) is one, a letter beyond the BMP (4 bytes) two.
  const std::string accent = "\xC3\xA9";
  const std::string clef = "\xF0\x9D\x84\x9E";
  // 3 + 233 + 3 = 239 units although the text is 242 bytes, so the limit counts units, not bytes.
  EXPECT_TRUE(CheckDestination("C:\\" + std::string(236 - 3, 'a') + accent + accent + accent, machine, Needs())
                  .Accepted());
  // 3 + 234 + 2 + 1 = 240 units: the clef's two units push it one over.
  EXPECT_FALSE(CheckDestination("C:\\" + std::string(237 - 3, 'a') + clef + accent, machine, Needs()).Accepted());
  // 3 + 233 + 2 + 1 = 239 units, exactly at the limit again.
  EXPECT_TRUE(CheckDestination("C:\\" + std::string(239 - 6, 'a') + clef + accent, machine, Needs()).Accepted());

  // A deep folder of the archive counts against the folder limit of 247.
  TDestinationNeeds nested{"Acme", "data\\x.dat", 40, ""};
  // 206 + 1 + 40 = 247 for the deepest folder, while the file data\x.dat needs only 206 + 1 + 10 =
  // 217, so the folder limit decides.
  EXPECT_TRUE(CheckDestination(folderOf(206, "z"), machine, nested).Accepted());
  // One more character gives the 248 named in the message.
  const TDestinationCheck deep = CheckDestination(folderOf(207, "z"), machine, nested);
  EXPECT_NE(deep.refusal.find("it is too long: the product's folders in it would have paths of 248 characters, and "
                              "Windows takes at most 247."),
            std::string::npos)
      << deep.refusal;
}

TEST(DestinationRuleTest, AFolderWithOtherFilesIsForeignUnlessAnEarlierInstallationOfOursIsThere) {
  const std::string folder = "D:\\Apps\\Wendrix";
  struct Case {
    const char* what;
    TFolderContents contents;
    const char* log;    // install.log's text; nullptr: none
    const char* entry;  // Wendrix's UninstallString; nullptr: none
    bool foreign;
  };
  // Only a non-empty folder can be foreign. It counts as an earlier installation when its
  // install.log names the product in an AppName line, even without a final line break. It also
  // counts when an UninstallString's last argument lies in this folder, whatever its case and
  // despite a doubled backslash.
  const Case cases[] = {
      {"missing", TFolderContents::Missing, nullptr, nullptr, false},
      {"empty", TFolderContents::Empty, nullptr, nullptr, false},
      {"other files", TFolderContents::NotEmpty, nullptr, nullptr, true},
      {"our log", TFolderContents::NotEmpty, "*** Install started: 1/2/2026 10:00:00\r\nAppName: Wendrix\r\n", nullptr,
       false},
      {"our log cut short", TFolderContents::NotEmpty, "*** Install started: 1/2/2026\r\nAppName: Wendrix", nullptr,
       false},
      {"another product's log", TFolderContents::NotEmpty, "*** Install started: x\r\nAppName: Acme Viewer\r\n",
       nullptr, true},
      {"a log without a name", TFolderContents::NotEmpty, "notes\r\n", nullptr, true},
      {"our entry", TFolderContents::NotEmpty, nullptr, "\"C:\\windows\\unwend.exe\" \"d:\\apps\\wendrix\\install.log\"",
       false},
      {"our entry, unquoted and doubled", TFolderContents::NotEmpty, nullptr,
       "C:\\windows\\unwend.exe D:\\Apps\\Wendrix\\\\install.log", false},
      {"an entry elsewhere", TFolderContents::NotEmpty, nullptr,
       "\"C:\\windows\\unwend.exe\" \"C:\\Program Files\\Wendrix\\install.log\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh machine per case, so logs and entries do not carry over.
    TFakeMachine machine;
    machine.contents[folder] = c.contents;
    if (c.log) machine.files[folder + "\\install.log"] = c.log;
    if (c.entry) machine.entries["Wendrix"] = c.entry;
    // Typed with a trailing backslash, yet the asked list below must hold the folder without it,
    // asked exactly once even when the log and the entry are read too.
    const TDestinationCheck check = CheckDestination(folder + "\\", machine, Needs());
    EXPECT_TRUE(check.Accepted()) << check.refusal;
    EXPECT_EQ(check.foreign, c.foreign);
    EXPECT_EQ(machine.contentsAsked, std::vector<std::string>{folder});
  }
}

// Two publishers' products of one name: the folder is ours only by our id, in the log or the entry.
TEST(DestinationRuleTest, AnotherPublishersProductOfTheSameNameIsForeign) {
  const std::string folder = "D:\\Apps\\Viewer";
  // Every case's entry points into this folder, so only the key it is stored under decides.
  const std::string entry = "\"D:\\Apps\\Viewer\\Uninstall Viewer.exe\" \"D:\\Apps\\Viewer\\install.log\"";
  const struct {
    const char* what;
    const char* log;
    const char* entryKey;
    bool foreign;
  } cases[] = {
      {"our log", "*** Install started: x\r\nAppName: Viewer\r\nAppId: Zorbit Works/Viewer\r\n", nullptr, false},
      {"their log", "*** Install started: x\r\nAppName: Viewer\r\nAppId: Quillo Labs/Viewer\r\n", nullptr, true},
      {"a log of the bare name", "*** Install started: x\r\nAppName: Viewer\r\n", nullptr, true},
      {"our entry", nullptr, "Zorbit Works/Viewer", false},
      {"their entry", nullptr, "Quillo Labs/Viewer", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeMachine machine;
    machine.contents[folder] = TFolderContents::NotEmpty;
    if (c.log) machine.files[folder + "\\install.log"] = c.log;
    if (c.entryKey) machine.entries[c.entryKey] = entry;
    // With an id given, a log must carry that id in an AppId line; AppName alone no longer makes
    // the folder ours.
    const TDestinationCheck check =
        CheckDestination(folder, machine, TDestinationNeeds{"Viewer", "viewer.exe", 0, "Zorbit Works/Viewer"});
    EXPECT_TRUE(check.Accepted()) << check.refusal;
    EXPECT_EQ(check.foreign, c.foreign);
  }
}

TEST(DestinationRuleTest, LoggedFolderIsTheFolderOfTheLastArgument) {
  // Quotes are stripped and the folder of the last argument comes back without its trailing
  // backslash.
  EXPECT_EQ(LoggedFolder("\"C:\\windows\\unwend.exe\" \"C:\\Program Files\\Wendrix\\install.log\""),
            "C:\\Program Files\\Wendrix");
  EXPECT_EQ(LoggedFolder("C:\\windows\\unwend.exe D:\\W\\install.log"), "D:\\W");
  // A single quoted argument is itself the last one, so the program's own folder comes back.
  EXPECT_EQ(LoggedFolder("\"C:\\windows\\unwend.exe\""), "C:\\windows");
  // No backslash means no folder, so the result is empty, as it is for a lone quote or empty text.
  EXPECT_EQ(LoggedFolder("unwend.exe"), "");
  EXPECT_EQ(LoggedFolder("\""), "");
  EXPECT_EQ(LoggedFolder(""), "");
}

TEST(DestinationPathTest, Utf16LengthCountsAsWindowsDoes) {
  EXPECT_EQ(Utf16Length(""), 0u);
  EXPECT_EQ(Utf16Length("C:\\Apps"), 7u);
  EXPECT_EQ(Utf16Length("\xC3\xBC"), 1u);              // ü
  EXPECT_EQ(Utf16Length("\xE8\xBD\xAF"), 1u);          // a CJK letter
  EXPECT_EQ(Utf16Length("\xF0\x9D\x84\x9E"), 2u);      // a surrogate pair
  // Each of the two bytes fails to start valid UTF-8 and so counts one unit.
  EXPECT_EQ(Utf16Length("\xFF\xC3"), 2u);              // bytes that are no UTF-8 count one each
  // The incomplete sequence falls back to one unit per byte, hence 2 and not 1.
  EXPECT_EQ(Utf16Length("\xE8\xBD"), 2u);              // a letter cut short
}

// Boxes of the wizard: what was shown and asked, answers from a script.
class TFakeDialogs : public TDestinationDialogs {
 public:
  void ShowError(const std::string& text) override { shown.push_back("error: " + text); }
  // Answers from the script front to back; once the script is used up, every further box gets
  // Neither.
  TConfirmAnswer Confirm(const std::string& text) override {
    shown.push_back("confirm: " + text);
    if (answers.empty()) return TConfirmAnswer::Neither;
    const TConfirmAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<std::string> shown;
  std::deque<TConfirmAnswer> answers;
};

TEST(DestinationGateTest, ARefusedFolderIsExplainedAndKeepsThePage) {
  TFakeMachine machine;
  TFakeDialogs dialogs;
  // A refusal yields no folder and shows exactly one error box carrying the rule's text.
  EXPECT_EQ(AdmitDestination("C:\\windows", machine, Needs(), dialogs), std::nullopt);
  EXPECT_EQ(dialogs.shown,
            std::vector<std::string>{"error: The folder C:\\windows cannot be used: it is the Windows folder."});
}

TEST(DestinationGateTest, AForeignFolderIsAskedAboutOnce) {
  // The question names the normalized folder D:\Data, not the typed d:\Data\.
  const std::string question = "confirm: The folder D:\\Data is not empty. Install into it anyway?";
  struct Case {
    TConfirmAnswer answer;
    std::optional<std::string> folder;
  };
  // Only Yes admits the folder; No and Neither both keep the page, and each answer comes after
  // exactly one question.
  for (const Case& c : {Case{TConfirmAnswer::Yes, "D:\\Data"}, Case{TConfirmAnswer::No, std::nullopt},
                        Case{TConfirmAnswer::Neither, std::nullopt}}) {
    TFakeMachine machine;
    machine.contents["D:\\Data"] = TFolderContents::NotEmpty;
    TFakeDialogs dialogs;
    dialogs.answers = {c.answer};
    EXPECT_EQ(AdmitDestination("d:\\Data\\.", machine, Needs(), dialogs), c.folder);
    EXPECT_EQ(dialogs.shown, std::vector<std::string>{question});
  }
}

TEST(DestinationGateTest, AnAcceptedFolderAsksNothing) {
  TFakeMachine machine;
  // An empty folder is not foreign, so no question is asked and the resolved path comes back
  // directly.
  machine.contents["D:\\Apps\\Wendrix"] = TFolderContents::Empty;
  TFakeDialogs dialogs;
  EXPECT_EQ(AdmitDestination("D:\\Apps\\Tools\\..\\Wendrix", machine, Needs(), dialogs), "D:\\Apps\\Wendrix");
  EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace wendrix
