/*
 * Reads typed destination text into a root and resolved names without asking the machine, and
 * compares and measures the result. ParseDestination tidies the text, sorts its start into a
 * share, a drive or a refused form, then walks the names below the root, checking each with
 * NameProblem and folding "." and ".." into full. Any refusal returns at once through Problem,
 * with the path left empty. Cat and Utf16Length serve message building and length counting.
 */
#include "app/core/destination_path.h"

#include <algorithm>
#include <array>

#include "compress/string_list.h"

namespace wendrix {

namespace {

constexpr std::string_view kRefusedCharacters = "<>:\"|?*";

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = Upper(c);
  return upper;
}

// CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, also with an extension ("nul.txt") or
// blanks before it: the uninstaller's list, so that it removes whatever the setup installs.
bool IsDeviceName(std::string_view name) {
  // Only the part before the first dot counts, trailing blanks dropped: "nul .txt" gives the base
  // "NUL".
  std::string base = UpperAscii(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (std::string_view device : kPlain)
    if (base == device) return true;
  // COM and LPT need exactly one digit after them: "COM1" and "LPT0" match, "COM10" does not.
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9';
}

// Why Windows would not make a folder of exactly this name; empty when it would.
std::string NameProblem(std::string_view name) {
  for (char c : name) {
    // The first offending character decides the message; bytes 0x80 and above pass, so UTF-8 names
    // are kept.
    if (static_cast<unsigned char>(c) < 0x20) return "a name in it holds a control character";
    if (kRefusedCharacters.find(c) != std::string_view::npos)
      return Cat({"the character ", std::string_view(&c, 1), " is not allowed in a folder's name"});
  }
  // Returns before the trailing-dot test, which would refuse these; the caller resolves them.
  // Names reaching here are never empty, as every caller refuses or skips empty ones first.
  if (name == "." || name == "..") return {};
  if (name.back() == '.' || name.back() == ' ')
    return Cat({"the name \"", name, name.back() == '.' ? "\" ends in a dot" : "\" ends in a blank", ", which Windows drops"});
  if (IsDeviceName(name)) return Cat({"\"", name, "\" is a name Windows keeps for a device"});
  return {};
}

TParsedDestination Problem(std::string text, bool relative = false) {
  TParsedDestination parsed;
  parsed.problem = std::move(text);
  parsed.relative = relative;
  return parsed;
}

}  // namespace

std::string TidyDestinationText(std::string_view typed) {
  const size_t first = typed.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  std::string text(typed.substr(first, typed.find_last_not_of(' ') - first + 1));
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

TParsedDestination ParseDestination(std::string_view typed) {
  const std::string text = TidyDestinationText(typed);
  if (text.empty()) {
    TParsedDestination parsed = Problem("no folder is given");
    parsed.empty = true;
    return parsed;
  }
  TParsedDestination parsed;
  std::string_view rest;
  // Tested before the general share form so that these prefixes get their own message instead of
  // one about the server's name.
  if (text.starts_with("\\\\?\\") || text.starts_with("\\\\.\\")) {
    return Problem("paths that begin with \\\\?\\ or \\\\.\\ are not taken; give a folder such as C:\\Apps");
  } else if (text.starts_with("\\\\")) {
    const std::string_view unc = std::string_view(text).substr(2);
    // For "\\srv\share\x": server "srv", afterServer "share\x", share "share". The min calls cover
    // a missing backslash, so a bare "\\srv" gives an empty share.
    const size_t serverEnd = std::min(unc.find('\\'), unc.size());
    const std::string_view server = unc.substr(0, serverEnd);
    const std::string_view afterServer = unc.substr(std::min(serverEnd + 1, unc.size()));
    const std::string_view share = afterServer.substr(0, std::min(afterServer.find('\\'), afterServer.size()));
    if (server.empty() || share.empty() || server == "." || server == ".." || share == "." || share == "..")
      return Problem("it names no share (a share is given as \\\\server\\share)");
    // The server and the share's names are held to the rule of any name.
    for (std::string_view name : {server, share}) {
      const std::string problem = NameProblem(name);
      if (!problem.empty()) return Problem(problem);
    }
    parsed.path.full = Cat({"\\\\", server, "\\", share});
    // rest begins at the backslash after the share, or is empty; the loop skips the empty first
    // name this gives.
    rest = afterServer.substr(share.size());
  } else if (text.size() >= 2 && IsLetter(text[0]) && text[1] == ':') {
    parsed.path.full = {Upper(text[0]), ':'};
    if (text.size() == 2 || text[2] != '\\')
      return Problem(Cat({"it is not a full path but depends on the current folder of drive ", parsed.path.full}));
    rest = std::string_view(text).substr(3);
  } else if (text[0] == '\\') {
    return Problem("it is not a full path, as it names no drive");
  } else {
    // Only this form sets relative, so the caller can say where it would lead from the current
    // folder.
    return Problem("it is not a full path", true);
  }

  std::string& full = parsed.path.full;
  parsed.path.rootLength = full.size();
  while (!rest.empty()) {
    const size_t end = std::min(rest.find('\\'), rest.size());
    const std::string_view name = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    // Empty names, from doubled or trailing backslashes, and "." are dropped: C:\a\\.\b reads as
    // C:\a\b.
    if (name.empty() || name == ".") continue;
    const std::string problem = NameProblem(name);
    if (!problem.empty()) return Problem(problem);
    // ".." cuts the last name; at the root it is ignored, so C:\..\x gives C:\x.
    if (name == "..") {
      // Not above the root, as on Windows.
      if (full.size() > parsed.path.rootLength) full.resize(full.find_last_of('\\'));
    } else {
      full = Cat({full, "\\", name});
    }
  }
  // Only a bare drive gets its backslash: "C:" becomes "C:\", while a share's root stays
  // "\\srv\share", both within IsRoot's allowance of one character.
  if (!parsed.path.IsShare() && full.size() == parsed.path.rootLength) full += '\\';
  return parsed;
}

bool SameFolder(const TDestinationPath& a, const TDestinationPath& b) { return SameText(a.full, b.full); }

bool WithinFolder(const TDestinationPath& path, const TDestinationPath& folder) {
  const std::string& inner = path.full;
  const std::string& outer = folder.full;
  return inner.size() >= outer.size() && SameText(std::string_view(inner).substr(0, outer.size()), outer) &&
         (inner.size() == outer.size() || inner[outer.size()] == '\\' || outer.ends_with('\\'));
}

std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

size_t Utf16Length(std::string_view text) {
  // Lead bytes C2-DF, E0-EF and F0-F4 begin sequences of 2, 3 and 4 bytes; a 4-byte one counts as
  // a surrogate pair (2 units), the others as 1. A lead byte whose continuation bytes are missing
  // or wrong counts as one unit and advances one byte.
  size_t units = 0;
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4;
    bool valid = i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    if (!valid) length = 1;
    units += valid && length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

}  // namespace wendrix
