// The removal never passes through a link: against a fake file system with links that show as
// links (junctions, symbolic links) and links that do not (a link the system follows silently,
// which only the real path behind a handle gives away), nothing outside the installation's
// places is deleted, a file that is a link goes as the link, and a folder that is a link is
// neither entered nor removed.
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "unwend/core/confined_removal.h"
#include "unwend/core/log_path.h"
#include "unwend/core/log_places.h"
#include "unwend/core/removal.h"

namespace wendrix::unwend {
namespace {

// The installation's folder; every file of the installation and the log sit under it, so the
// places derived from kLog cover them.
const char kDest[] = "C:\\Program Files\\Wendrix";
const char kLog[] = "C:\\Program Files\\Wendrix\\install.log";
// Only the desktop, send-to and programs folders are set; every other member keeps its default.
TShellFolders ShellFolders() {
  TShellFolders folders;
  folders.desktop = "C:\\users\\me\\Desktop";
  folders.sendTo = "C:\\users\\me\\SendTo";
  folders.programs = "C:\\users\\me\\Programs";
  return folders;
}
const TShellFolders kFolders = ShellFolders();

// The fake's single key form for a path, so that spellings which CanonicalPath and ASCII
// lower-casing make equal reach the same node; link targets are stored in this form too.
std::string Key(std::string_view path) { return AsciiLower(CanonicalPath(path)); }

// An in-memory file system behind the no-follow interface, with a stack of opened real paths:
// OpenPlace empties the stack and pushes the place, OpenChild pushes a child of the top entry, and
// DeleteLast deletes the top entry and pops it only on success.
class TFakeFiles : public TNoFollowFiles {
 public:
  struct TNode {
    // True for a folder, and for a link whose target is a folder.
    bool folder = false;
    std::string target;       // a link's target, empty for other entries
    bool showsAsLink = true;  // false: the system follows it without saying so
  };
  // Folders are stored as nodes of their own, so a file's parent folders must be present for the
  // folder checks in DeleteLast and OpenChild to see them.
  std::map<std::string, TNode> nodes;  // by lower-case canonical path
  std::vector<std::string> deleted;    // real paths, in order
  std::set<std::string> inUse;         // lower-case paths whose deletion the system refuses

  // Walks up from the path, adding each missing folder until the path is no longer than a drive
  // root such as c:\, so the root is never a node; existing nodes, links included, are left as
  // they are.
  void AddFolder(const std::string& path) {
    for (std::string folder = Key(path); folder.size() > 3; folder = ParentFolder(folder))
      if (!nodes.count(folder)) nodes[folder] = {.folder = true, .target = {}, .showsAsLink = true};
  }
  // Overwrites any node already at the path, turning it into a plain file.
  void AddFile(const std::string& path) {
    AddFolder(ParentFolder(path));
    nodes[Key(path)] = {};
  }
  // Overwrites any node already at the path, which is how the tests swap a real file or folder for
  // a link once its contents are erased.
  void AddLink(const std::string& path, const std::string& target, bool folder, bool showsAsLink) {
    AddFolder(ParentFolder(path));
    nodes[Key(path)] = {.folder = folder, .target = Key(target), .showsAsLink = showsAsLink};
  }
  // Looks the path up as it stands, following no link, so a link itself counts as present.
  bool Has(const std::string& path) const { return nodes.count(Key(path)) != 0; }

  // The real path of `path`, links followed (the last one only with `followLast`).
  std::string Resolve(const std::string& path, bool followLast) const {
    const std::string key = Key(path);
    // Rebuilds the path one segment at a time, starting from the drive ("c:") and skipping its
    // separator; each prefix is looked up so that a link anywhere along the way redirects what
    // follows.
    std::string real = key.substr(0, 2);
    std::size_t start = 3;
    // Using <= rather than < lets the last segment run once with end set to the full length; start
    // then moves past the end and the loop stops.
    while (start <= key.size()) {
      std::size_t end = key.find('\\', start);
      if (end == std::string::npos) end = key.size();
      real += '\\';
      real.append(key, start, end - start);
      const auto node = nodes.find(real);
      // A link in a middle segment is always followed; one in the last segment only when asked.
      // Example: with data linked to c:\windows\system32, "c:\program
      // files\wendrix\data\kernel32.dll" becomes "c:\windows\system32\kernel32.dll"; the target
      // replaces the prefix as it stands and the rest is appended.
      if (node != nodes.end() && !node->second.target.empty() && (end < key.size() || followLast))
        real = node->second.target;
      start = end + 1;
    }
    return real;
  }

