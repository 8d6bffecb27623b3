// Plain value types shared by every part of the window layer: colours, fonts, placement,
// alignment and the results of modal windows.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace wendrix::win {

// $00BBGGRR. Values with the top bit set name a system colour (its index in the low byte), so
// the stored settings can say "button face" and follow the user's colour scheme.
using TColor = std::uint32_t;
inline constexpr TColor kSystemColorFlag = 0x80000000u;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clBtnFace = kSystemColorFlag | COLOR_BTNFACE;
inline constexpr TColor clBtnShadow = kSystemColorFlag | COLOR_BTNSHADOW;
inline constexpr TColor clBtnHighlight = kSystemColorFlag | COLOR_BTNHIGHLIGHT;
inline constexpr TColor clWindow = kSystemColorFlag | COLOR_WINDOW;
inline constexpr TColor clWindowText = kSystemColorFlag | COLOR_WINDOWTEXT;
// Not a colour: "take the parent's colour" in creation arguments.
inline constexpr TColor clDefault = 0x20000000u;

// The RGB value to draw with: system colours resolved, the top byte of plain colours dropped.
COLORREF ColorToRGB(TColor color);

// A font as the stored forms describe it: `height` is the character height in pixels
// (the em height without internal leading), as a negative LOGFONT height means. In creation
// arguments a null name stands for the parent's font.
struct TFontSpec {
  const char* name = "MS Sans Serif";  // a string literal; stored as the pointer
  int height = 11;
  bool bold = false;
  bool italic = false;
  TColor color = clWindowText;
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Position and size relative to the parent's client area, and how the parent aligns it.
// An aligned control keeps the given size across the aligned direction (height for alTop and
// alBottom, width for alLeft and alRight); its given position orders it among the controls
// aligned to the same edge.
struct TPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  TAlign align = TAlign::alNone;
};

// Results of modal windows and message dialogs. mrNone while a modal window is open.
enum TModalResult : int {
  mrNone = 0,
  mrOk = 1,
  mrCancel = 2,
  mrAbort = 3,
  mrRetry = 4,
  mrIgnore = 5,
  mrYes = 6,
  mrNo = 7,
};

}  // namespace wendrix::win
