#include "app/text_page_controls.h"

#include <windows.h>
#include <richedit.h>

#include "app/core/setup_text_pages.h"

namespace wendrix {

namespace {

constexpr DWORD kBoxStyle = WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;

// The rich edit class of Msftedit.dll, loaded from the system folder (the setup's search path
// holds nothing else) the first time an RTF text is shown.
bool RichEditLoaded() {
  static const bool loaded = LoadLibraryW(L"Msftedit.dll") != nullptr;
  return loaded;
}

}  // namespace

TTextBox::TTextBox(win::TWinControl& parent, const win::TControlBase& base, const std::string& text)
    : win::TWinControl(&parent, base) {
  if (IsRtfText(text) && RichEditLoaded()) {
    CreateSystemControl(L"RICHEDIT50W", "", kBoxStyle, WS_EX_CLIENTEDGE);
    // Text of a code page other than UTF-16 that starts with "{\rtf" is read as RTF.
    SETTEXTEX how{ST_DEFAULT, CP_ACP};
    SendMessageW(Handle(), EM_SETTEXTEX, reinterpret_cast<WPARAM>(&how), reinterpret_cast<LPARAM>(text.c_str()));
    return;
  }
  CreateSystemControl(L"EDIT", "", kBoxStyle, WS_EX_CLIENTEDGE);
  SendMessageW(Handle(), EM_SETLIMITTEXT, 0, 0);  // the largest the box takes, not 32 K
  SetCaption(text);
}

// A read-only edit asks for the static colours; the text stays on white, to read as a document.
HBRUSH TTextBox::CtlColor(HDC dc) {
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  return GetSysColorBrush(COLOR_WINDOW);
}

TRadioButton::TRadioButton(win::TWinControl& parent, const TRadioButtonArgs& args)
    : win::TWinControl(&parent, args.base), onClick(args.onClick) {
  CreateSystemControl(L"BUTTON", args.caption, WS_TABSTOP | BS_AUTORADIOBUTTON | (args.firstOfGroup ? WS_GROUP : 0), 0);
  SendMessageW(Handle(), BM_SETCHECK, args.checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TRadioButton::Checked() const { return SendMessageW(Handle(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

bool TRadioButton::Notify(WORD code) {
  if (code != BN_CLICKED) return false;
  if (onClick) onClick();
  return true;
}

}  // namespace wendrix
