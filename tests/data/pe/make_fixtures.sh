#!/usr/bin/env bash
# Builds the tiny executables the resource tests read and rewrite (run by hand; the results are
# committed): x64 stripped, i686 stripped and i686 with debug sections and a symbol table.
set -euo pipefail
cd "$(dirname "$0")"
x86_64-w64-mingw32-windres tiny.rc -O coff -o /tmp/tiny64.res.o
i686-w64-mingw32-windres tiny.rc -O coff -o /tmp/tiny32.res.o
x86_64-w64-mingw32-gcc -Os -s -nostdlib -Wl,-e,start -Wl,--no-dynamicbase -Wl,--disable-reloc-section \
  -o tiny-x64.exe tiny.c /tmp/tiny64.res.o
i686-w64-mingw32-gcc -Os -s -nostdlib -Wl,-e,_start@0 -Wl,--dynamicbase -o tiny-x86.exe tiny.c /tmp/tiny32.res.o
i686-w64-mingw32-gcc -O0 -g -nostdlib -Wl,-e,_start@0 -Wl,--dynamicbase -o tiny-x86-debug.exe tiny.c /tmp/tiny32.res.o
rm -f /tmp/tiny64.res.o /tmp/tiny32.res.o
