#include "app/core/previous_install.h"

#include <algorithm>
#include <string_view>

#include "app/core/install_log_lines.h"
#include "compress/file_system.h"
#include "compress/string_list.h"
#include "win32/core/text_encoding.h"

namespace wendrix {

namespace {

constexpr size_t kMaxLogBytes = 4 << 20;

bool BelowFolder(std::string_view path, std::string_view folder) {
  if (path.size() <= folder.size() || !SameText(path.substr(0, folder.size()), folder)) return false;
  std::string_view rest = path.substr(folder.size());
  if (!text::IsValidUtf8(rest) || rest.find('/') != std::string_view::npos) return false;
  if (std::any_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; })) return false;
  while (true) {
    const size_t slash = rest.find('\\');
    const std::string_view name = rest.substr(0, slash);
    if (name.empty() || name == "." || name == "..") return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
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
                                         const std::string& destDir) {
  std::vector<std::string> carried;
  if (std::find(oldLines.begin(), oldLines.end(), AppNameLine(programName)) == oldLines.end()) return carried;
  for (const std::string& line : oldLines)
    for (std::string_view prefix : {std::string_view(kCopyPrefix), std::string_view(kCreateFilePrefix)})
      if (line.starts_with(prefix) && BelowFolder(std::string_view(line).substr(prefix.size()), destDir))
        carried.push_back(line);
  return carried;
}

}  // namespace wendrix
