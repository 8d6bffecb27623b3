#include "app/core/previous_install.h"

#include <algorithm>
#include <string_view>

#include "app/core/install_log_lines.h"
#include "compress/io/file_system.h"
#include "compress/string_list.h"
#include "win32/core/text_encoding.h"

namespace wendrix {

namespace {

constexpr size_t kMaxLogBytes = 4 << 20;

// A name the uninstaller takes as it stands: not empty, no control or reserved character, no
// trailing dot or blank ("." and ".." included), no device name. (Kept here without messages:
// the setup links no name checker of its own.)
bool PlainName(std::string_view name) {
  if (name.empty() || name.back() == '.' || name.back() == ' ') return false;
  for (char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/|?*").find(c) != std::string_view::npos)
      return false;
  std::string_view base = name.substr(0, name.find('.'));
  while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
  for (std::string_view device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (SameText(base, device)) return false;
  const bool numbered = base.size() == 4 && base[3] >= '0' && base[3] <= '9';
  return !(numbered && (SameText(base.substr(0, 3), "COM") || SameText(base.substr(0, 3), "LPT")));
}

bool BelowFolder(std::string_view path, std::string_view folder) {
  if (folder.empty() || path.size() <= folder.size() || !SameText(path.substr(0, folder.size()), folder)) return false;
  std::string_view rest = path.substr(folder.size());
  if (!text::IsValidUtf8(rest)) return false;
  while (true) {
    const size_t slash = rest.find('\\');
    if (!PlainName(rest.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

bool DirectlyIn(std::string_view path, std::string_view folder) {
  return BelowFolder(path, folder) && path.find('\\', folder.size()) == std::string_view::npos;
}

bool IsShortcut(std::string_view path, const TShortcutFolders& links) {
  return path.size() > 4 && SameText(path.substr(path.size() - 4), ".lnk") &&
         (DirectlyIn(path, links.desktop) || DirectlyIn(path, links.sendTo) || BelowFolder(path, links.programs));
}

// A full path on a drive ("C:\...") of plain names.
bool PlainFullPath(std::string_view path) {
#ifndef _WIN32
  // A POSIX host's root, as the engine there writes paths ("/tmp/x\\Folder").
  if (const size_t slash = path.find('\\'); path.starts_with('/') && slash != std::string_view::npos)
    return BelowFolder(path, path.substr(0, slash + 1));
#endif
  return path.size() > 3 && path[1] == ':' && path[2] == '\\' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && BelowFolder(path, path.substr(0, 3));
}

// The lines of the product's own sections that an upgrade carries: a folder made elsewhere, a
// registry key or value, a file type, an environment entry; each with its fields as this
// setup writes them, so that the uninstaller takes the new log whole.
bool CarriedSectionLine(std::string_view line) {
  auto rest = [&](const char* prefix) {
    return line.starts_with(prefix) ? std::optional<std::string_view>(line.substr(std::string_view(prefix).size()))
                                    : std::nullopt;
  };
  for (char c : line)
    if (static_cast<unsigned char>(c) < 0x20) return false;
  if (!text::IsValidUtf8(line)) return false;
  if (const auto path = rest(kFolderPrefix)) return PlainFullPath(*path);
  for (const char* prefix : {kRegValuePrefix, kRegTreePrefix, kRegEmptyKeyPrefix})
    if (const auto key = rest(prefix)) {
      const std::string_view keyPath = key->substr(0, key->find('|'));
      if (!(keyPath.starts_with("HKLM\\") || keyPath.starts_with("HKCU\\")) || keyPath.size() < 6) return false;
      return (prefix == kRegValuePrefix) == (key->find('|') != std::string_view::npos);
    }
  if (const auto type = rest(kFileTypePrefix)) {
    size_t bars = 0;
    for (char c : *type) bars += c == '|';
    return type->starts_with('.') && bars >= 3;
  }
  if (const auto entry = rest(kEnvAppendPrefix)) return entry->find('|') != std::string_view::npos && !entry->starts_with('|');
  if (const auto variable = rest(kEnvValuePrefix)) return !variable->empty() && !variable->starts_with('|');
  return false;
}

}  // namespace

std::vector<std::string> ReadLogLines(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* file = OpenHostFile(HostPath(path), "rb");
  if (!file) return lines;
  std::string text(kMaxLogBytes, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), file));
  std::fclose(file);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> CarriedLogLines(const std::vector<std::string>& oldLines, const std::string& productId,
                                         const std::string& destDir, const TShortcutFolders& links) {
  std::vector<std::string> carried;
  if (LoggedProductId(oldLines) != productId) return carried;
  // The folders the older version made elsewhere: the files it placed in them stay the
  // product's too, so that the folders can go once the uninstaller has emptied them.
  std::vector<std::string> madeFolders;
  for (const std::string& line : oldLines)
    if (line.starts_with(kFolderPrefix) && CarriedSectionLine(line))
      madeFolders.push_back(line.substr(std::size(kFolderPrefix) - 1) + "\\");
  auto inMadeFolder = [&](std::string_view path) {
    for (const std::string& folder : madeFolders)
      if (BelowFolder(path, folder)) return true;
    return false;
  };
  for (const std::string& line : oldLines) {
    if (line.starts_with(kCopyPrefix)) {
      const std::string_view path = std::string_view(line).substr(std::size(kCopyPrefix) - 1);
      if (BelowFolder(path, destDir) || inMadeFolder(path)) carried.push_back(line);
      continue;
    }
    if (CarriedSectionLine(line)) {
      carried.push_back(line);
      continue;
    }
    if (!line.starts_with(kCreateFilePrefix)) continue;
    const std::string_view path = std::string_view(line).substr(std::size(kCreateFilePrefix) - 1);
    if (BelowFolder(path, destDir) || IsShortcut(path, links) || inMadeFolder(path)) carried.push_back(line);
  }
  return carried;
}

}  // namespace wendrix
