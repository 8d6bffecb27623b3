/*
 * Each split searches backwards for the last backslash or colon, so a drive-only path such as "C:"
 * splits just after its colon.
 */
#include "shell/core/path_text.h"

namespace wendrix {

namespace {
constexpr char kPathDelimiter = '\\';
constexpr std::string_view kDelimiters = "\\:";
}  // namespace

std::string ExtractFilePath(std::string_view path) {
  const size_t last = path.find_last_of(kDelimiters);
  // Examples: "C:file.txt" gives "C:", and "readme" gives an empty string.
  return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

std::string ExtractFileName(std::string_view path) {
  const size_t last = path.find_last_of(kDelimiters);
  return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != kPathDelimiter) result += kPathDelimiter;
  return result;
}

std::string ExcludeTrailingBackslash(std::string_view path) {
  // Removes a single backslash only: "D:\Apps\\" becomes "D:\Apps\", and "\" becomes empty.
  if (!path.empty() && path.back() == kPathDelimiter) path.remove_suffix(1);
  return std::string(path);
}

}  // namespace wendrix
