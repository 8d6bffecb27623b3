// The file-system operations the archiver needs, one implementation per host
// (file_system_posix.cpp, file_system_win32.cpp). Paths are given in the engine's form, with
// backslashes; POSIX hosts turn them into '/' here and accept '/' as given.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "compress/io/stream.h"

namespace wendrix {

// The path as the host's file functions take it.
std::string HostPath(const std::string& path);
// A name stored in an archive, as UTF-8: archives of older versions hold names in the ANSI
// code page of the machine that wrote them (Windows-1252 where no system says which).
std::string StoredNameAsUtf8(const std::string& name);
// fopen for a UTF-8 host path (Windows takes its names in UTF-16).
std::FILE* OpenHostFile(const std::string& hostPath, const char* mode);

// True for the characters that end a directory part: backslash and colon on Windows (and '/',
// which Windows takes as a backslash); backslash and '/' on POSIX, where a colon is a letter.
bool IsDirectoryDelimiter(char c);
// Everything up to and including the last delimiter ("" when there is none).
std::string DirectoryPart(const std::string& path);
// A directory that needs no creating: a drive such as "C:" on Windows, the root on POSIX.
bool IsDriveOrRoot(const std::string& directoryWithoutTrailingDelimiter);

bool PathIsDirectory(const std::string& path);
// Creates one directory; false when the host refuses.
bool MakeOneDirectory(const std::string& path);
// Size of the file at path, or -1 when there is no file (a directory is no file).
int64_t ExistingFileSize(const std::string& path);
bool RemoveFile(const std::string& path);

// Free bytes of drive 1 = A, 2 = B, ... or 0 = the current drive; -1 when the query fails.
// POSIX hosts have no drives: 0 is the current directory's file system, others give -1.
float DriveFreeBytes(uint8_t drive);
// Free bytes where path will be written: on Windows the drive its name starts with (or the
// current drive), on POSIX the file system of its nearest existing directory; -1 on failure.
float FreeBytesForPath(const std::string& path);

// Sets the last-write time of an open file from an MS-DOS local date and time. Dates that no
// calendar has are left alone.
void SetOpenFileDate(TFileStream& file, int32_t dosDateTime);
// Applies the attribute bits. Windows sets them all; POSIX maps the read-only bit to the
// absence of write permission and keeps the other bits only in the archive.
void ApplyFileAttributes(const std::string& path, int32_t attributes);

// What an archive records of a file on disk.
struct TFileFacts {
  int32_t DosDateTime = 0;  // last-write time, MS-DOS local time
  int16_t Attributes = 0;
  int64_t Size = 0;
  bool IsRegularFile = false;
};
bool ReadFileFacts(const std::string& path, TFileFacts& facts);

// The host's text for the last failed call.
std::string LastSystemError();

}  // namespace wendrix
