/*
 * Turns a TColor into drawable RGB, asking GetSysColor for flagged system colours.
 */
#include "win32/types.h"

namespace wendrix::win {

COLORREF ColorToRGB(TColor color) {
  if (color & kSystemColorFlag) return GetSysColor(static_cast<int>(color & 0xFF));
  return color & 0xFFFFFF;
}

}  // namespace wendrix::win
