/*
 * Walks a removal down from a place with one open handle per level. Open opens an entry, following
 * a link only when asked, and reads its attributes and the real path the system gives for the
 * handle. It then pushes the entry onto opened_, so the stack holds the chain from the place to
 * the last child. OpenPlace starts a fresh chain and compares the place's real path with the one
 * RememberPlace stored for it. OpenChild opens a name below the top entry and checks that its real
 * path lies directly in that folder. DeleteLast deletes the top entry through its own handle and
 * pops it, and CloseAll empties the stack.
 */
#include "unwend/no_follow_files_win32.h"

#include "unwend/core/log_path.h"
#include "unwend/windows_system.h"
#include "win32/wide_text.h"

namespace wendrix::unwend {

namespace {

using win::Wide;

// Grows the buffer until the path fits. When the buffer is short, the call returns the size it
// needs; otherwise it returns the length written. So a result below the buffer size means done,
// and zero means failure, given as an empty path.
std::wstring FinalPath(HANDLE handle) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                                   FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(length + 1);
  }
}

// Folds only A to Z, so paths that differ in the case of any other letter compare as different.
wchar_t FoldCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool SameWide(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// Empty when there is no backslash. An empty parent never equals a pushed real path, since those
// are never empty, so the entry is then marked elsewhere.
std::wstring ParentOf(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'\\');
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Only these two errors mean absent. Any other failure, such as a denied or locked entry, is
// reported as existing with its error, so it is not taken for gone.
bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

}  // namespace

TOpenedEntry TWin32NoFollowFiles::Open(const std::wstring& path, bool toDelete, bool followLink, bool checkParent) {
  TOpenedEntry entry;
  // Folders on the way do not share deletion: while they are open nobody can rename or delete
  // them, so the real path each had when opened stays its path; one made a link meanwhile
  // shows in the real path of what is opened below it.
  const DWORD access = FILE_READ_ATTRIBUTES | SYNCHRONIZE | (toDelete ? DELETE : 0);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (toDelete ? FILE_SHARE_DELETE : 0);
  // FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened at all. FILE_FLAG_OPEN_REPARSE_POINT opens
  // a link itself rather than its target.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  HANDLE handle = CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (!Missing(error)) {
      entry.exists = true;
      entry.error = SystemErrorText(error);
    }
    return entry;
  }
  BY_HANDLE_FILE_INFORMATION info = {};
  const std::wstring finalPath = FinalPath(handle);
  // An entry that opened but cannot be read counts as existing with the error and is not pushed,
  // so every handle on the stack has a known real path.
  if (!GetFileInformationByHandle(handle, &info) || finalPath.empty()) {
    entry.exists = true;
    entry.error = SystemErrorText(GetLastError());
    CloseHandle(handle);
    return entry;
  }
  // The entry is pushed before the parent check, so its parent is the one just below the top, at
  // size minus two.
  opened_.push_back({handle, path, finalPath});
  entry.exists = true;
  entry.folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  entry.link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // A link the system does not mark as one still shows in the handle's real path.
  if (checkParent && opened_.size() >= 2)
    entry.elsewhere = !SameWide(ParentOf(finalPath), opened_[opened_.size() - 2].finalPath);
  return entry;
}

// Opens the place following links, stores where it leads, and closes everything again. Exists
// alone does not prove a push, because an entry that opened with an error is also existing, hence
// the check on opened_.
void TWin32NoFollowFiles::RememberPlace(const std::string& place) {
  CloseAll();
  const std::wstring path = Wide(AsciiLower(CanonicalPath(place)));
  if (Open(path, false, true, false).exists && !opened_.empty()) remembered_[path] = opened_.back().finalPath;
  CloseAll();
}

// Opens the place either as an entry to delete, not following a link, or as a folder to walk,
// following one. The lookup key is lowercased, but the open uses the canonical path as given. A
// place never remembered, or one whose real path changed since, is marked elsewhere.
TOpenedEntry TWin32NoFollowFiles::OpenPlace(const std::string& place, bool asEntry) {
  CloseAll();
  const std::wstring path = Wide(AsciiLower(CanonicalPath(place)));
  TOpenedEntry entry = Open(Wide(CanonicalPath(place)), asEntry, !asEntry, false);
  if (entry.exists && entry.error.empty()) {
    const auto found = remembered_.find(path);
    entry.elsewhere = found == remembered_.end() || !SameWide(found->second, opened_.back().finalPath);
  }
  return entry;
}

// With no place opened there is nothing to go below, so the result is an entry that does not
// exist. The child's path builds on the parent's path as opened, not on its real path.
TOpenedEntry TWin32NoFollowFiles::OpenChild(const std::string& name, bool toDelete) {
  if (opened_.empty()) return {};
  return Open(opened_.back().path + L"\\" + Wide(name), toDelete, false, true);
}

std::string TWin32NoFollowFiles::DeleteLast() {
  // Nothing open gives the invalid-handle text. On a failed marking the handle stays on the stack.
  if (opened_.empty()) return SystemErrorText(ERROR_INVALID_HANDLE);
  FILE_DISPOSITION_INFO disposition = {};
  disposition.DeleteFile = TRUE;
  if (!SetFileInformationByHandle(opened_.back().handle, FileDispositionInfo, &disposition, sizeof disposition)) {
    const DWORD error = GetLastError();
    // A folder that still holds entries gives kFolderNotEmpty rather than the system's text.
    return error == ERROR_DIR_NOT_EMPTY ? std::string(kFolderNotEmpty) : SystemErrorText(error);
  }
  // The entry goes when its handle closes.
  CloseHandle(opened_.back().handle);
  // Popped so that the next DeleteLast or OpenChild works on the parent.
  opened_.pop_back();
  return {};
}

// Closes from the top down. It also runs from the destructor and before each new place is opened.
void TWin32NoFollowFiles::CloseAll() {
  while (!opened_.empty()) {
    CloseHandle(opened_.back().handle);
    opened_.pop_back();
  }
}

}  // namespace wendrix::unwend
