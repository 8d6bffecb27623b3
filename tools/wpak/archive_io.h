// What the archive commands share: opening the archive, turning engine failures into
// messages, and how records are shown.
#pragma once
#include <exception>
#include <memory>
#include <string>

#include "compress/archive/archiver.h"
#include "compress/io/stream.h"

namespace wpak {

// Opens an archive for reading, or the archive that a setup program of ours carries (inside
// it, after its image, or in slices beside it); raises EFOpenError with the system's reason,
// std::runtime_error for an executable that is no setup of ours, EPayloadPartFault for a
// slice that is missing or short, and with checkParts for a part whose SHA-256 differs (every
// part is read through once for that).
std::unique_ptr<wendrix::TStream> OpenArchive(wendrix::TArchiver& archiver, const std::string& path,
                                              bool checkParts = false);

// The header's TotalSize of the archive at the stream's position (0 for a stream too short to
// hold a header). Raises what ReadArchiveHeader raises.
int64_t HeaderTotalSize(wendrix::TArchiver& archiver, wendrix::TStream& stream);
// The message when the files found add up to less than the header's total.
std::string EndsEarlyMessage(int64_t found, int64_t headerTotal);

// The message for a failure while working on an archive: the engine's text, and
// " (file NAME)" when the failure belongs to the file being worked on.
std::string FailureMessage(const std::exception& e, const std::string& currentFile);

// Stored names use backslashes; on the command line either separator selects them.
std::string StoredNameFromCommandLine(const std::string& name);

std::string MethodName(uint8_t method);
std::string AttributeLetters(int16_t attributes);  // "RHSA" with '-' for bits not set
std::string DosDateText(int32_t dosDateTime);      // "2001-03-03 23:43:00", or "invalid date"

}  // namespace wpak
