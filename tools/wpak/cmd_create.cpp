// create: writes files and directory trees into a new archive.
#include <cstdio>
#include <filesystem>
#include <set>

#include "compress/archive_writer.h"
#include "compress/exceptions.h"
#include "compress/string_list.h"
#include "input_files.h"
#include "progress_bar.h"
#include "wpak.h"

namespace wpak {
namespace {

// Names compare without regard to letter case when files are selected, so two that differ
// only in case could not both be expanded.
void RefuseDuplicateNames(const std::vector<InputFile>& files) {
  std::set<std::string> seen;
  for (const auto& f : files)
    if (!seen.insert(wendrix::UpperCase(f.storedName)).second)
      throw UsageError("two files would be stored as " + f.storedName);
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
  RefuseDuplicateNames(files);

  ProgressBar progress;
  if (progress.Enabled()) archiver.OnShowProgress = [&](int32_t& percent) { progress.Update(percent); };
  const InputFile* current = nullptr;
  int64_t packed = 0;
  try {
    wendrix::TFileStream out(archivePath, wendrix::TFileMode::fmCreate);
    try {
      wendrix::TArchiveWriter writer(archiver, out, method);
      for (const auto& f : files) {
        current = &f;
        progress.Begin(f.storedName);
        packed += writer.AddDiskFile(f.storedName, f.path).CompressedSize;
      }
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
