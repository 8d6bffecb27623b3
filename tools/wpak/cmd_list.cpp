// list: one line per archived file.
#include <array>
#include <cstdio>
#include <string>

#include "archive_io.h"
#include "compress/archive/archive.h"
#include "compress/exceptions.h"
#include "setup_file.h"
#include "wpak.h"
#include "compress/io/file_system.h"
#include "compress/method/run_method.h"

namespace wpak {

namespace {

// Joins the four parts with dots, e.g. {1,2,0,7} gives 1.2.0.7.
std::string Dotted(const std::array<uint16_t, 4>& v) {
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

// After the INI text, as comments, so that the output still reads as a configuration.
void PrintVersion(const SetupContents& contents) {
  // A fault is printed even when no version follows, so a damaged resource is reported rather than
  // just absent.
  if (!contents.versionFault.empty()) std::printf("; Version resource: %s\n", contents.versionFault.c_str());
  if (!contents.version) return;
  const auto& v = *contents.version;
  std::printf("; Version resource (language %04X):\n", v.language);
  std::printf(";   %-18s %s\n", "FileVersion #", Dotted(v.fileVersion).c_str());
  std::printf(";   %-18s %s\n", "ProductVersion #", Dotted(v.productVersion).c_str());
  // Control bytes, newlines included, become blanks so each string stays on one commented line.
  auto oneLine = [](std::string text) {
    for (char& c : text)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return text;
  };
  for (const auto& [key, value] : v.strings)
    std::printf(";   %-18s %s\n", oneLine(key).c_str(), oneLine(value).c_str());
}

// Prints the setup's configuration text as stored, then its version resource; any read failure
// becomes one error line and kExitDataError.
int PrintConfiguration(const std::string& setupPath) {
  try {
    const SetupContents contents = ReadSetupFile(setupPath);
    std::fwrite(contents.config.data(), 1, contents.config.size(), stdout);
    PrintVersion(contents);
    return kExitOk;
  } catch (const std::exception& e) {
    PrintError(setupPath, e.what());
    return kExitDataError;
  }
}

}  // namespace

int RunList(const Options& options) {
  const std::string& archivePath = options.operands[0];
  // The operand is then a setup program, not an archive, and no listing is made.
  if (options.showConfig) return PrintConfiguration(archivePath);
  wendrix::TArchiver archiver;
  wendrix::TStringList files;
  int64_t headerTotal = 0;
  try {
    auto stream = OpenArchive(archiver, archivePath);
    archiver.ListArchiveFiles(stream.get(), &files);
    // Listing leaves the stream moved, so it is rewound before the header's total is read.
    stream->SetPosition(0);
    headerTotal = HeaderTotalSize(archiver, *stream);
  } catch (const std::exception& e) {
    PrintError(archivePath, FailureMessage(e, ""));
    return kExitDataError;
  }

  std::printf("%10s %10s %6s %-6s %-19s %-4s %-4s %s\n", "Size", "Packed", "Ratio", "Method", "Date", "Attr", "Lock",
              "Name");
  int64_t expanded = 0, packed = 0;
  for (int i = 0; i < files.Count(); ++i) {
    const auto* info = static_cast<const wendrix::TCompressedFileInfo*>(files.Objects(i));
    // AddSizes accumulates both sizes over all records for the totals line.
    expanded = wendrix::AddSizes(expanded, info->ExpandedSize);
    packed = wendrix::AddSizes(packed, info->CompressedSize);
    // Empty files show 0.0% instead of dividing by zero.
    const double ratio = info->ExpandedSize > 0 ? 100.0 * static_cast<double>(info->CompressedSize) /
                                                      static_cast<double>(info->ExpandedSize)
                                                : 0.0;
    char ratioText[16];
    // The files of a solid block share its data, which the block's first record counts.
    if (wendrix::IsSolidMethod(info->Method))
      std::snprintf(ratioText, sizeof ratioText, "%6s", "solid");
    else
      std::snprintf(ratioText, sizeof ratioText, "%5.1f%%", ratio);
    // Column widths match the heading above; names are printed in their UTF-8 spelling.
    std::printf("%10lld %10lld %s %-6s %-19s %-4s %-4s %s\n", static_cast<long long>(info->ExpandedSize),
                static_cast<long long>(info->CompressedSize), ratioText,
                MethodName(info->Method).c_str(), DosDateText(info->FileDate).c_str(),
                AttributeLetters(info->Attributes).c_str(), info->Locked ? "yes" : "no", wendrix::StoredNameAsUtf8(files[i]).c_str());
  }
  // The totals ratio is taken over all files, solid ones included.
  const double ratio = expanded > 0 ? 100.0 * static_cast<double>(packed) / static_cast<double>(expanded) : 0.0;
  std::printf("%10lld %10lld %5.1f%% %d file%s\n", static_cast<long long>(expanded), static_cast<long long>(packed),
              ratio, files.Count(), files.Count() == 1 ? "" : "s");
  // Files adding up to less than the header's total mean the archive ends early, which fails the
  // command after the listing is printed.
  if (expanded < headerTotal) {
    PrintError(archivePath, EndsEarlyMessage(expanded, headerTotal));
    return kExitDataError;
  }
  return kExitOk;
}

}  // namespace wpak
