// Path text rules shared by the wizard and the directory browser. Paths are plain single-byte
// text joined by concatenation; nothing here touches the file system.
#pragma once
#include <string>
#include <string_view>

namespace wendrix {

// The directory part of a path: everything up to and including its last backslash or drive
// colon; empty when it has neither ("C:\Program Files\Wendrix" -> "C:\Program Files\").
std::string ExtractFilePath(std::string_view path);

// The text after the last backslash or drive colon (all of it when there is neither).
std::string ExtractFileName(std::string_view path);

// path with one backslash at its end: appended only when the last character is not one
// (an empty path becomes "\").
std::string IncludeTrailingBackslash(std::string_view path);

// path without one trailing backslash, when it has one.
std::string ExcludeTrailingBackslash(std::string_view path);

}  // namespace wendrix
