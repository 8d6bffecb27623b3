/*
 * Implements the archiver's file-system calls on POSIX. Every path arrives in the engine's form
 * and goes through HostPath, which turns each backslash into '/', before stat, mkdir, unlink,
 * chmod or statvfs sees it. Names are already UTF-8, so files open with plain fopen, and stored
 * names are read as UTF-8 or Windows-1252. File dates go between MS-DOS local date and time and
 * time_t through mktime and localtime_r, using the archive's pack and unpack helpers.
 */
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "compress/archive/archive.h"
#include "compress/io/file_system.h"
#include "win32/core/text_encoding.h"

namespace wendrix {
namespace {

// All three write bits, cleared together when a file is marked read-only.
constexpr mode_t kAllWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kNewDirectoryMode = 0777;  // lowered by the umask

// f_bavail counts the blocks an unprivileged process may use, in units of f_frsize; the product is
// taken in double so that it cannot overflow before becoming a float, e.g. 1,000,000 blocks of
// 4096 bytes give 4,096,000,000.
float FreeBytesOf(const std::string& hostPath) {
  struct statvfs vfs {};
  if (statvfs(hostPath.c_str(), &vfs) != 0) return -1;
  return static_cast<float>(static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize));
}

}  // namespace

std::string StoredNameAsUtf8(const std::string& name) { return text::Utf8OrWindows1252(name); }

std::FILE* OpenHostFile(const std::string& hostPath, const char* mode) { return std::fopen(hostPath.c_str(), mode); }

std::string HostPath(const std::string& path) {
  std::string host = path;
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

bool IsDirectoryDelimiter(char c) { return c == '\\' || c == '/'; }

std::string DirectoryPart(const std::string& path) {
  const size_t last = path.find_last_of("\\/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

// The root "/" without its trailing delimiter is the empty string, so only an empty directory
// needs no creating.
bool IsDriveOrRoot(const std::string& directory) { return directory.empty(); }

bool PathIsDirectory(const std::string& path) {
  struct stat st {};
  return stat(HostPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeOneDirectory(const std::string& path) { return mkdir(HostPath(path).c_str(), kNewDirectoryMode) == 0; }

int64_t ExistingFileSize(const std::string& path) {
  struct stat st {};
  if (stat(HostPath(path).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool RemoveFile(const std::string& path) { return unlink(HostPath(path).c_str()) == 0; }

float DriveFreeBytes(uint8_t drive) { return drive == 0 ? FreeBytesOf(".") : -1; }

float FreeBytesForPath(const std::string& path) {
  // The file and maybe its directories do not exist yet: ask the nearest one that does.
  std::string dir = DirectoryPart(HostPath(path));
  // Walks up one directory at a time: for "a/b/c.txt" where only "a" exists, "a/b/" is trimmed to
  // "a/b", fails, becomes "a/", is trimmed to "a" and is measured. A relative path with no
  // existing part ends at "" and measures the current directory.
  for (;;) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) return FreeBytesOf(".");
    if (PathIsDirectory(dir)) return FreeBytesOf(dir);
    if (dir == "/") return -1;
    const size_t last = dir.find_last_of('/');
    dir = last == std::string::npos ? std::string() : dir.substr(0, last + 1);
  }
}

void SetOpenFileDate(TFileStream& file, int32_t dosDateTime) {
  std::tm local{};
  // UnpackDosDateTime refuses fields that name no real date; mktime then reads the fields as local
  // time.
  if (!UnpackDosDateTime(dosDateTime, local)) return;
  const std::time_t when = std::mktime(&local);
  if (when == static_cast<std::time_t>(-1)) return;
  // Buffered bytes written after the time is set would move the modification time again.
  std::fflush(file.Handle());
  // UTIME_OMIT keeps the access time; the second entry sets the modification time to whole
  // seconds.
  struct timespec times[2] = {{0, UTIME_OMIT}, {when, 0}};
  futimens(fileno(file.Handle()), times);
}

void ApplyFileAttributes(const std::string& path, int32_t attributes) {
  if ((attributes & kAttrReadOnly) == 0) return;
  const std::string host = HostPath(path);
  struct stat st {};
  // The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits of st_mode.
  if (stat(host.c_str(), &st) == 0) chmod(host.c_str(), st.st_mode & ~kAllWrite & 07777);
}

bool ReadFileFacts(const std::string& path, TFileFacts& facts) {
  struct stat st {};
  if (stat(HostPath(path).c_str(), &st) != 0) return false;
  std::tm local{};
  const std::time_t mtime = st.st_mtime;
  localtime_r(&mtime, &local);
  facts.DosDateTime = PackDosDateTime(local);
  // Every file gets the archive bit; it is read-only only when its owner lacks write permission,
  // whatever the group and other bits say.
  facts.Attributes = static_cast<int16_t>(kAttrArchive | ((st.st_mode & S_IWUSR) ? 0 : kAttrReadOnly));
  facts.Size = static_cast<int64_t>(st.st_size);
  facts.IsRegularFile = S_ISREG(st.st_mode);
  return true;
}

std::string LastSystemError() { return std::strerror(errno); }

}  // namespace wendrix
