// Path rules of the uninstaller. The install log names what it may delete; a path from it is
// used only when it is an absolute path on a local drive ("X:\...") without a parent step, so
// that a damaged or forged log cannot point outside a drive's tree or at a network share or
// device. Comparison follows Windows: ASCII letters without regard to case, one separator.
#pragma once
#include <string>
#include <string_view>

namespace wendrix::unwend {

// Empty when `path` is acceptable, else why it is not. Acceptable: drive letter, colon,
// backslash, then names without control characters, without < > " | ? * : and without a name
// made only of dots and blanks (".", "..", ". ." and the like, which Windows resolves to the
// same or the parent folder). Repeated backslashes are allowed: the setup writes them when
// the destination was chosen with a trailing backslash.
std::string LocalPathProblem(std::string_view path);
inline bool IsLocalPath(std::string_view path) { return LocalPathProblem(path).empty(); }

// One backslash between names, '/' read as '\', no trailing backslash except after the drive
// ("C:\\A\\\B\" -> "C:\A\B"). Case is kept.
std::string CanonicalPath(std::string_view path);

// Same file or folder by name: canonical forms equal without regard to ASCII case.
bool SamePath(std::string_view a, std::string_view b);

// The folder holding `path` (canonical), empty for a drive root.
std::string ParentFolder(std::string_view path);

// The last name of `path` (canonical).
std::string LastName(std::string_view path);

// True when `path` lies below `folder` (not equal to it).
bool IsInside(std::string_view path, std::string_view folder);

// ASCII-only case folding, as Windows compares file and key names here.
std::string AsciiLower(std::string_view text);
bool SameText(std::string_view a, std::string_view b);

}  // namespace wendrix::unwend
