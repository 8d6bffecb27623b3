/*
 * Implements an owner-drawn list box of folders. BuildList splits the normalized current directory
 * into path levels, shown as open folders indented one step per level, and appends its visible
 * subdirectories as closed folders one level deeper. Each list item's data is only its index into
 * entries_, which DrawItem and PathOfItem look up. Double-click or Enter opens an item: PathOfItem
 * rebuilds its full path, then SetDirectory normalizes it, rebuilds the list and runs onChange.
 * Item height goes through the parent form's layout scale and is recomputed in DpiChanged.
 */
#include "win32/directory_list.h"

#include <algorithm>
#include <cctype>

#include "win32/core/dpi_scale.h"
#include "win32/form.h"
#include "win32/handles.h"
#include "win32/wide_text.h"

namespace wendrix::win {

namespace {

// The indent per path level, the folder picture's width and the gap before the name are in 96-DPI
// pixels and are scaled when drawn.
constexpr int kIndentPerLevel = 8;
constexpr int kGlyphWidth = 16;
constexpr int kGlyphGap = 4;
constexpr COLORREF kFolderColor = RGB(255, 255, 128);

// Case-insensitive equality under the invariant locale, compared as UTF-16 after converting both
// strings.
bool SameText(const std::string& a, const std::string& b) {
  const std::wstring wa = Wide(a);
  const std::wstring wb = Wide(b);
  return CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, wa.c_str(), static_cast<int>(wa.size()), wb.c_str(),
                        static_cast<int>(wb.size())) == CSTR_EQUAL;
}

// Only the exact form "X:\" counts, e.g. "C:\"; neither "C:" nor "C:\Windows" does.
bool IsDriveRoot(const std::string& path) { return path.size() == 3 && path[1] == ':' && path[2] == '\\'; }

// Full path, without a trailing backslash unless it is a drive's root.
std::string NormalizeDirectory(const std::string& directory) {
  wchar_t full[MAX_PATH * 2] = {};
  const DWORD length = GetFullPathNameW(Wide(directory).c_str(), MAX_PATH * 2, full, nullptr);
  // A result of zero (failure) or one too long for the buffer keeps the input text unchanged.
  std::string result = (length > 0 && length < MAX_PATH * 2) ? Utf8(std::wstring_view(full, length)) : directory;
  while (result.size() > 3 && result.back() == '\\') result.pop_back();
  // The loop above stops at three characters, so "C:\" keeps its backslash; a bare "C:" left from
  // a failed lookup gets one added.
  if (result.size() == 2 && result[1] == ':') result += '\\';
  return result;
}

// Collects the direct subdirectories, skipping files, hidden or system entries and "." and "..",
// then sorts them case-insensitively. The result is empty when the search fails, e.g. for a
// directory that cannot be read.
std::vector<std::string> Subdirectories(const std::string& directory) {
  std::vector<std::string> names;
  std::string pattern = directory;
  // A root already ends in a backslash, while other paths get one before the wildcard, e.g.
  // "C:\Temp" becomes "C:\Temp\*".
  if (pattern.empty() || pattern.back() != '\\') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW found;
  // A drive without a medium must not bring up the system's "insert a disk" box.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS);
  HANDLE search = FindFirstFileW(Wide(pattern).c_str(), &found);
  // The previous mode is restored right after the first search call, so the rest of the process
  // keeps its own error mode.
  SetErrorMode(previousMode);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = Utf8(found.cFileName);
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    if (name == "." || name == "..") continue;
    names.push_back(name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  // Uses lstrcmpiW order, converting both names to UTF-16 on every comparison.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return lstrcmpiW(Wide(a).c_str(), Wide(b).c_str()) < 0; });
  return names;
}

// A small folder picture, drawn at 96 DPI and grown to `dpi`; an open folder has its front
// flap tilted.
void DrawFolder(HDC dc, int x, int y, bool open, int dpi) {
  // Maps an offset in 96-DPI pixels from (x, y) to device pixels at dpi.
  const auto at = [&](int dx, int dy) { return POINT{x + ScaleToDpi(dx, dpi), y + ScaleToDpi(dy, dpi)}; };
  TBrush fill(CreateSolidBrush(kFolderColor));
  TSelectObject brush(dc, fill.Get());
  TSelectObject pen(dc, GetStockObject(BLACK_PEN));
  // The picture has a tab polygon on top, a body rectangle from (1,4) to (15,13) and, for open
  // folders only, a flap polygon across the lower body.
  POINT tab[] = {at(1, 3), at(2, 2), at(6, 2), at(7, 3), at(7, 4), at(1, 4)};
  Polygon(dc, tab, 6);
  const POINT body[] = {at(1, 4), at(15, 13)};
  Rectangle(dc, body[0].x, body[0].y, body[1].x, body[1].y);
  if (open) {
    POINT flap[] = {at(1, 12), at(4, 7), at(16, 7), at(14, 12)};
    Polygon(dc, flap, 4);
  }
}

}  // namespace

// storedItemHeight_ keeps the unscaled value for DpiChanged. The working height goes through the
// parent form's layout scale, or is used as given when there is no parent form.
TDirectoryListBox::TDirectoryListBox(TWinControl& parent, const TDirectoryListBoxArgs& args)
    : TWinControl(&parent, args.base),
      storedItemHeight_(args.itemHeight),
      itemHeight_(ParentForm() ? ParentForm()->LayoutScale().Height(0, args.itemHeight) : args.itemHeight) {
  // Fixed-height owner-draw without stored strings, so each item's data is the LPARAM passed to
  // LB_ADDSTRING. LBS_NOTIFY lets double-clicks reach Notify.
  CreateSystemControl(L"LISTBOX", "", WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_OWNERDRAWFIXED, WS_EX_CLIENTEDGE);
  SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
  // Again, so that the height is cut to whole items of the final item height.
  MoveToBounds();
  wchar_t current[MAX_PATH] = {};
  const DWORD length = GetCurrentDirectoryW(MAX_PATH, current);
  // Starts at the process's current directory, or at "C:\" when that cannot be read or does not
  // fit the buffer.
  directory_ = NormalizeDirectory(length > 0 && length < MAX_PATH ? Utf8(std::wstring_view(current, length))
                                                                  : std::string("C:\\"));
  BuildList();
  // Assigned last; the constructor itself never calls it.
  onChange = args.onChange;
}

void TDirectoryListBox::DpiChanged() {
  // Recomputes from the unscaled height with the form's current scale; without a parent form the
  // previous height stays.
  if (TForm* form = ParentForm()) itemHeight_ = form->LayoutScale().Height(0, storedItemHeight_);
  SendMessageW(Handle(), LB_SETITEMHEIGHT, 0, itemHeight_);
  MoveToBounds();
}

void TDirectoryListBox::SetDirectory(const std::string& directory) {
  // The raw argument is compared before any normalizing: only text that already equals directory_
  // apart from case counts as no change.
  if (SameText(directory, directory_)) return;
  directory_ = NormalizeDirectory(directory);
  BuildList();
  if (onChange) onChange();
}

void TDirectoryListBox::SetDrive(char drive) {
  // "X:" alone resolves to that drive's current directory; paths show the letter in capitals.
  const std::string driveOnly = {static_cast<char>(std::toupper(static_cast<unsigned char>(drive))), ':'};
  // Because the drive's current directory is resolved first, choosing the drive that is already
  // shown changes nothing.
  SetDirectory(NormalizeDirectory(driveOnly));
}

void TDirectoryListBox::BuildList() {
  entries_.clear();
  // The levels of the path: the root, then each directory name on it.
  const size_t rootEnd = directory_.find('\\');
  // With no backslash at all, the whole directory becomes the root and a backslash is appended.
  std::string root = rootEnd == std::string::npos ? directory_ + "\\" : directory_.substr(0, rootEnd + 1);
  entries_.push_back({root, 0, true});
  size_t start = root.size();
  while (start < directory_.size()) {
    size_t end = directory_.find('\\', start);
    if (end == std::string::npos) end = directory_.size();
    // Empty pieces from doubled backslashes are skipped, so each open entry's level equals its
    // index in entries_, which PathOfItem relies on.
    if (end > start) entries_.push_back({directory_.substr(start, end - start), static_cast<int>(entries_.size()), true});
    start = end + 1;
  }
  const int currentIndex = static_cast<int>(entries_.size()) - 1;
  const int childLevel = currentIndex + 1;
  for (const std::string& name : Subdirectories(directory_)) entries_.push_back({name, childLevel, false});

  // Redraw stays off while the content is replaced, then one invalidate repaints the list.
  SendMessageW(Handle(), WM_SETREDRAW, FALSE, 0);
  SendMessageW(Handle(), LB_RESETCONTENT, 0, 0);
  // Only the index goes to the list box; the entry itself stays in entries_.
  for (size_t i = 0; i < entries_.size(); ++i) SendMessageW(Handle(), LB_ADDSTRING, 0, static_cast<LPARAM>(i));
  // Selects the current directory, which is the last open entry.
  SendMessageW(Handle(), LB_SETCURSEL, static_cast<WPARAM>(currentIndex), 0);
  SendMessageW(Handle(), WM_SETREDRAW, TRUE, 0);
  Invalidate();
}

std::string TDirectoryListBox::PathOfItem(int index) const {
  const Entry& entry = entries_.at(static_cast<size_t>(index));
  // A closed entry is a child of directory_, e.g. "Sub" under "C:\Temp" gives "C:\Temp\Sub", and
  // under "C:\" it gives "C:\Sub".
  if (!entry.open) return IsDriveRoot(directory_) ? directory_ + entry.name : directory_ + "\\" + entry.name;
  // An open entry joins the root with levels 1 to index, e.g. index 1 of "C:\Temp\Sub" gives
  // "C:\Temp".
  std::string path = entries_[0].name;
  for (int i = 1; i <= index; ++i) {
    if (i > 1) path += '\\';
    path += entries_[static_cast<size_t>(i)].name;
  }
  return path;
}

void TDirectoryListBox::OpenItem(int index) {
  // Ignores -1, which comes back when nothing is selected, and any out-of-range index.
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  SetDirectory(PathOfItem(index));
}

bool TDirectoryListBox::Notify(WORD code) {
  // Only double-clicks open an entry; returning false leaves other notifications unhandled.
  if (code != LBN_DBLCLK) return false;
  OpenItem(static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)));
  return true;
}

