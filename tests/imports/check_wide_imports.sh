#!/usr/bin/env bash
# Fails when a program imports an ANSI function (name ending in A) of kernel32, user32, gdi32,
# advapi32, shell32 or ole32 that has a wide twin: our text is UTF-8 and reaches Windows as
# UTF-16 only. The twins are looked up in the toolchain's import libraries.
# Usage: check_wide_imports.sh OBJDUMP IMPORT-LIBRARY-DIR PROGRAM...
set -euo pipefail
objdump=$1 libdir=$2
shift 2
nm=${objdump%objdump}nm
CHECKED="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll"

bad=0
for program in "$@"; do
  found=0
  while read -r dll function; do
    dll=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
    grep -qw -- "$dll" <<<"$CHECKED" || continue
    library="$libdir/lib${dll%.dll}.a"
    twin="${function%A}W"
    if grep -Eq "^[0-9a-f]+ T _?${twin}(@[0-9]+)?$" <<<"$("$nm" "$library" 2>/dev/null)"; then
      echo "$program imports the ANSI function $function of $dll (use $twin)" >&2
      found=1
    fi
  done < <("$objdump" -p "$program" | awk '/DLL Name:/ { dll = $3; next } dll != "" && NF == 3 && $3 ~ /A$/ { print dll, $3 }')
  if [ $found = 0 ]; then echo "$program: no ANSI function of $CHECKED"; else bad=1; fi
done
exit $bad
