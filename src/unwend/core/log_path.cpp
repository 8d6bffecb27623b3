/*
 * Checks and compares the paths the install log names. LocalPathProblem decides whether a path may
 * be used, and CanonicalPath brings its separators to one form. The other functions work on that
 * canonical form, and those that compare fold ASCII case first.
 */
#include "unwend/core/log_path.h"

namespace wendrix::unwend {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Windows drops trailing dots and blanks from a name, so "..", ". ." and "... " all climb or stay.
bool OnlyDotsAndBlanks(std::string_view name) {
  for (char c : name)
    if (c != '.' && c != ' ') return false;
  return true;
}

}  // namespace

std::string LocalPathProblem(std::string_view path) {
  if (path.size() < 3 || !IsDriveLetter(path[0]) || path[1] != ':' || !IsSeparator(path[2]))
    return "not an absolute path on a local drive";
  std::size_t start = 3;
  // i runs up to the size itself so the last name is checked at the path's end. Either separator
  // ends a name, and an empty name from doubled separators passes: "C:\a\. .\b" fails at ". .".
  for (std::size_t i = 3; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i])) {
      const unsigned char c = static_cast<unsigned char>(path[i]);
      if (c < 32) return "holds a control character";
      switch (c) {
        // A ':' is refused anywhere after the drive's own colon.
        case '<': case '>': case '"': case '|': case '?': case '*': case ':':
          return std::string("holds the character ") + static_cast<char>(c);
        default:
          break;
      }
      continue;
    }
    const std::string_view name = path.substr(start, i - start);
    if (!name.empty() && OnlyDotsAndBlanks(name)) return "holds a \"..\" or \".\" segment";
    start = i + 1;
  }
  // "C:\", "C:\\" and "C:/" all canonicalise to "C:\", which has three characters, and are
  // refused.
  if (CanonicalPath(path).size() <= 3) return "names a whole drive";
  return {};
}

std::string CanonicalPath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (IsSeparator(c)) {
      // A run of separators becomes one backslash: "C:\\/a" gives "C:\a".
      if (!out.empty() && out.back() == '\\') continue;
      out += '\\';
    } else {
      out += c;
    }
  }
  const bool driveRoot = out.size() == 3 && out[1] == ':';
  // The trailing backslash is dropped except in a drive root such as "C:\" and in a lone "\".
  if (out.size() > 1 && out.back() == '\\' && !driveRoot) out.pop_back();
  return out;
}

std::string AsciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool SameText(std::string_view a, std::string_view b) { return AsciiLower(a) == AsciiLower(b); }

bool SamePath(std::string_view a, std::string_view b) { return SameText(CanonicalPath(a), CanonicalPath(b)); }

std::string ParentFolder(std::string_view path) {
  const std::string canonical = CanonicalPath(path);
  const std::size_t slash = canonical.rfind('\\');
  // A drive root such as "C:\" and a name without a backslash have no parent.
  if (slash == std::string::npos || slash + 1 == canonical.size()) return {};
  // "C:\name" -> "C:\"; "C:\a\name" -> "C:\a"
  if (slash == 2 && canonical[1] == ':') return canonical.substr(0, 3);
  return canonical.substr(0, slash);
}

std::string LastName(std::string_view path) {
  const std::string canonical = CanonicalPath(path);
  const std::size_t slash = canonical.rfind('\\');
  return slash == std::string::npos ? canonical : canonical.substr(slash + 1);
}

bool IsInside(std::string_view path, std::string_view folder) {
  std::string inner = AsciiLower(CanonicalPath(path));
  std::string outer = AsciiLower(CanonicalPath(folder));
  if (outer.empty()) return false;
  // The added backslash keeps "C:\ab" from counting as inside "C:\a"; a drive root already ends
  // with one.
  if (outer.back() != '\\') outer += '\\';
  return inner.size() > outer.size() && inner.compare(0, outer.size(), outer) == 0;
}

}  // namespace wendrix::unwend
