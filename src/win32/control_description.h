// A form describes its controls to a test probe in another process, which cannot see windowless
// labels or use our fonts: the probe sends the registered message kDescribeControlsMessage with
// its own window in wParam, and the form answers with WM_COPYDATA (dwData kControlsDescription)
// holding one line per control that shows text (UTF-8), tab-separated key=value fields, text last:
//
//   kind=label hwnd=0x0 parent=0x20046 vis=1 rect=16,16,297,49 wrap=1 prefix=1
//   font=MS Sans Serif,11,0,0 text=...
//
// hwnd is the control's window (0x0 for a windowless one), parent the window it lies in, rect
// its bounds in that window's client coordinates, vis its own visibility (not its parents'),
// font face, character height in pixels (scaled to the screen), bold, italic; the text escapes \ CR LF and tab as \\ \r \n \t.
// Kinds: label, dirlabel (a path shortened to fit), button, checkbox, edit, groupbox, combobox.
#pragma once
#include <windows.h>

#include <string>

namespace wendrix::win {

class TWinControl;

inline constexpr wchar_t kDescribeControlsMessage[] = L"WendrixDescribeControls";
inline constexpr ULONG_PTR kControlsDescription = 0x57444353;  // "WDCS"

// The lines for every control below `root`, in creation order.
std::string DescribeControls(const TWinControl& root);

// Sends the description of `root`'s controls to `target` (a window of any process).
void SendControlsDescription(const TWinControl& root, HWND target);

}  // namespace wendrix::win
