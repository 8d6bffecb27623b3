// The dialog base units of a font, measured on the screen.
#pragma once
#include <windows.h>

#include "win32/layout_scale.h"

namespace wendrix::win {

TDialogUnits DialogUnitsOf(HFONT font);

}  // namespace wendrix::win
