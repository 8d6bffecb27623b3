/*
 * Measures a font's dialog base units on the screen: the width is the 52-letter alphabet's
 * average, rounded half up (cx 364 gives 7), and the height is the text metrics' tmHeight.
 */
#include "win32/dialog_units.h"

#include "win32/handles.h"

namespace wendrix::win {

TDialogUnits DialogUnitsOf(HFONT font) {
  TWindowDC screen(nullptr);
  TSelectObject select(screen.Get(), font);
  static const wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE size{};
  GetTextExtentPoint32W(screen.Get(), kAlphabet, 52, &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen.Get(), &metrics);
  return {static_cast<int>((size.cx / 26 + 1) / 2), static_cast<int>(metrics.tmHeight)};
}

}  // namespace wendrix::win
