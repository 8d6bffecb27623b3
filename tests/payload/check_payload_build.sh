#!/usr/bin/env bash
# Checks the product's archive in Windows build trees that are up to date: that changing one of
# its inputs makes ninja redo exactly the archive and what carries it (and nothing else), and
# that the setup.exe built there carries the archive as its resource "WPAK" "DATA", holding the
# product's six files in order, each coded with LZH, with the programs built for the setup's own
# machine type as GUI executables; and that the Windows build cannot be configured without a
# host wpak.
# Usage: check_payload_build.sh HOST_WPAK BUILD_DIR...
set -uo pipefail
cd "$(dirname "$0")/../.."
ROOT=$PWD
WPAK=$1
OBJDUMP=x86_64-w64-mingw32-objdump  # reads 32-bit PE files too
shift
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

TMP=$(mktemp -d)
restore=()  # "file stamp" pairs of sources whose time a check has moved
# Gives a touched source its time back, unless someone has written it since.
put_back() {
  local pair file
  for pair in "${restore[@]}"; do
    file=${pair%% *}
    [ "$file" -nt "$TMP/touched" ] || touch -r "${pair#* }" "$file"
  done
  restore=()
}
cleanup() {
  put_back
  rm -rf "$TMP"
}
trap cleanup EXIT

ARCHIVE=resources/payload/product.wpk
# Both setups carry the archive: the ordinary one and its ZST variant.
SETUP_REBUILD="$ARCHIVE resources/payload/product.sha256 src/app/CMakeFiles/setup.dir/__/__/resources/setup.rc.res bin/setup.exe src/app/CMakeFiles/setup_zst.dir/__/__/resources/setup.rc.res bin/setup-zst.exe"
# Each source, and what a change to it must rebuild, neither more nor less.
CASES=(
  "resources/payload/README.TXT|$SETUP_REBUILD"
  "resources/payload/Wendrix.hlp|$SETUP_REBUILD"
  "resources/payload/SITES.INI|$SETUP_REBUILD"
  "resources/payload/whatsnew.txt|$SETUP_REBUILD"
  "resources/payload/wendrix/main_win32.cpp|resources/payload/CMakeFiles/wendrix.dir/wendrix/main_win32.cpp.obj bin/Wendrix.exe $SETUP_REBUILD"
  "resources/payload/wendrix/wendrix.ico|resources/payload/CMakeFiles/wendrix.dir/wendrix/wendrix.rc.res bin/Wendrix.exe $SETUP_REBUILD"
  "src/unwend/main.cpp|src/unwend/CMakeFiles/unwend.dir/main.cpp.obj bin/unwend.exe $SETUP_REBUILD"
  "resources/setup.rc|src/app/CMakeFiles/setup.dir/__/__/resources/setup.rc.res bin/setup.exe src/app/CMakeFiles/setup_zst.dir/__/__/resources/setup.rc.res bin/setup-zst.exe"
)
EXPECTED_NAMES="Wendrix.exe Wendrix.hlp README.TXT SITES.INI unwend.exe whatsnew.txt"

# The outputs that a dry run of ninja would build, sorted, one line each. The dry run reads a
# copy of build.ninja: ninja would otherwise plan to regenerate it first (the globs' check is
# always due) and plan nothing else.
planned() {  # build-dir
  cp "$1/build.ninja" "$TMP/plan.ninja"
  ninja -C "$1" -f "$TMP/plan.ninja" -n | sed -n 's/^\[[0-9]*\/[0-9]*\] //p' | awk '{print $NF}' | sort
}

# ninja -n builds nothing and records nothing, so moving a source's time forward and back
# leaves the tree as it was.
check_rebuilds() {  # build-dir
  local dir=$1 case source expected got
  got=$(planned "$dir")
  [ -z "$got" ] || fail "$dir is not up to date; ninja would build: $got"
  for case in "${CASES[@]}"; do
    source=${case%%|*}
    expected=$(tr ' ' '\n' <<<"${case#*|}" | sort)
    touch -r "$source" "$TMP/stamp"
    touch "$source"
    touch -r "$source" "$TMP/touched"
    restore+=("$ROOT/$source $TMP/stamp")
    got=$(planned "$dir")
    put_back
    [ "$got" = "$expected" ] ||
      fail "$dir: a change to $source would build [$(echo $got)], expected [$(echo $expected)]"
  done
}

