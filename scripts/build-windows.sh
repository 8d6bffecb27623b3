#!/usr/bin/env bash
# Cross-builds the setup program for 64-bit and 32-bit Windows (warnings are errors), copies
# the executables to build/bin/setup-x64.exe and build/bin/setup-x86.exe (and their variants with
# the zstd decoder, setup-x64-zst.exe and setup-x86-zst.exe, the stubs of "wpak setup -m ZST";
# zstd built from Debian's source package, see scripts/install-deps.sh), and checks that each,
# and each program in the product's archive, imports only DLLs that Windows always loads from
# its system directory; the setup and the uninstaller import no ANSI function that has a wide
# twin. The archive is packed by a wpak built for this machine first.
set -euo pipefail
cd "$(dirname "$0")/.."
JOBS=${JOBS:-$(nproc)}
OUT=${WENDRIX_BUILD_ROOT:-build}  # a helper's own tree may point this elsewhere

# DLLs the setup may import: part of every Windows, always taken from the system directory.
ALLOWED_DLLS="kernel32.dll user32.dll gdi32.dll advapi32.dll shell32.dll ole32.dll oleaut32.dll msvcrt.dll"

check_imports() {  # objdump exe
  local bad=0 dll
  while read -r dll; do
    dll=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
    if ! grep -qw -- "$dll" <<<"$ALLOWED_DLLS"; then
      echo "$2 imports $dll, which is not on the allowed list" >&2
      bad=1
    fi
  done < <("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p')
  return $bad
}

build_one() {  # arch toolchain-file build-dir output-name objdump
  local arch=$1 toolchain=$2 dir=$3 output=$4 objdump=$5
  echo "--- setup for $arch"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DWENDRIX_TESTS=OFF -DWENDRIX_WERROR=ON -DWENDRIX_HOST_WPAK="$HOST_WPAK"
  cmake --build "$dir" -j "$JOBS"  # everything: the setup, wpak.exe and the libraries
  mkdir -p "$OUT/bin"
  local zst=${output%.exe}-zst.exe
  cp "$dir/bin/setup.exe" "$OUT/bin/$output"
  cp "$dir/bin/setup-zst.exe" "$OUT/bin/$zst"
  # The uninstaller that "wpak setup" installs with a product that brings none, beside its stub.
  cp "$dir/bin/unwend.exe" "$OUT/bin/${output/setup/unwend}"
  check_imports "$objdump" "$OUT/bin/$output"
  check_imports "$objdump" "$OUT/bin/$zst"
  check_imports "$objdump" "$dir/bin/Wendrix.exe"
  check_imports "$objdump" "$dir/bin/unwend.exe"
  # Text reaches Windows as UTF-16 only: no ANSI function in the setup or the uninstaller.
  bash tests/imports/check_wide_imports.sh "$objdump" "/usr/$arch-w64-mingw32/lib" "$OUT/bin/$output" "$OUT/bin/$zst" "$dir/bin/unwend.exe"
  echo "$OUT/bin/$output: $(stat -c %s "$OUT/bin/$output") bytes, imports: $("$objdump" -p "$OUT/bin/$output" |
    sed -n 's/^[[:space:]]*DLL Name: //p' | tr '\n' ' ')"
  program_size "$OUT/bin/$output" "$dir/resources/payload/product.wpk"
  program_size "$OUT/bin/$zst" "$dir/resources/payload/product.wpk"
}

# The setup program itself, without the product's archive it carries; the 64-bit one (the one
# that runs) stays at or under 600 KB (614,400 bytes). The 32-bit one carries DWARF unwind tables
# and comes out larger. The ZST variant, which only a vendor who picks -m ZST ships, is that setup
# with zstd's decoder (about 66 KB): it may be larger by at most 70 KB.
readonly MAX_PROGRAM_BYTES=614400
readonly MAX_ZST_DECODER_BYTES=71680
program_size() {  # setup.exe archive
  local program=$(($(stat -c %s "$1") - $(stat -c %s "$2"))) limit=$MAX_PROGRAM_BYTES
  echo "$(basename "$1") without its payload: $program bytes"
  case "$(basename "$1")" in
    setup-x64.exe) ;;
    setup-x64-zst.exe) limit=$((MAX_PROGRAM_BYTES + MAX_ZST_DECODER_BYTES)) ;;
    *) return 0 ;;
  esac
  if [ "$program" -gt "$limit" ]; then
    echo "$(basename "$1") without its payload is over $limit bytes" >&2
    return 1
  fi
}

echo "--- wpak for this machine"
cmake -S . -B "$OUT/host-wpak" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDRIX_TESTS=OFF
cmake --build "$OUT/host-wpak" -j "$JOBS" --target wpak
HOST_WPAK=$(realpath "$OUT/host-wpak/bin/wpak")

build_one x86_64 "$PWD/cmake/mingw-x86_64.cmake" "$OUT/win64" setup-x64.exe x86_64-w64-mingw32-objdump
build_one i686 "$PWD/cmake/mingw-i686.cmake" "$OUT/win32" setup-x86.exe i686-w64-mingw32-objdump

# The archive inside each setup, and that its inputs rebuild exactly what carries them.
bash tests/payload/check_payload_build.sh "$HOST_WPAK" "$OUT/win64" "$OUT/win32"
