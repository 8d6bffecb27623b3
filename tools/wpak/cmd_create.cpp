// create: writes files and directory trees into a new archive.
#include <cstdio>
#include <filesystem>
#include <map>

#include "compress/archive/archive_pipeline.h"
#include "compress/archive/archive_writer.h"
#include "compress/exceptions.h"
#include "compress/string_list.h"
#include "input_files.h"
#include "progress_bar.h"
#include "wpak.h"

namespace wpak {
namespace {

// Names compare without regard to letter case when files are selected, so of two that differ
// only in case just one could be expanded. Each clash is named; with skip the first file is
// kept and the others are left out, otherwise the input is refused. Returns false when refused.
bool ResolveCaseClashes(std::vector<InputFile>& files, bool skip) {
  std::map<std::string, const InputFile*> seen;
  std::vector<InputFile> kept;
  bool clash = false;
  for (const auto& f : files) {
    auto [it, fresh] = seen.emplace(wendrix::UpperCase(f.storedName), &f);
    if (fresh) {
      kept.push_back(f);
      continue;
    }
    clash = true;
    if (skip)
      PrintError(f.path, "name differs only in letter case from " + it->second->path + ", skipped");
    else
      PrintError(f.path, "name differs only in letter case from " + it->second->path +
                             "; an archive cannot hold both");
  }
  if (clash && !skip) {
    std::fputs("wpak: no archive written; --skip-case-clashes keeps the first of each such pair\n", stderr);
    return false;
  }
  files = std::move(kept);
  return true;
}

}  // namespace

int RunCreate(const Options& options) {
  const std::string& archivePath = options.operands[0];
  const uint8_t method = MethodNumber(options.method);
  wendrix::TArchiver archiver;
  archiver.Key = ReadKey(options);

  std::vector<InputFile> files;
  try {
    files = CollectInputFiles({options.operands.begin() + 1, options.operands.end()}, archivePath);
  } catch (const std::runtime_error& e) {
    PrintError("", e.what());
    return kExitDataError;
  }
  if (!ResolveCaseClashes(files, options.skipCaseClashes)) return kExitDataError;
  OrderForMethod(method, files);

  ProgressBar progress;
  if (progress.Enabled()) archiver.OnShowProgress = [&](int32_t& percent) { progress.Update(percent); };
  const InputFile* current = nullptr;
  int64_t packed = 0;
  try {
    wendrix::TFileStream out(archivePath, wendrix::TFileMode::fmCreate);
    try {
      wendrix::TArchiveWriter writer(archiver, out, method);
      ConfigureWriter(options, writer);
      std::vector<wendrix::TDiskFileToAdd> toAdd;
      toAdd.reserve(files.size());
      for (const auto& f : files) toAdd.push_back({f.storedName, f.path, std::nullopt});
      wendrix::AddDiskFiles(
          writer, toAdd, CodingThreads(),
          [&](size_t i) {
            current = &files[i];
            progress.Begin(files[i].storedName);
          },
          [&](size_t, const wendrix::TFileRecord& r) { packed += r.CompressedSize; });
      current = nullptr;
      writer.Finish();
      if (std::fflush(out.Handle()) != 0) throw wendrix::EWriteError("Stream write error: " + archivePath);
      progress.Clear();
      const int64_t expanded = writer.TotalSize();
      std::printf("%zu file%s, %lld bytes stored in %lld (%.1f%%)\n", files.size(), files.size() == 1 ? "" : "s",
                  static_cast<long long>(expanded), static_cast<long long>(packed),
                  expanded > 0 ? 100.0 * static_cast<double>(packed) / static_cast<double>(expanded) : 0.0);
    } catch (...) {
      // No half-written archive is left behind.
      std::error_code ec;
      std::filesystem::remove(archivePath, ec);
      throw;
    }
  } catch (const std::exception& e) {
    progress.Clear();
    PrintError(archivePath, std::string(e.what()) + (current ? " (file " + current->path + ")" : ""));
    return kExitDataError;
  }
  return kExitOk;
}

}  // namespace wpak