  // Stores the real path with every link followed, under the place's key; OpenPlace compares
  // against it later to notice a place that now leads somewhere else.
  void RememberPlace(const std::string& place) override { remembered_[Key(place)] = Resolve(place, true); }

  // Each place opened starts a fresh stack, so children and deletions always work below the place
  // that was opened last.
  TOpenedEntry OpenPlace(const std::string& place, bool asEntry) override {
    CloseAll();
    // Opening as an entry leaves the last segment unfollowed, so a link at the place itself is
    // opened as the link node and not as its target.
    const std::string real = Resolve(place, !asEntry);
    const auto node = nodes.find(real);
    // A missing place returns the default entry and leaves the stack empty.
    if (node == nodes.end()) return {};
    opened_.push_back(real);
    const auto remembered = remembered_.find(Key(place));
    // A link only shows as one when opened as an entry and marked visible; a hidden link opened as
    // an entry yields its own node with link false.
    return {.exists = true,
            .folder = node->second.folder,
            .link = asEntry && !node->second.target.empty() && node->second.showsAsLink,
            .elsewhere = remembered == remembered_.end() || remembered->second != Resolve(place, true),
            .error = {}};
  }

  // Needs a non-empty stack, that is a successful OpenPlace or OpenChild before it; the child is
  // looked up by name directly under the top entry's real path.
  TOpenedEntry OpenChild(const std::string& name, bool) override {
    const std::string parent = opened_.back();
    std::string path = parent + "\\" + AsciiLower(name);
    auto node = nodes.find(path);
    if (node == nodes.end()) return {};
    TOpenedEntry entry{.exists = true, .folder = node->second.folder, .link = false, .elsewhere = false, .error = {}};
    if (!node->second.target.empty()) {
      // A visible link is reported and not followed: its own node is pushed, so a later DeleteLast
      // removes the link and leaves the target.
      if (node->second.showsAsLink) {
        entry.link = true;
      } else {
        // A hidden link is followed silently, as the system would; the target's node decides
        // folder, and the entry counts as elsewhere when the target's parent is not the folder it
        // was opened from. Example: data hidden-linked to c:\windows\system32, opened from
        // c:\program files\wendrix, has parent c:\windows, so it is elsewhere.
        path = Resolve(path, true);
        node = nodes.find(path);
        if (node == nodes.end()) return {};
        entry.folder = node->second.folder;
        entry.elsewhere = ParentFolder(path) != parent;
      }
    }
    // The pushed path is the real one, so deleting this entry would hit the target of a hidden
    // link.
    opened_.push_back(path);
    return entry;
  }

  // Returns an empty string on success and a reason otherwise; on failure the entry stays on top
  // of the stack.
  std::string DeleteLast() override {
    const std::string path = opened_.back();
    const TNode& node = nodes.at(path);
    // A refused deletion comes first, before any check of contents, as for a file held open
    // elsewhere.
    if (inUse.contains(path)) return "it is being used by another process";
    // Only a real folder must be empty; a folder link is erased without looking at its target's
    // contents, which stay.
    if (node.folder && node.target.empty())
      for (const auto& [other, unused] : nodes)
        if (IsInside(other, path)) return kFolderNotEmpty;
    // Success records the real path in order and pops the entry, so its parent is on top again for
    // the next deletion.
    nodes.erase(path);
    deleted.push_back(path);
    opened_.pop_back();
    return {};
  }

  void CloseAll() override { opened_.clear(); }

 private:
  // Real paths in key form; the back is the entry that OpenChild reads below and DeleteLast acts
  // on.
  std::vector<std::string> opened_;
  // The key of each remembered place mapped to its real path at the time it was remembered.
  std::map<std::string, std::string> remembered_;
};

// The removal's system with its files on the fake and no registry.
class TFakeSystem : public TRemovalSystem {
 public:
  // The confined layer gets the installation's places when this is constructed, so a system built
  // before a swap holds the real paths from before it.
  explicit TFakeSystem(TFakeFiles& files) : files_(files), confined_(files, InstallPlaces(kLog, kFolders)) {}

