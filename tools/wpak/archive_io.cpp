/*
 * Archive commands reach an archive through OpenArchive. A path that is not an executable opens as
 * an archive file. A setup executable is read for the archive it carries: from memory when it
 * holds the archive itself, or through a payload stream over its parts when it carries a locator.
 * The other functions turn what the engine reports into text: the header's total size with the
 * message for an archive that ends early, failure messages that name the current file when the
 * failure is about that file, and each record's method, attributes and MS-DOS date.
 */
#include "archive_io.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/core/payload_stream.h"
#include "compress/archive/archive.h"
#include "compress/exceptions.h"
#include "compress/method/run_method.h"
#include "setup_file.h"

namespace wpak {

std::unique_ptr<wendrix::TStream> OpenArchive(wendrix::TArchiver& archiver, const std::string& path,
                                              bool checkParts) {
  if (!LooksLikeExecutable(path)) return archiver.OpenArchiveFile(path);
  // A setup program stands for the archive it carries.
  SetupContents setup = ReadSetupFile(path);
  // An empty locator means the archive came whole out of the setup file, so it is served from
  // memory.
  if (setup.locator.empty()) return std::make_unique<wendrix::TMemoryStream>(std::move(setup.archive));
  // For a bare file name the folder is empty and stays empty. Appending "/" would turn it into the
  // root folder instead of the current one, where the parts would then be looked for.
  const std::string folder = std::filesystem::path(path).parent_path().string();
  auto stream = std::make_unique<wendrix::TPayloadStream>(wendrix::DecodeLocator(setup.locator), path,
                                                          folder.empty() ? folder : folder + "/", nullptr);
  if (checkParts) {
    // Reading every part once makes a missing, short or damaged part fail here. The rewind lets
    // the caller start reading from the archive's first byte.
    wendrix::ReadThrough(*stream);
    stream->SetPosition(0);
  }
  return stream;
}

int64_t HeaderTotalSize(wendrix::TArchiver& archiver, wendrix::TStream& stream) {
  uint8_t header[wendrix::kArchiveHeaderSize];
  std::string compressId;
  archiver.ReadArchiveHeader(&stream, header, compressId);
  return wendrix::HeaderTotal(header);
}

std::string EndsEarlyMessage(int64_t found, int64_t headerTotal) {
  return "archive ends early: its files add up to " + std::to_string(found) + " of " + std::to_string(headerTotal) +
         " bytes";
}

// If the failure is any of these five kinds, no file name is added. An empty currentFile also
// leaves the engine's text as it is.
std::string FailureMessage(const std::exception& e, const std::string& currentFile) {
  using namespace wendrix;
  // These concern the archive as a whole or name their record themselves.
  const bool aboutArchive = dynamic_cast<const EInvalidHeader*>(&e) || dynamic_cast<const EInvalidHeaderArchiveType*>(&e) ||
                            dynamic_cast<const EUnrecognizedCompressionMethod*>(&e) ||
                            dynamic_cast<const ECorruptArchive*>(&e) || dynamic_cast<const EUnsafeFileName*>(&e);
  std::string message = e.what();
  if (!aboutArchive && !currentFile.empty()) message += " (file " + currentFile + ")";
  return message;
}

std::string StoredNameFromCommandLine(const std::string& name) {
  std::string stored = name;
  // Every "/" becomes "\", so "docs/a.txt" selects the stored "docs\a.txt".
  std::replace(stored.begin(), stored.end(), '/', '\\');
  return stored;
}

std::string MethodName(uint8_t method) {
  // A known method shows its id. Any other value shows as "#" and its number, for example 200 as
  // "#200", which fits the 8 bytes together with its terminating null.
  if (method < wendrix::kMethodCount) return wendrix::kMethodIds[method];
  char text[8];
  std::snprintf(text, sizeof text, "#%u", static_cast<unsigned>(method));
  return text;
}

std::string AttributeLetters(int16_t attributes) {
  // Each letter keeps its own position, so read-only with archive shows as "R--A".
  std::string s = "----";
  if (attributes & wendrix::kAttrReadOnly) s[0] = 'R';
  if (attributes & wendrix::kAttrHidden) s[1] = 'H';
  if (attributes & wendrix::kAttrSystem) s[2] = 'S';
  if (attributes & wendrix::kAttrArchive) s[3] = 'A';
  return s;
}

std::string DosDateText(int32_t dosDateTime) {
  std::tm t{};
  // The padding makes the text as wide as a real date, 19 characters, so columns stay aligned.
  if (!wendrix::UnpackDosDateTime(dosDateTime, t)) return "invalid date       ";
  char text[80];
  // tm_year counts from 1900 and tm_mon from 0, so both are shifted for display.
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

}  // namespace wpak
