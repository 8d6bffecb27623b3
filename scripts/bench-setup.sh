#!/usr/bin/env bash
# Setups side by side: the same files packed by "wpak setup" (LZM, and LH5 for reference) and by
# NSIS (makensis, Target amd64-unicode, SetCompressor zlib and SetCompressor /SOLID lzma), each
# setup's size and build time, its quiet install under Wine into a fresh folder (median of RUNS;
# every install is compared with the tree, file by file, and the bench stops when one is
# incomplete), the peak memory of "wpak extract" of the LZM setup beside its aim (2 x the
# dictionary + 32 MB). NSIS /SOLID lzma is given the files twice: by "File /r" in the order the
# file system lists them, and one by one in sorted order (its size depends on the order; the
# smaller counts for the aims). For reference on the same files: "wpak create -m LZM" (the
# archive alone), 7-Zip ("7zz a -mx9 -ms=on", one solid LZMA stream) and "xz -9e" over a tar
# of the files (one stream; its expansion time by xz -d).
# Products: the Python tree, a set of Windows programs and DLLs of this machine, and the same
# programs stripped of their symbols and debugging sections (x86_64-w64-mingw32-strip). Needs
# build/bin/setup-x64.exe and unwend-x64.exe (scripts/build-windows.sh) and a Release wpak
# (built here).
#   RUNS installs per setup (default 3); BENCH_OUT work folder (default build/bench-setup);
#   WPAK a Release wpak to use instead of building one; DICTIONARY passed to wpak as
#   --dictionary (default: wpak's own); WPAK_ARGS more options for wpak's LZM (such as --best);
#   PRODUCTS (default "python3.11 winprogs winprogs-stripped"; a folder's absolute path names a
#   product of its own)
#
# Each setup cell: size, build time, install time, and the setup process's peak resident memory
# during its last install (VmHWM, Wine's own share of the process included).
# Times are wall times on the machine as it is (its load is printed before and after); build
# times also show their CPU time (user + system). One X display and one wine server serve the
# whole run, so no install pays for starting them; each install time still holds Wine's start of
# the setup's process, the same for every kind of setup: the median time of starting and ending
# an empty program ("cmd /c exit") is printed beside the table for scale (taking it off would
# leave only noise for the small installs of a busy machine).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
# One X display for the whole run.
if [ -z "${BENCH_SETUP_DISPLAY:-}" ]; then
  BENCH_SETUP_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
RUNS=${RUNS:-3}
OUT=${BENCH_OUT:-$ROOT/build/bench-setup}
PRODUCTS=${PRODUCTS:-python3.11 winprogs winprogs-stripped}
STUB=$ROOT/build/bin/setup-x64.exe
ZST_STUB=$ROOT/build/bin/setup-x64-zst.exe  # ZST's rows: only when it is built
[ -f "$STUB" ] || { echo "no $STUB: run scripts/build-windows.sh first" >&2; exit 1; }
for tool in makensis 7zz xz x86_64-w64-mingw32-strip; do
  command -v "$tool" >/dev/null || { echo "$tool missing: bash scripts/install-deps.sh" >&2; exit 1; }
done
if [ -z "${WPAK:-}" ]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDRIX_TESTS=OFF >/dev/null
  cmake --build build/bench -j2 --target wpak >/dev/null
  WPAK=$ROOT/build/bench/bin/wpak
fi
DICT_ARGS=()
[ -n "${DICTIONARY:-}" ] && DICT_ARGS=(--dictionary "$DICTIONARY")
read -r -a EXTRA_ARGS <<<"${WPAK_ARGS:-}"
DICT_ARGS+=("${EXTRA_ARGS[@]}")
fail() { echo "bench-setup: $*" >&2; exit 1; }
# The dictionary in MB, for the memory aim: the one given, else the default wpak names.
DICT_MB=$(echo "${DICTIONARY:-$("$WPAK" --help | sed -n 's/.*default \([0-9]*\)M).*/\1/p' | head -1)}" | sed 's/[Mm]$//')
[[ "$DICT_MB" =~ ^[0-9]+$ ]] || fail "give DICTIONARY in MB (such as 32M)"

rm -rf "$OUT" && mkdir -p "$OUT/products"
# The Windows programs: the 80 largest 64-bit programs and DLLs of at most 1,000,000 bytes that
# Wine ships (PE files with their code, data and debugging sections).
WINDIR=$(dirname "$(find /usr/lib -path '*x86_64-windows/kernel32.dll' -print -quit)")
mkdir -p "$OUT/products/winprogs"
find "$WINDIR" -maxdepth 1 -type f \( -name '*.dll' -o -name '*.exe' \) -size -1000001c -printf '%s %p\n' |
  sort -k1,1rn -k2 | head -80 | while read -r _ file; do cp "$file" "$OUT/products/winprogs/"; done