LRESULT TDirectoryListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE: {
      // Enter opens the selected entry instead of pressing the default button.
      const auto* msg = reinterpret_cast<const MSG*>(lParam);
      // Asks for the list box's default codes first and adds DLGC_WANTMESSAGE only for Enter, so
      // other keys keep their dialog handling.
      const LRESULT code = DefaultProc(message, wParam, lParam);
      if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) return code | DLGC_WANTMESSAGE;
      return code;
    }
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        OpenItem(static_cast<int>(SendMessageW(Handle(), LB_GETCURSEL, 0, 0)));
        return 0;
      }
      break;
    case WM_CHAR:
      // Drops the '\r' that follows an Enter already handled in WM_KEYDOWN.
      if (wParam == '\r') return 0;
      break;
    default:
      break;
  }
  return TWinControl::WndProc(message, wParam, lParam);
}

// Every item gets the current scaled height.
void TDirectoryListBox::MeasureItem(MEASUREITEMSTRUCT& item) { item.itemHeight = static_cast<UINT>(itemHeight_); }

void TDirectoryListBox::DrawItem(const DRAWITEMSTRUCT& item) {
  HDC dc = item.hDC;
  RECT r = item.rcItem;
  const bool selected = (item.itemState & ODS_SELECTED) != 0;
  FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
  // An empty list or an id past entries_ draws only the background and the focus frame.
  if (item.itemID == static_cast<UINT>(-1) || item.itemID >= entries_.size()) {
    if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
    return;
  }
  const Entry& entry = entries_[item.itemID];
  const int dpi = Dpi();
  // The indent is 2 plus 8 per level at 96 DPI, e.g. level 2 gives 18, which is 27 at 144 DPI.
  const int x = r.left + ScaleToDpi(2 + entry.level * kIndentPerLevel, dpi);
  // Centres the folder picture, 14 units tall at 96 DPI, vertically in the row.
  DrawFolder(dc, x, r.top + (r.bottom - r.top - ScaleToDpi(14, dpi)) / 2, entry.open, dpi);
  // The name starts after the 16-unit picture and the 4-unit gap.
  RECT text{x + ScaleToDpi(kGlyphWidth + kGlyphGap, dpi), r.top, r.right, r.bottom};
  TSelectObject font(dc, FontHandle());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
  // A name wider than the list ends in an ellipsis, so that it is seen to be cut.
  DrawTextW(dc, Wide(entry.name).c_str(), -1, &text,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (item.itemState & ODS_FOCUS) DrawFocusRect(dc, &r);
}

}  // namespace wendrix::win
