#include "unwend/memo.h"

#include "win32/application.h"

namespace wendrix::unwend {

TMemo::TMemo(win::TWinControl& parent, const win::TControlBase& base) : win::TWinControl(&parent, base) {
  CreateSystemControl(L"EDIT", "", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                      WS_EX_CLIENTEDGE | (win::Application().RightToLeft() ? WS_EX_RTLREADING : 0));
}

// Read-only edits ask for the static colours; a list stays white to read like one.
HBRUSH TMemo::CtlColor(HDC dc) {
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return GetSysColorBrush(COLOR_WINDOW);
}

}  // namespace wendrix::unwend