# The same programs without their symbols and debugging sections.
cp -R "$OUT/products/winprogs" "$OUT/products/winprogs-stripped"
x86_64-w64-mingw32-strip "$OUT/products/winprogs-stripped"/*
cp -R /usr/lib/python3.11 "$OUT/products/python3.11"
find "$OUT/products/python3.11" -type l -delete
for product in $PRODUCTS; do
  [[ "$product" == /* ]] && cp -R "$product" "$OUT/products/$(basename "$product")"
done
# Names Windows cannot hold are left out of both.
find "$OUT/products" -name '*[<>:"|?*]*' -delete

export WINEPREFIX=$OUT/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=${WINE:-$(command -v wine || echo /usr/lib/wine/wine64)}
WINESERVER=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}
"$WINE" wineboot -i >/dev/null 2>&1 || true
"$WINESERVER" -w
"$WINESERVER" -p  # stays up between the runs, so no install pays for its start
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT
now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
mb() { printf %.2f "$(echo "scale=4; $1 / 1000000" | bc)"; }
ratio() { printf %.2f "$(echo "scale=4; $1 / $2" | bc)"; }
files_of() { find "$1" -type f | wc -l; }
bytes_of() { find "$1" -type f -printf '%s\n' | awk '{s+=$1} END {print s+0}'; }

# The builder wants the program among the files: a product's first file at its top stands in.
write_config() {  # product-folder config
  local program
  program=$(find "$1" -maxdepth 1 -type f -printf '%f\n' | LC_ALL=C sort | head -1)
  [ -n "$program" ] || fail "$1 has no file at its top to name as the program"
  printf '[Setup]\nProgramName=Bench\nCaptionName=Bench\nTargetPath=%%\\Bench\nExeName=%s\nUninstaller=unbench.exe\nRegisterExt=False\nShortcutDesktop=False\nShortcutSendTo=False\nShortcutStartMenu=False\n' \
    "$program" >"$2"
}

starts=()
for _ in 1 2 3 4 5; do
  s=$(now)
  "$WINE" cmd /c exit >/dev/null 2>&1
  starts+=("$(echo "$(now) - $s" | bc)")
done
WINE_START=$(printf '%s\n' "${starts[@]}" | median)

# The install must hold every file of the tree with its bytes; besides them only our setup's
# uninstaller and install log.
check_install() {  # tree folder setup
  diff -rq -x unbench.exe -x install.log "$1" "$2" >"$OUT/diff" 2>&1 ||
    fail "the install of $3 differs from $1 ($(wc -l <"$OUT/diff") differences, first: $(head -1 "$OUT/diff"))"
  local have want
  have=$(find "$2" -type f ! -name unbench.exe ! -name install.log | wc -l)
  want=$(files_of "$1")
  [ "$have" -eq "$want" ] || fail "the install of $3 holds $have files, the tree $want"
}

# The largest resident set (VmHWM) of the setup's own process while it runs, in KB, into file.
watch_peak() {  # setup.exe file
  local name peak=0 pid kb
  name=$(basename "$1")
  while :; do
    for pid in $(pgrep -f "$name" 2>/dev/null); do
      kb=$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\).*/\1/p' "/proc/$pid/status" 2>/dev/null || true)
      [ -n "$kb" ] && [ "$kb" -gt "$peak" ] && peak=$kb
    done
    echo "$peak" >"$2"
    sleep 0.05
  done
}

install_time() {  # setup.exe kind tree
  local t=() i dest start rc watcher
  for i in $(seq 1 "$RUNS"); do
    dest="C:\\bench\\$2-$i"
    rm -rf "$WINEPREFIX/drive_c/bench/$2-$i"
    # Written back first: the files of the build and of the install before would otherwise be
    # written out by the system during this install and be counted in its time.
    sync
    watch_peak "$1" "$OUT/$2.peak" &
    watcher=$!
    start=$(now)
    rc=0
    # /D= comes last and unquoted, as both kinds of setup want it.
    "$WINE" "$1" /S "/D=$dest" >/dev/null 2>&1 || rc=$?
    kill "$watcher" 2>/dev/null; wait "$watcher" 2>/dev/null || true
    t+=("$(echo "$(now) - $start" | bc)")
    [ "$rc" -eq 0 ] || fail "the quiet install of $1 ended with status $rc"
    check_install "$3" "$WINEPREFIX/drive_c/bench/$2-$i" "$1"
    rm -rf "$WINEPREFIX/drive_c/bench/$2-$i"
  done
  printf '%s\n' "${t[@]}" | median
}

