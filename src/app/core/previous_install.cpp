#include "app/core/previous_install.h"

#include <algorithm>
#include <string_view>

#include "app/core/install_log_lines.h"
#include "app/core/windows_names.h"
#include "compress/file_system.h"
#include "compress/string_list.h"

namespace wendrix {

namespace {

constexpr size_t kMaxLogBytes = 4 << 20;

bool BelowFolder(std::string_view path, std::string_view folder) {
  if (folder.empty() || path.size() <= folder.size() || !SameText(path.substr(0, folder.size()), folder)) return false;
  // Every name on the way is one Windows holds as it stands ("." and ".." end in a dot).
  return WindowsNameFault(path.substr(folder.size())).empty();
}

bool DirectlyIn(std::string_view path, std::string_view folder) {
  return BelowFolder(path, folder) && path.find('\\', folder.size()) == std::string_view::npos;
}

bool IsShortcut(std::string_view path, const TShortcutFolders& links) {
  return path.size() > 4 && SameText(path.substr(path.size() - 4), ".lnk") &&
         (DirectlyIn(path, links.desktop) || DirectlyIn(path, links.sendTo) || BelowFolder(path, links.programs));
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

std::vector<std::string> CarriedLogLines(const std::vector<std::string>& oldLines, const std::string& programName,
                                         const std::string& destDir, const TShortcutFolders& links) {
  std::vector<std::string> carried;
  if (std::find(oldLines.begin(), oldLines.end(), AppNameLine(programName)) == oldLines.end()) return carried;
  for (const std::string& line : oldLines) {
    if (line.starts_with(kCopyPrefix) && BelowFolder(std::string_view(line).substr(std::size(kCopyPrefix) - 1), destDir))
      carried.push_back(line);
    if (!line.starts_with(kCreateFilePrefix)) continue;
    const std::string_view path = std::string_view(line).substr(std::size(kCreateFilePrefix) - 1);
    if (BelowFolder(path, destDir) || IsShortcut(path, links)) carried.push_back(line);
  }
  return carried;
}

}  // namespace wendrix
