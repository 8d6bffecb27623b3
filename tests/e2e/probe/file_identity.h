// "probe.exe identity FILE": what Windows reads of a program file without running it.
#pragma once

// Prints the file's version information as the version functions give it, one "version.KEY=VALUE"
// line per text field of US English in Unicode (040904B0) and "fixed=FILE PRODUCT" for the
// numbers, then "icon.SIZE=WxH" for each size the loader picks from icon group 1. Returns the
// exit status (2 when the file has no version information).
int PrintFileIdentity(const char* path);
