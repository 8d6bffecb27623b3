#include "unwend/memo.h"

#include "win32/application.h"

namespace wendrix::unwend {

TMemo::TMemo(win::TWinControl& parent, const win::TControlBase& base) : win::TWinControl(&parent, base) {
  // In a right-to-left program the text box is not mirrored with its form (a mirrored edit
  // lays bidirectional lines out wrongly): it reads from the right, its scroll bar on the left.
  const bool rightToLeft = win::Application().RightToLeft();
  HWND form = parent.Handle();
  const LONG_PTR formStyle = GetWindowLongPtrW(form, GWL_EXSTYLE);
  if (rightToLeft) SetWindowLongPtrW(form, GWL_EXSTYLE, formStyle | WS_EX_NOINHERITLAYOUT);
  CreateSystemControl(L"EDIT", "", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                      WS_EX_CLIENTEDGE | (rightToLeft ? WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR : 0));
  if (rightToLeft) SetWindowLongPtrW(form, GWL_EXSTYLE, formStyle);
}

// Read-only edits ask for the static colours; a list stays white to read like one.
HBRUSH TMemo::CtlColor(HDC dc) {
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return GetSysColorBrush(COLOR_WINDOW);
}

}  // namespace wendrix::unwend