timed() {  # output-file command...: wall, CPU and peak memory (KB) into the file
  local start rc=0
  start=$(now)
  /usr/bin/time -f '%U %S %M' -o "$1.time" "${@:2}" >"$1.log" 2>&1 || rc=$?
  [ "$rc" -eq 0 ] || { cat "$1.log" >&2; fail "$2 failed with status $rc"; }
  read -r user sys peak <"$1.time"
  printf '%s %s %s\n' "$(echo "$(now) - $start" | bc)" "$(echo "$user + $sys" | bc)" "$peak" >"$1"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "Wine's start and end of an empty program: $(printf %.2f "$WINE_START") s (held in each install time)"
echo
printf '| Product | files, MB | %s |\n|---|---|---|---|---|---|---|---|---|---|---|\n' \
  "wpak setup LZM | wpak setup LH5 | NSIS zlib | NSIS /SOLID lzma (file system order) | NSIS /SOLID lzma (sorted) | wpak create -m LZM | 7zz -mx9 -ms=on | xz -9e (one stream)"
# The ZST method's column goes beside LZM's (its own loop below, with its own aims).
ratios=()
zst_rows=()
for product in $PRODUCTS; do
  product=$(basename "$product")
  dir=$OUT/products/$product
  [ -d "$dir" ] || fail "no product $product"
  files=$(files_of "$dir")
  bytes=$(bytes_of "$dir")
  row="| $product | $files, $(mb "$bytes") MB"
  config=$OUT/$product.ini
  write_config "$dir" "$config"
  declare -A size built cpu inst
  for method in LZM LH5; do
    exe=$OUT/$product-$method.exe
    timed "$OUT/build" "$WPAK" setup -m "$method" "${DICT_ARGS[@]}" -c "$config" -o "$exe" --stub "$STUB" "$dir"
    read -r built[$method] cpu[$method] _ <"$OUT/build"
    size[$method]=$(stat -c %s "$exe")
    inst[$method]=$(install_time "$exe" "$product-$method" "$dir")
    row+=" | $(mb "${size[$method]}") MB, built $(printf %.1f "${built[$method]}") s (CPU $(printf %.1f "${cpu[$method]}") s), installed $(printf %.2f "${inst[$method]}") s, $(($(cat "$OUT/$product-$method.peak") / 1024)) MB"
  done
  # (ZST: its setup cell and aims here.)
  # wpak extract of the LZM setup's archive, its peak memory beside the aim.
  rm -rf "$OUT/extract" && mkdir "$OUT/extract"
  timed "$OUT/extract.t" "$WPAK" extract -C "$OUT/extract" "$OUT/$product-LZM.exe"
  read -r _ _ extract_kb <"$OUT/extract.t"
  rm -rf "$OUT/extract"
  # NSIS: zlib and /SOLID lzma with "File /r" (the file system's order), and /SOLID lzma with
  # the files one by one in sorted order.
  for kind in zlib lzma lzmasorted; do
    exe=$OUT/$product-nsis-$kind.exe
    case $kind in zlib) comp=zlib ;; *) comp="/SOLID lzma" ;; esac
    {
      printf 'Unicode true\nTarget amd64-unicode\nSetCompressor %s\nOutFile "%s"\nInstallDir "C:\\bench\\nsis"\nRequestExecutionLevel user\nSection\n' \
        "$comp" "$exe"
      if [ "$kind" = lzmasorted ]; then
        (cd "$dir" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | awk -v root="$dir" '
          { n = split($0, p, "/"); sub_ = ""; for (i = 1; i < n; i++) sub_ = sub_ "\\" p[i]
            if (NR == 1 || sub_ != last) { print "SetOutPath \"$INSTDIR" sub_ "\""; last = sub_ }
            print "File \"" root "/" $0 "\"" }'
      else
        printf 'SetOutPath $INSTDIR\nFile /r "%s/*"\n' "$dir"
      fi
      printf 'SectionEnd\n'
    } >"$OUT/$product-$kind.nsi"
    timed "$OUT/build" makensis -V2 "$OUT/$product-$kind.nsi"
    read -r built[$kind] cpu[$kind] _ <"$OUT/build"
    size[$kind]=$(stat -c %s "$exe")
    inst[$kind]=$(install_time "$exe" "$product-nsis-$kind" "$dir")
    row+=" | $(mb "${size[$kind]}") MB, built $(printf %.1f "${built[$kind]}") s (CPU $(printf %.1f "${cpu[$kind]}") s), installed $(printf %.2f "${inst[$kind]}") s, $(($(cat "$OUT/$product-nsis-$kind.peak") / 1024)) MB"
  done
  # The smaller of the two solid LZMA setups counts.
  best_nsis=lzma
  [ "${size[lzmasorted]}" -lt "${size[lzma]}" ] && best_nsis=lzmasorted
  # The archive alone, beside 7-Zip's solid archive of the same files.
  timed "$OUT/create" "$WPAK" create -m LZM "${DICT_ARGS[@]}" "$OUT/$product.wpak" "$dir"
  read -r created createcpu _ <"$OUT/create"
  archive=$(stat -c %s "$OUT/$product.wpak")
  row+=" | $archive B, $(printf %.1f "$created") s (CPU $(printf %.1f "$createcpu") s)"
  rm -f "$OUT/$product.7z"
  timed "$OUT/7z" bash -c 'cd "$1" && 7zz a -mx9 -ms=on -bd "$2" .' _ "$dir" "$OUT/$product.7z"
  read -r sevenbuilt sevencpu _ <"$OUT/7z"
  seven=$(stat -c %s "$OUT/$product.7z")
  row+=" | $seven B, $(printf %.1f "$sevenbuilt") s (CPU $(printf %.1f "$sevencpu") s)"
  start=$(now)
  tar -C "$dir" -cf - . | xz -9e -T1 >"$OUT/$product.tar.xz"
  packed=$(echo "$(now) - $start" | bc)
  start=$(now)
  xz -d -c "$OUT/$product.tar.xz" >/dev/null
  unpacked=$(echo "$(now) - $start" | bc)
  xzsize=$(stat -c %s "$OUT/$product.tar.xz")
  row+=" | $xzsize B, $(printf %.1f "$packed") s, xz -d $(printf %.2f "$unpacked") s |"
  # ZST (zstd in solid blocks, on the setup's ZST variant), in a table of its own below: size,
  # build and install beside LZM's and NSIS zlib's of this run.
  if [ -f "$ZST_STUB" ]; then
    exe=$OUT/$product-ZST.exe
    timed "$OUT/build" "$WPAK" setup -m ZST "${DICT_ARGS[@]}" -c "$config" -o "$exe" --stub "$ZST_STUB" "$dir"
    read -r zst_built zst_cpu _ <"$OUT/build"
    zst_size=$(stat -c %s "$exe")
    zst_inst=$(install_time "$exe" "$product-ZST" "$dir")
    zst_rows+=("| $product | $(mb "$zst_size") MB, built $(printf %.1f "$zst_built") s (CPU $(printf %.1f "$zst_cpu") s), installed $(printf %.2f "$zst_inst") s, $(($(cat "$OUT/$product-ZST.peak") / 1024)) MB | $(ratio "$zst_size" "${size[LZM]}") (aim <= 1.08) | $(ratio "$zst_inst" "${inst[zlib]}") (aim <= 1); LZM $(ratio "${inst[LZM]}" "${inst[zlib]}") |")
  fi
  echo "$row"
  ratios+=("$product: LZM archive / 7zz $(ratio "$archive" "$seven") (aim <= 1.02), / xz -9e $(ratio "$archive" "$xzsize");"\
" setup / NSIS /SOLID lzma ($best_nsis) $(ratio "${size[LZM]}" "${size[$best_nsis]}") (aim <= 0.97);"\
" build / makensis /SOLID lzma ($best_nsis) $(ratio "${built[LZM]}" "${built[$best_nsis]}") wall, $(ratio "${cpu[LZM]}" "${cpu[$best_nsis]}") CPU (aim <= 1 wall);"\
" install / NSIS /SOLID lzma ($best_nsis) $(ratio "${inst[LZM]}" "${inst[$best_nsis]}") (aim <= 1), / NSIS zlib $(ratio "${inst[LZM]}" "${inst[zlib]}");"\
" wpak extract peak $((extract_kb / 1024)) MB (aim <= $((2 * DICT_MB + 32)) MB)")
  unset size built cpu inst
done
echo
if [ ${#zst_rows[@]} -gt 0 ]; then
  printf '| Product | wpak ZST (setup-x64-zst.exe) | size / LZM | install / NSIS zlib |\n|---|---|---|---|\n'
  printf '%s\n' "${zst_rows[@]}"
  echo
fi
printf '%s\n' "${ratios[@]}"
echo "dictionary: $DICT_MB MB; memory aim of wpak extract: 2 x dictionary + 32 MB"
echo "machine after the run: load $(cut -d' ' -f1-3 /proc/loadavg)"
