// A destination folder read as Windows reads it, without asking the machine anything: its root
// (a drive or a network share) and the names below it, with "." and ".." resolved the way the
// system resolves them, so that what is checked, created and logged is the folder the files
// really land in.
#pragma once
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace wendrix {

struct TDestinationPath {
  // "C:\Apps\Wendrix", "\\server\share\Wendrix"; a drive's root keeps its backslash ("C:\"), a
  // share's root has none ("\\server\share").
  std::string full;
  size_t rootLength = 0;  // of "C:" (letter in capitals) or "\\server\share"
  bool IsRoot() const { return full.size() <= rootLength + 1; }
  bool IsShare() const { return rootLength > 2; }
  std::string Root() const { return full.substr(0, rootLength); }
  const std::string& Full() const { return full; }
};

struct TParsedDestination {
  TDestinationPath path;  // meaningful only when problem is empty
  // Empty when the text names a full path; else why it does not, as a clause for a message
  // ("it is not a full path").
  std::string problem;
  bool relative = false;  // the problem is that it depends on the current folder
  bool empty = false;     // nothing but blanks was given
};

// Reads a typed destination: blanks around it are dropped, '/' counts as '\', repeated
// backslashes as one. Refused: empty text, relative forms ("dir", "\dir", "C:dir"), "\\?\" and
// "\\.\" paths, a share without its name, control characters and < > : " | ? * in a name,
// names ending in a dot or a blank (Windows would drop them, so the folder made would not be
// the one named), and the names Windows keeps for devices (CON, NUL, COM1...). A ".." above
// the root stays at the root, as it does on Windows.
TParsedDestination ParseDestination(std::string_view typed);

// The text as typed, with '/' read as '\' and the blanks around it dropped.
std::string TidyDestinationText(std::string_view typed);

// Folder names compare as Windows compares them here: ASCII letters without regard to case.
bool SameFolder(const TDestinationPath& a, const TDestinationPath& b);
// `path` is `folder` or lies below it.
bool WithinFolder(const TDestinationPath& path, const TDestinationPath& folder);

// The parts one after the other (one call, not a chain of concatenations: the setup is a
// download, and messages are built in many places).
std::string Cat(std::initializer_list<std::string_view> parts);

// The number of UTF-16 code units that the UTF-8 text takes, as Windows counts a path's
// length (a byte that is not valid UTF-8 counts as one).
size_t Utf16Length(std::string_view text);

}  // namespace wendrix
