/*
 * Implements the archiver's file-system calls on Windows. Engine paths are already host paths;
 * each call turns the UTF-8 path into UTF-16 with win::Wide and uses the wide API. A directory
 * part ends at a backslash, a '/' or a drive colon, and free space is asked of a drive chosen by
 * its letter. File times go between MS-DOS local date and time and UTC FILETIME by way of a local
 * FILETIME, and attribute bits pass through unchanged in both directions.
 */
#include <windows.h>
#include <io.h>

#include <cstdio>

#include "compress/archive/archive.h"
#include "compress/io/file_system.h"
#include "compress/string_list.h"
#include "win32/wide_text.h"

namespace wendrix {
namespace {

constexpr int kDriveLetterBase = 64;  // 'A' - 1: drive 1 is A

// The high word is shifted into the upper 32 bits: high 1 with low 5 gives 4,294,967,301.
int64_t Combine(DWORD high, DWORD low) { return static_cast<int64_t>(high) << 32 | low; }

}  // namespace

std::string HostPath(const std::string& path) { return path; }

std::FILE* OpenHostFile(const std::string& hostPath, const char* mode) {
  // The mode string is widened as well, because _wfopen takes both in UTF-16.
  return _wfopen(win::Wide(hostPath).c_str(), win::Wide(mode).c_str());
}

bool IsDirectoryDelimiter(char c) { return c == '\\' || c == ':' || c == '/'; }

std::string DirectoryPart(const std::string& path) {
  const size_t last = path.find_last_of("\\:/");
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

// A drive such as "C:" has two characters; "C:\x" without its delimiter has four and is created.
bool IsDriveOrRoot(const std::string& directory) { return directory.size() < 3; }

bool PathIsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeOneDirectory(const std::string& path) { return CreateDirectoryW(win::Wide(path).c_str(), nullptr) != 0; }

int64_t ExistingFileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win::Wide(path).c_str(), GetFileExInfoStandard, &data)) return -1;
  if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return -1;
  return Combine(data.nFileSizeHigh, data.nFileSizeLow);
}

bool RemoveFile(const std::string& path) { return DeleteFileW(win::Wide(path).c_str()) != 0; }

float DriveFreeBytes(uint8_t drive) {
  wchar_t root[] = L"A:\\";
  // Drive 3 gives 64 + 3, the letter C, so the root is "C:\".
  root[0] = static_cast<wchar_t>(kDriveLetterBase + drive);
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  // A null root asks about the drive of the current directory.
  if (!GetDiskFreeSpaceW(drive == 0 ? nullptr : root, &sectorsPerCluster, &bytesPerSector, &freeClusters,
                         &totalClusters))
    return -1;
  // The product of three DWORDs is taken in double: 8 sectors of 512 bytes in 1,000,000 free
  // clusters give 4,096,000,000.
  return static_cast<float>(static_cast<double>(sectorsPerCluster) * bytesPerSector * freeClusters);
}

float FreeBytesForPath(const std::string& path) {
  const std::string upper = UpperCase(path);
  uint8_t drive = 0;  // the current drive, also for network paths
  // The path is upper-cased so that "d:\x" and "D:\x" both give 'D' - 64 = 4; a name without a
  // colon in its second place, such as a "\\server\share" path, keeps drive 0.
  if (upper.size() >= 2 && upper[1] == ':') drive = static_cast<uint8_t>(upper[0] - kDriveLetterBase);
  return DriveFreeBytes(drive);
}

void SetOpenFileDate(TFileStream& file, int32_t dosDateTime) {
  FILETIME local{}, utc{};
  const uint32_t v = static_cast<uint32_t>(dosDateTime);
  // The date is the high word and the time the low word; fields that name no real date fail here
  // and leave the file's time alone.
  if (!DosDateTimeToFileTime(static_cast<WORD>(v >> 16), static_cast<WORD>(v & 0xFFFF), &local)) return;
  if (!LocalFileTimeToFileTime(&local, &utc)) return;
  // Buffered bytes written after the time is set would move it again.
  std::fflush(file.Handle());
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.Handle())));
  // Null creation and access times leave those two times unchanged.
  if (handle != INVALID_HANDLE_VALUE) SetFileTime(handle, nullptr, nullptr, &utc);
}

void ApplyFileAttributes(const std::string& path, int32_t attributes) {
  SetFileAttributesW(win::Wide(path).c_str(), static_cast<DWORD>(attributes));
}

bool ReadFileFacts(const std::string& path, TFileFacts& facts) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win::Wide(path).c_str(), GetFileExInfoStandard, &data)) return false;
  FILETIME local{};
  WORD date = 0, time = 0;
  // The DOS format starts in 1980, so earlier times fail the conversion.
  if (FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) && FileTimeToDosDateTime(&local, &date, &time))
    facts.DosDateTime = static_cast<int32_t>(static_cast<uint32_t>(date) << 16 | time);
  else
    facts.DosDateTime = static_cast<int32_t>((1u << 5 | 1u) << 16);  // before 1980: its first day
  // Only the low 16 attribute bits fit the archive's field.
  facts.Attributes = static_cast<int16_t>(data.dwFileAttributes & 0xFFFF);
  facts.Size = Combine(data.nFileSizeHigh, data.nFileSizeLow);
  facts.IsRegularFile = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  return true;
}

std::string LastSystemError() {
  const DWORD code = GetLastError();
  wchar_t text[512] = {};
  // Fills at most 512 wide characters with the system's text for the code and returns how many it
  // wrote, 0 on failure.
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                 512, nullptr);
  std::string message = win::Utf8(std::wstring_view(text, n));
  // System messages end in a period and a line break; both are cut so that the text can sit inside
  // a longer message.
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  // When no text is found, the bare number is reported, e.g. "error 5".
  return message.empty() ? "error " + std::to_string(code) : message;
}

}  // namespace wendrix