check_archive() {  # build-dir
  local dir=$1 names methods machine out="$TMP/out"
  if ! python3 tests/payload/pe_resource.py "$dir/bin/setup.exe" WPAK DATA >"$TMP/data.wpk"; then
    fail "$dir/bin/setup.exe carries no resource WPAK DATA"
    return
  fi
  cmp -s "$TMP/data.wpk" "$dir/$ARCHIVE" || fail "$dir: the resource differs from $ARCHIVE"
  "$WPAK" list "$TMP/data.wpk" >"$TMP/list" || fail "$dir: wpak cannot list the resource"
  # Rows between the heading and the totals: ... Method Date Time Attr Lock Name.
  names=$(sed '1d;$d' "$TMP/list" | awk '{print $NF}' | xargs)
  methods=$(sed '1d;$d' "$TMP/list" | awk '{print $4}' | sort -u | xargs)
  [ "$names" = "$EXPECTED_NAMES" ] || fail "$dir: the archive holds [$names], expected [$EXPECTED_NAMES]"
  [ "$methods" = "LZH" ] || fail "$dir: the archive's methods are [$methods], expected LZH only"
  "$WPAK" test "$TMP/data.wpk" >/dev/null || fail "$dir: the archive does not check out"

  rm -rf "$out" && mkdir -p "$out"
  "$WPAK" extract -C "$out" "$TMP/data.wpk" >/dev/null || fail "$dir: the archive does not extract"
  machine=$($OBJDUMP -f "$dir/bin/setup.exe" | sed -n 's/.*file format //p')
  for exe in Wendrix.exe unwend.exe; do
    cmp -s "$out/$exe" "$dir/bin/$exe" || fail "$dir: the archive's $exe is not the one built"
    [ "$($OBJDUMP -f "$out/$exe" | sed -n 's/.*file format //p')" = "$machine" ] ||
      fail "$dir: $exe is not built for $machine"
    $OBJDUMP -p "$out/$exe" | grep -E '^Subsystem[[:space:]]+0*2[[:space:]]' >/dev/null ||
      fail "$dir: $exe is not a GUI executable"
  done
  python3 tests/payload/pe_resource.py "$out/Wendrix.exe" '#14' '#1' >/dev/null ||
    fail "$dir: Wendrix.exe has no icon number 0"
  for text in README.TXT Wendrix.hlp SITES.INI whatsnew.txt; do
    cmp -s "$out/$text" "resources/payload/$text" || fail "$dir: the archive's $text differs from its source"
    if tr -d '\r' <"$out/$text" | cmp -s - "$out/$text" || grep -q $'[^\r]$' "$out/$text"; then
      fail "$dir: $text does not end its lines with CR LF"
    fi
  done
}

# Without a host wpak the Windows build cannot pack the archive: configuring must say so.
check_configure_needs_wpak() {
  if cmake -S . -B "$TMP/no-wpak" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-x86_64.cmake" \
    -DWENDRIX_TESTS=OFF >"$TMP/no-wpak.log" 2>&1; then
    fail "the Windows build configures without WENDRIX_HOST_WPAK"
  elif ! grep -q -- "-DWENDRIX_HOST_WPAK=" "$TMP/no-wpak.log"; then
    fail "configuring without WENDRIX_HOST_WPAK does not say how to set it: $(grep -A3 'CMake Error' "$TMP/no-wpak.log")"
  fi
}

echo "--- payload checks"
check_configure_needs_wpak
for dir in "$@"; do
  echo "--- payload checks in $dir"
  check_rebuilds "$dir"
  check_archive "$dir"
done
if [ "$failures" -ne 0 ]; then
  echo "payload checks: $failures failed" >&2
  exit 1
fi
echo "payload checks: passed"
