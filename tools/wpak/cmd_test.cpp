// test: expands every file into nothing and reports each one.
#include <cstdio>

#include "archive_io.h"
#include "compress/archive/archive_check.h"
#include "progress_bar.h"
#include "wpak.h"

namespace wpak {

// Returns kExitOk only when the archive opened, no file reported an error and the check did not
// end early; any other outcome gives kExitDataError.
int RunTest(const Options& options) {
  const std::string& archivePath = options.operands[0];
  wendrix::TArchiver archiver;
  archiver.Key = ReadKey(options);
  ProgressBar progress;
  // Without an enabled bar, the archiver gets no progress callback at all.
  if (progress.Enabled()) archiver.OnShowProgress = [&](int32_t& percent) { progress.Update(percent); };

  wendrix::TArchiveCheck check;
  try {
    auto stream = OpenArchive(archiver, archivePath, true);
    check = wendrix::CheckArchive(archiver, *stream, [&](const std::string& name, const wendrix::TFileRecord&,
                                                         const std::string& error) {
      // The bar is cleared before each report so the line is not printed over it.
      progress.Clear();
      if (error.empty()) {
        std::printf("OK      %s\n", name.c_str());
      } else {
        std::printf("FAILED  %s: %s\n", name.c_str(), error.c_str());
        // A failed file shows up twice: in the list on standard output, and on standard error with
        // the archive path.
        PrintError(archivePath, error + " (file " + name + ")");
      }
      std::fflush(stdout);
    });
  } catch (const std::exception& e) {
    progress.Clear();
    PrintError(archivePath, FailureMessage(e, ""));
    return kExitDataError;
  }
  // Example: three files, one of them failed, prints "3 files tested, 1 failed".
  std::printf("%d file%s tested, %d failed\n", check.Files, check.Files == 1 ? "" : "s", check.Failed);
  // Even when no file failed, an archive that ends early counts as damaged.
  if (check.EndsEarly()) {
    PrintError(archivePath, EndsEarlyMessage(check.ExpandedTotal, check.HeaderTotal));
    return kExitDataError;
  }
  return check.Failed == 0 ? kExitOk : kExitDataError;
}

}  // namespace wpak
