/*
 * Replaces the {name} constants in configuration text by folders and names the first one that
 * cannot be replaced. One walk serves both: ConstantsFault runs it without output and with empty
 * folders, ExpandConstants with the real folders and a string to fill. Names match
 * case-insensitively against a fixed table whose {auto...} names follow the folders' scope.
 */
#include "app/core/setup_constants.h"

#include <string>

namespace wendrix {
namespace {

// Only a is lower-cased, so b must already be lower case, as every table name is: ("App", "app")
// matches, ("app", "App") does not.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// The folder a constant's name stands for; nullptr for an unknown name.
const std::string* Folder(std::string_view name, const TConstantFolders& f) {
  const bool user = f.scope == TInstallScope::User;
  struct TEntry {
    const char* name;
    const std::string* folder;
  };
  const TEntry entries[] = {
      {"app", &f.app},
      {"group", &f.group},
      {"userdesktop", &f.userdesktop},
      {"commondesktop", &f.commondesktop},
      {"userprograms", &f.userprograms},
      {"commonprograms", &f.commonprograms},
      {"userappdata", &f.userappdata},
      {"localappdata", &f.localappdata},
      {"commonappdata", &f.commonappdata},
      {"userdocs", &f.userdocs},
      {"sys", &f.sys},
      {"win", &f.win},
      {"pf", &f.pf},
      {"sendto", &f.sendto},
      {"autodesktop", user ? &f.userdesktop : &f.commondesktop},
      {"autoprograms", user ? &f.userprograms : &f.commonprograms},
      {"autoappdata", user ? &f.userappdata : &f.commonappdata},
  };
  for (const TEntry& e : entries)
    if (SameName(name, e.name)) return e.folder;
  return nullptr;
}

// Walks the text once for both the check and the expansion; stops at the first fault.
std::string Walk(std::string_view text, const TConstantFolders& folders, std::string* out) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '{') {
      if (out) out->push_back(text[i]);
      continue;
    }
    // "{{" gives one '{'; a lone '}' is copied as plain text.
    if (i + 1 < text.size() && text[i + 1] == '{') {
      if (out) out->push_back('{');
      ++i;
      continue;
    }
    // The name runs to the next '}': "{}" looks up an empty name and fails as unknown.
    const size_t end = text.find('}', i + 1);
    if (end == std::string_view::npos) {
      // After a fault the rest, from its '{' on, is copied as it stands, and later constants stay
      // unexpanded.
      if (out) out->append(text.substr(i));
      return "a { without its }";
    }
    const std::string_view name = text.substr(i + 1, end - i - 1);
    const std::string* folder = Folder(name, folders);
    if (!folder) {
      if (out) out->append(text.substr(i));
      return "unknown constant {" + std::string(name) + "}";
    }
    if (out) out->append(*folder);
    i = end;
  }
  return {};
}

}  // namespace

std::string ConstantsFault(std::string_view text) { return Walk(text, TConstantFolders{}, nullptr); }

std::string ExpandConstants(std::string_view text, const TConstantFolders& folders) {
  std::string out;
  out.reserve(text.size());
  Walk(text, folders, &out);
  return out;
}

}  // namespace wendrix