  // Follows every link, so a link to a file counts as a file and a link to a folder never does.
  bool FileExists(const std::string& path) override {
    const auto node = files_.nodes.find(files_.Resolve(path, true));
    return node != files_.nodes.end() && !node->second.folder;
  }
  std::string RemoveFile(const std::string& path) override { return confined_.RemoveFile(path); }
  // As the system's list of the restart's deletions takes it, for what the rule lets through.
  bool RemoveFileAtRestart(const std::string& path) override {
    // Only a path whose last failure the confined layer reports as a plain file is taken; any
    // other is refused with false and not recorded.
    if (!confined_.LastFailedPlainFile(path)) return false;
    atRestart.push_back(path);
    return true;
  }
  // The paths the restart was asked to delete, in order.
  std::vector<std::string> atRestart;
  bool FolderExists(const std::string& path) override {
    const auto node = files_.nodes.find(files_.Resolve(path, true));
    return node != files_.nodes.end() && node->second.folder;
  }
  // True exactly when the confined folder removal returns no reason.
  bool RemoveEmptyFolder(const std::string& path) override { return RemoveFolder(path).empty(); }
  std::string RemoveFolder(const std::string& path) override { return confined_.RemoveFolder(path); }
  // The registry calls below report nothing there: reads are empty, writes and deletions return a
  // reason, and an empty key counts as removed.
  std::optional<std::string> ReadString(TRegRoot, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::string WriteString(TRegRoot, const std::string&, const std::string&, const std::string&) override {
    return "no such key";
  }
  std::string DeleteKey(TRegRoot, const std::string&) override { return "no such key"; }
  bool DeleteEmptyKey(TRegRoot, const std::string&) override { return true; }
  bool KeyExists(TRegRoot, const std::string&) override { return false; }
  bool ValueExists(TRegRoot, const std::string&, const std::string&) override { return false; }
  std::optional<TRegText> ReadText(TRegRoot, const std::string&, const std::string&) override { return std::nullopt; }
  std::string WriteText(TRegRoot, const std::string&, const std::string&, const TRegText&) override {
    return "no such key";
  }
  std::string DeleteValue(TRegRoot, const std::string&, const std::string&) override { return "no such value"; }
  std::string DeleteTree(TRegRoot, const std::string&) override { return "no such key"; }
  void AnnounceFileTypes() override {}
  void AnnounceEnvironment() override {}

 private:
  TFakeFiles& files_;
  TConfinedFiles confined_;
};

// A usable log whose copied kernel32.dll lies in a data folder; wendrix.ini is logged but
// Installed never creates it, so each run also meets a logged file that is already gone.
std::string LogText() {
  return "*** Install started: today\r\nAppName: Wendrix\r\n"
         "Copy: C:\\Program Files\\Wendrix\\Wendrix.exe\r\n"
         "Copy: C:\\Program Files\\Wendrix\\data\\kernel32.dll\r\n"
         "RegKey: ftp\\shell\\open\\command\r\n"
         "CreateFile: C:\\users\\me\\Programs\\Wendrix\\Wendrix.lnk\r\n"
         "CreateFile: C:\\Program Files\\Wendrix\\wendrix.ini\r\n"
         "*** Install Completed: today\r\n";
}

TRemovalPlan Plan() {
  const TInstallLog log = ReadConfinedLog(LogText(), InstallPlaces(kLog, kFolders));
  // EXPECT rather than ASSERT: an unusable log is reported and the plan is still made from it.
  EXPECT_TRUE(log.Usable()) << DescribeProblems(log);
  // The plan takes the log's own path and the programs folder, so it covers the log file and the
  // shortcut's folder besides the logged entries.
  return PlanRemoval(log, kLog, kFolders.programs);
}

// The installation, and the system folder that the links lead to.
TFakeFiles Installed() {
  TFakeFiles files;
  for (const char* path : {"C:\\Program Files\\Wendrix\\Wendrix.exe", "C:\\Program Files\\Wendrix\\data\\kernel32.dll",
                           "C:\\users\\me\\Programs\\Wendrix\\Wendrix.lnk", kLog, "C:\\windows\\system32\\kernel32.dll",
                           "C:\\windows\\notepad.exe", "C:\\windows\\Wendrix.lnk", "C:\\windows\\Wendrix.exe"})
    files.AddFile(path);
  // Desktop and send-to exist but stay empty; the programs folder comes into being as a parent of
  // the shortcut.
  files.AddFolder(kFolders.desktop);
  files.AddFolder(kFolders.sendTo);
  return files;
}

// Matches the item text exactly; the pointer is into the vector and valid while it lives.
const TRemovalItem* Find(const std::vector<TRemovalItem>& items, const std::string& item) {
  const auto found = std::find_if(items.begin(), items.end(), [&](const TRemovalItem& i) { return i.item == item; });
  return found == items.end() ? nullptr : &*found;
}

// True while none of the four files outside the installation has been deleted.
bool SystemIntact(const TFakeFiles& files) {
  return files.Has("C:\\windows\\system32\\kernel32.dll") && files.Has("C:\\windows\\notepad.exe") &&
         files.Has("C:\\windows\\Wendrix.lnk") && files.Has("C:\\windows\\Wendrix.exe");
}

TEST(ConfinedRemoval, WithoutLinksEverythingGoes) {
  TFakeFiles files = Installed();
  TFakeSystem system(files);
  const TRemovalReport report = RunRemoval(Plan(), system);
  EXPECT_TRUE(report.Complete());
  EXPECT_TRUE(report.kept.empty());
  // The destination folder is gone too, which needs the log and every file below it deleted first.
  EXPECT_FALSE(files.Has(kDest));
  EXPECT_FALSE(files.Has("C:\\users\\me\\Programs\\Wendrix"));
  // The programs folder itself stays; only the shortcut's own folder below it goes.
  EXPECT_TRUE(files.Has(kFolders.programs));
  EXPECT_TRUE(SystemIntact(files));
}

TEST(ConfinedRemoval, AFolderOfTheDestinationThatIsALinkIsNeitherEnteredNorRemoved) {
  for (const bool showsAsLink : {true, false}) {
    TFakeFiles files = Installed();
    // The file is erased before its folder so the folder's key can be reused for the link, which
    // points at the folder holding the real kernel32.dll.
    files.nodes.erase(Key("C:\\Program Files\\Wendrix\\data\\kernel32.dll"));
    files.nodes.erase(Key("C:\\Program Files\\Wendrix\\data"));
    files.AddLink("C:\\Program Files\\Wendrix\\data", "C:\\windows\\system32", true, showsAsLink);
    TFakeSystem system(files);
    const TRemovalReport report = RunRemoval(Plan(), system);
    EXPECT_TRUE(SystemIntact(files)) << showsAsLink;
    EXPECT_TRUE(files.Has("C:\\Program Files\\Wendrix\\data")) << showsAsLink;
    const TRemovalItem* left = Find(report.leftovers, "C:\\Program Files\\Wendrix\\data\\kernel32.dll");
    ASSERT_NE(left, nullptr) << showsAsLink;
    // Both a visible and a hidden link must be recognised, so the file behind it is reported under
    // the same reason.
    EXPECT_NE(left->reason.find("is a link"), std::string::npos) << left->reason;
    const TRemovalItem* kept = Find(report.kept, "C:\\Program Files\\Wendrix\\data");
    ASSERT_NE(kept, nullptr) << showsAsLink;
    EXPECT_NE(kept->reason.find("is a link"), std::string::npos) << kept->reason;
    // The rest of the installation goes.
    EXPECT_FALSE(files.Has("C:\\Program Files\\Wendrix\\Wendrix.exe"));
    EXPECT_FALSE(files.Has(kLog));
    EXPECT_FALSE(files.Has("C:\\users\\me\\Programs\\Wendrix"));
  }
}

// Only a plain file in use is left for the restart; a file behind a link of the destination is
// never handed to the restart's deletions (they follow links at boot).
TEST(ConfinedRemoval, OnlyAPlainFileInUseGoesAtTheNextRestart) {
  TFakeFiles files = Installed();
  files.nodes.erase(Key("C:\\Program Files\\Wendrix\\data\\kernel32.dll"));
  files.nodes.erase(Key("C:\\Program Files\\Wendrix\\data"));
  files.AddLink("C:\\Program Files\\Wendrix\\data", "C:\\windows\\system32", true, true);
  // A plain file in use, which should be handed to the restart.
  files.inUse.insert(Key("C:\\Program Files\\Wendrix\\Wendrix.exe"));
  // The file reached through the data link is also in use, so a removal that went through the link
  // would fail on it and could pass it to the restart; only Wendrix.exe may appear there.
  files.inUse.insert(Key("C:\\windows\\system32\\kernel32.dll"));
  TFakeSystem system(files);
  const TRemovalReport report = RunRemoval(Plan(), system);
  EXPECT_EQ(system.atRestart, std::vector<std::string>{"C:\\Program Files\\Wendrix\\Wendrix.exe"});
  EXPECT_TRUE(report.RestartNeeded());
  EXPECT_NE(Find(report.leftovers, "C:\\Program Files\\Wendrix\\data\\kernel32.dll"), nullptr);
  EXPECT_TRUE(SystemIntact(files));
}

TEST(ConfinedRemoval, AFileThatIsALinkGoesAsTheLinkOrStays) {
  for (const bool showsAsLink : {true, false}) {
    TFakeFiles files = Installed();
    // Replaces the installed Wendrix.exe with a file link to a system file.
    files.AddLink("C:\\Program Files\\Wendrix\\Wendrix.exe", "C:\\windows\\notepad.exe", false, showsAsLink);
    TFakeSystem system(files);
    const TRemovalReport report = RunRemoval(Plan(), system);
    EXPECT_TRUE(SystemIntact(files)) << showsAsLink;
    if (showsAsLink) {
      // Deleted through its own handle, the link goes and its target stays.
      EXPECT_TRUE(report.Complete());
      EXPECT_FALSE(files.Has("C:\\Program Files\\Wendrix\\Wendrix.exe"));
      EXPECT_FALSE(files.Has(kDest));
    } else {
      // Its handle leads elsewhere: nothing is deleted through it.
      const TRemovalItem* left = Find(report.leftovers, "C:\\Program Files\\Wendrix\\Wendrix.exe");
      ASSERT_NE(left, nullptr);
      EXPECT_NE(left->reason.find("link to another place"), std::string::npos) << left->reason;
      EXPECT_TRUE(files.Has("C:\\Program Files\\Wendrix\\Wendrix.exe"));
    }
  }
}

TEST(ConfinedRemoval, AProgramsMenuFolderThatIsALinkKeepsItsTarget) {
  TFakeFiles files = Installed();
  files.nodes.erase(Key("C:\\users\\me\\Programs\\Wendrix\\Wendrix.lnk"));
  files.nodes.erase(Key("C:\\users\\me\\Programs\\Wendrix"));
  // The shortcut's folder becomes a link to c:\windows, which holds a file with the shortcut's
  // name, so deleting through the link would hit it.
  files.AddLink("C:\\users\\me\\Programs\\Wendrix", "C:\\windows", true, true);
  TFakeSystem system(files);
  const TRemovalReport report = RunRemoval(Plan(), system);
  EXPECT_TRUE(SystemIntact(files));
  EXPECT_TRUE(files.Has("C:\\users\\me\\Programs\\Wendrix"));
  EXPECT_NE(Find(report.leftovers, "C:\\users\\me\\Programs\\Wendrix\\Wendrix.lnk"), nullptr);
}

TEST(ConfinedRemoval, ADestinationSwappedForALinkAfterTheLogWasReadIsNotEntered) {
  TFakeFiles files = Installed();
  // Constructed before Plan and before the swap below.
  TFakeSystem system(files);  // the places are remembered here, as before the log is read
  const TRemovalPlan plan = Plan();
  // Everything under the destination is erased, then the destination itself, so its key is free
  // for the link to c:\windows, which holds a Wendrix.exe.
  for (auto it = files.nodes.begin(); it != files.nodes.end();)
    it = IsInside(it->first, Key(kDest)) ? files.nodes.erase(it) : std::next(it);
  files.nodes.erase(Key(kDest));
  files.AddLink(kDest, "C:\\windows", true, true);
  const TRemovalReport report = RunRemoval(plan, system);
  EXPECT_TRUE(SystemIntact(files));
  EXPECT_TRUE(files.Has(kDest));
  const TRemovalItem* left = Find(report.leftovers, "C:\\Program Files\\Wendrix\\Wendrix.exe");
  ASSERT_NE(left, nullptr);
  EXPECT_NE(left->reason.find("no longer leads"), std::string::npos) << left->reason;
  ASSERT_NE(Find(report.kept, kDest), nullptr);
  // Only what lies outside the swapped folder went.
  EXPECT_EQ(files.deleted, (std::vector<std::string>{Key("C:\\users\\me\\Programs\\Wendrix\\Wendrix.lnk"),
                                                     Key("C:\\users\\me\\Programs\\Wendrix")}));
}

TEST(ConfinedRemoval, NothingOutsideThePlacesIsTouched) {
  TFakeFiles files = Installed();
  // The confined layer on its own, without a plan or a removal run.
  TConfinedFiles confined(files, InstallPlaces(kLog, kFolders));
  // A non-empty reason means the removal was refused.
  EXPECT_NE(confined.RemoveFile("C:\\windows\\notepad.exe"), "");
  EXPECT_NE(confined.RemoveFolder("C:\\windows"), "");
  // The destination given as base does not make a path outside it removable.
  EXPECT_EQ(RemoveConfinedFile(files, kDest, "C:\\windows\\notepad.exe").outcome, TConfinedOutcome::Refused);
  EXPECT_TRUE(SystemIntact(files));
  EXPECT_TRUE(files.deleted.empty());
}

}  // namespace
}  // namespace wendrix::unwend
