/*
 * Turns command-line paths into the list of files an archive will hold. Each file gets a stored
 * name whose parts are joined by backslashes, plus the index of the path it came from.
 * CollectInputFiles fixes each path's base name, then Collector walks it: AddEntry decides what to
 * do by the entry's own kind and what a link leads to, and AddTree reads a directory whole, sorts
 * it and recurses through AddEntry. The archive being written is recognised by name and file
 * identity and left out. OrderForMethod then regroups each path's files for solid methods.
 */
#include "input_files.h"

#include "compress/method/run_method.h"
#include "compress/lzm/solid_writer.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace wpak {
namespace {

namespace fs = std::filesystem;

void Skip(const fs::path& path, const char* why) {
  std::fprintf(stderr, "wpak: %s: %s, skipped\n", path.string().c_str(), why);
}

// A backslash separates names in an archive, so it cannot be part of one.
bool FitsInArchive(const std::string& name) {
#ifdef _WIN32
  (void)name;
  return true;
#else
  return name.find('\\') == std::string::npos;
#endif
}

struct Collector {
  fs::path skip;
  std::string skipName;
  std::vector<InputFile> files;

  bool IsSkipped(const fs::path& path) {
    std::error_code ec;
    // The cheap name comparison runs first, so fs::equivalent, which touches the file system, only
    // runs for entries named like the skipped file. An error in it gives false, and the entry is
    // kept.
    return !skipName.empty() && path.filename().string() == skipName && fs::equivalent(path, skip, ec);
  }

  void AddFile(const fs::path& path, const std::string& stored) {
    if (!IsSkipped(path)) files.push_back({path.string(), stored});
  }

  void AddEntry(const fs::path& path, const std::string& stored) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(path, ec);
    // symlink_status describes the entry itself and status what it leads to. A broken link's
    // target is neither a file nor a directory, so it is reported as a link to nothing.
    const fs::file_status target = fs::status(path, ec);
    if (fs::is_regular_file(target)) {
      AddFile(path, stored);
    } else if (fs::is_directory(target)) {
      if (fs::is_symlink(own))
        Skip(path, "link to a directory, not followed");
      else
        AddTree(path, stored);
    } else if (fs::is_symlink(own)) {
      Skip(path, "link to nothing");
    } else {
      Skip(path, "not a regular file");
    }
  }

  void AddTree(const fs::path& dir, const std::string& prefix) {
    std::vector<fs::path> entries;
    std::error_code ec;
    // The whole listing is read before sorting. The loop stops at the first error, which is then
    // raised for the directory.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
    if (ec) throw std::runtime_error(dir.string() + ": " + ec.message());
    std::sort(entries.begin(), entries.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename().string() < b.filename().string(); });
    for (const auto& entry : entries) {
      const std::string name = entry.filename().string();
      if (!FitsInArchive(name)) {
        Skip(entry, "name holds a backslash");
        continue;
      }
      // An empty prefix, as for a path ending in ".", puts the entries at the archive's top level.
      AddEntry(entry, prefix.empty() ? name : prefix + "\\" + name);
    }
  }
};

}  // namespace

std::vector<InputFile> CollectInputFiles(const std::vector<std::string>& paths, const std::string& skipPath) {
  Collector c;
  c.skip = skipPath;
  c.skipName = fs::path(skipPath).filename().string();
  for (size_t operand = 0; operand < paths.size(); ++operand) {
    const std::string& given = paths[operand];
    const size_t first = c.files.size();
    fs::path path(given);
    std::error_code ec;
    if (!fs::exists(path, ec)) throw std::runtime_error(given + ": No such file or directory");
    // "dir/" names the same as "dir"; "." and ".." give no name of their own.
    fs::path named = path;
    while (named.has_relative_path() && named.filename().empty()) named = named.parent_path();
    std::string base = named.filename().string();
    if (base == "." || base == ".." || !named.has_relative_path()) base.clear();
    if (fs::is_directory(path, ec)) {
      c.AddTree(path, base);
    } else if (base.empty() || !FitsInArchive(base)) {
      Skip(path, "name cannot be stored");
    } else {
      c.AddEntry(path, base);
    }
    // Every file this operand added is tagged with its index, so OrderForMethod can keep operands
    // apart.
    for (size_t i = first; i < c.files.size(); ++i) c.files[i].operand = operand;
  }
  return std::move(c.files);
}

void OrderForMethod(uint8_t method, std::vector<InputFile>& files) {
  if (!wendrix::IsSolidMethod(method)) return;
  std::vector<InputFile> ordered;
  ordered.reserve(files.size());
  // Each operand's files among themselves: the order of the operands stays the one given.
  for (size_t start = 0; start < files.size();) {
    size_t end = start;
    std::vector<std::string> names;
    while (end < files.size() && files[end].operand == files[start].operand) names.push_back(files[end++].storedName);
    // SolidOrder gives indexes into names, so start is added to reach the matching files.
    for (size_t i : wendrix::SolidOrder(names)) ordered.push_back(std::move(files[start + i]));
    start = end;
  }
  files = std::move(ordered);
}

}  // namespace wpak
