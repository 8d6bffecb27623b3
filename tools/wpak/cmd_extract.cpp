// extract: expands every file, or the names given, below the target directory. Stored names
// that would leave it are refused by the engine (its safe default stays on).
#include <cstdio>

#include "archive_io.h"
#include "compress/archive/archive.h"
#include "compress/exceptions.h"
#include "progress_bar.h"
#include "wpak.h"
#include "compress/io/file_system.h"

namespace wpak {

int RunExtract(const Options& options) {
  const std::string& archivePath = options.operands[0];
  wendrix::TArchiver archiver;
  archiver.Key = ReadKey(options);
  archiver.MakeDirectories = true;
  archiver.ExceptionOnFileError = true;
  archiver.CheckSpaceBeforeExpand = true;
  archiver.RemoveFailedFiles = true;  // a file that failed must not pass for a good one
  archiver.ExpandThreads = CodingThreads();  // wpak's progress bar never asks to stop
  archiver.SetTargetPath(options.targetDir);

  // Every name asked for must be there before anything is written.
  wendrix::TStringList listed;
  int64_t listedTotal = 0;
  int64_t headerTotal = 0;
  try {
    auto stream = OpenArchive(archiver, archivePath, true);
    archiver.ListArchiveFiles(stream.get(), &listed);
    stream->SetPosition(0);
    headerTotal = HeaderTotalSize(archiver, *stream);
  } catch (const std::exception& e) {
    PrintError(archivePath, FailureMessage(e, ""));
    return kExitDataError;
  }
  for (int i = 0; i < listed.Count(); ++i)
    listedTotal = wendrix::AddSizes(listedTotal, static_cast<const wendrix::TCompressedFileInfo*>(listed.Objects(i))->ExpandedSize);
  wendrix::TStringList selection;
  for (size_t i = 1; i < options.operands.size(); ++i) {
    const std::string stored = StoredNameFromCommandLine(options.operands[i]);
    if (listed.IndexOf(stored) < 0) {
      PrintError(archivePath, options.operands[i] + ": not in the archive");
      return kExitDataError;
    }
    selection.Add(stored);
  }

  ProgressBar progress;
  std::string current;
  const std::string& target = archiver.TargetPath();
  archiver.OnCheckFile = [&](std::string& path, wendrix::TCProcessMode) {
    // A name from an archive written in a code page lands under its UTF-8 spelling.
    if (path.compare(0, target.size(), target) == 0)
      path = target + wendrix::StoredNameAsUtf8(path.substr(target.size()));
    current = path.compare(0, target.size(), target) == 0 ? path.substr(target.size()) : path;
    progress.Begin(current);
  };
  if (progress.Enabled()) archiver.OnShowProgress = [&](int32_t& percent) { progress.Update(percent); };
  try {
    auto stream = OpenArchive(archiver, archivePath);
    archiver.ExpandArchive(stream.get(), selection.Count() > 0 ? &selection : nullptr);
  } catch (const std::exception& e) {
    progress.Clear();
    PrintError(archivePath, FailureMessage(e, current));
    return kExitDataError;
  }
  progress.Clear();
  if (listedTotal < headerTotal) {
    PrintError(archivePath, EndsEarlyMessage(listedTotal, headerTotal));
    return kExitDataError;
  }
  return kExitOk;
}

}  // namespace wpak
