// The one rule a destination passes before anything is created, written or logged, for the
// wizard's destination page and for "/D=" alike: a full path on a drive, "." and ".." resolved;
// not on a network share (the uninstaller removes only from a drive), not a drive's root, not the Windows folder or anything in it, not
// one of the system's own folders itself (Program Files, the user profile, Desktop, Documents,
// AppData...), no name Windows refuses, and short enough for the product's longest file name.
// A folder that passes but already holds files of something else is reported as foreign: the
// wizard asks before using it, a quiet install goes on.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace wendrix {

// The longest path Windows takes for a file, and for a folder (room kept for an 8.3 name).
inline constexpr size_t kMaxFilePathLength = 259;
inline constexpr size_t kMaxFolderPathLength = 247;

// A folder of the system that is never a destination itself; `name` names it in the message.
struct TSystemFolder {
  std::string path;
  std::string name;  // "Program Files", "Desktop"...
};

enum class TFolderContents { Missing, Empty, NotEmpty };

// What the rule needs of the machine; the Windows side asks the system, tests use a table.
class TDestinationMachine {
 public:
  virtual ~TDestinationMachine() = default;
  virtual std::string WindowsDirectory() const = 0;
  // Program Files (both of them), the user profile and its known folders, ProgramData.
  virtual std::vector<TSystemFolder> SystemFolders() const = 0;
  // Where a relative path would lead, for the message that refuses it.
  virtual std::string CurrentDirectory() const = 0;
  // Missing also when a file stands in the folder's place (the installation reports that).
  virtual TFolderContents Contents(const std::string& folder) const = 0;
  // The start of a file, at most maxBytes; nullopt when it cannot be read.
  virtual std::optional<std::string> ReadFileStart(const std::string& path, size_t maxBytes) const = 0;
  // The "UninstallString" of the product's uninstall entry; nullopt when there is none.
  virtual std::optional<std::string> UninstallString(const std::string& productId) const = 0;
};

// What the product puts below its destination, for the length limit and the earlier-install
// test. Lengths in UTF-16 code units, as Windows counts them.
struct TDestinationNeeds {
  std::string programName;       // the folder's name the refusal of a parent folder suggests
  std::string longestFile;       // the longest path of a file written below the destination
  size_t longestFolderName = 0;  // the longest path of a folder made below it (0: none)
  // An install log or uninstall entry of this id (product_id.h) marks our own folder; empty:
  // the programName is the id.
  std::string productId;
};

struct TDestinationCheck {
  std::string folder;   // the full form, to create, install into and log
  std::string refusal;  // empty when accepted; else the message, naming the folder and the reason
  bool foreign = false;  // accepted, exists and holds files, but no earlier installation of ours
  bool Accepted() const { return refusal.empty(); }
};

TDestinationCheck CheckDestination(const std::string& typed, const TDestinationMachine& machine,
                                   const TDestinationNeeds& needs);

// The wizard's question for a foreign folder.
std::string ForeignFolderQuestion(const std::string& folder);

// The folder of the install log that an uninstall command line names (its last quoted
// argument, or its last word); empty when it names none.
std::string LoggedFolder(const std::string& uninstallString);

}  // namespace wendrix
