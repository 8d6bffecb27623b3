// "probe.exe fit": whether each control of the program's forms shows its whole text.
#pragma once

// Prints one line per control that shows text, for every top-level window (shown or hidden)
// that describes its controls (see RunTextFit in text_fit.cpp). Returns the exit status.
int RunTextFit();
