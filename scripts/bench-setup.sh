#!/usr/bin/env bash
# Setups side by side: the same files packed by "wpak setup" (LZM, and LH5 for reference) and by
# NSIS (makensis, Target amd64-unicode, SetCompressor zlib and SetCompressor /SOLID lzma), each
# setup's size and build time, and its quiet install under Wine into a fresh folder (median of
# RUNS); xz -6 / xz -d over the same files as one stream for reference. Products: the Python
# tree and a set of Windows programs and DLLs of this machine. Needs build/bin/setup-x64.exe
# (scripts/build-windows.sh) and a Release wpak (built here).
#   RUNS installs per setup (default 3); BENCH_OUT work folder (default build/bench-setup);
#   WPAK a Release wpak to use instead of building one
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
RUNS=${RUNS:-3}
OUT=${BENCH_OUT:-$ROOT/build/bench-setup}
STUB=$ROOT/build/bin/setup-x64.exe
[ -f "$STUB" ] || { echo "no $STUB: run scripts/build-windows.sh first" >&2; exit 1; }
command -v makensis >/dev/null || { echo "makensis missing: bash scripts/install-deps.sh" >&2; exit 1; }
if [ -z "${WPAK:-}" ]; then
  cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDRIX_TESTS=OFF >/dev/null
  cmake --build build/bench -j2 --target wpak >/dev/null
  WPAK=$ROOT/build/bench/bin/wpak
fi

rm -rf "$OUT" && mkdir -p "$OUT/products"
# The Windows programs: the 64-bit DLLs and programs Wine ships, the largest first up to ~65 MB.
WINDIR=$(dirname "$(find /usr/lib -path '*x86_64-windows/kernel32.dll' -print -quit)")
mkdir -p "$OUT/products/winprogs"
total=0
while read -r size file; do
  [ $((total + size)) -gt 68000000 ] && continue
  cp "$file" "$OUT/products/winprogs/" && total=$((total + size))
done < <(find "$WINDIR" -maxdepth 1 -type f \( -name '*.dll' -o -name '*.exe' \) -printf '%s %p\n' | sort -rn)
cp -R /usr/lib/python3.11 "$OUT/products/python3.11"
find "$OUT/products/python3.11" -type l -delete
# Names Windows cannot hold are left out of both.
find "$OUT/products" -name '*[<>:"|?*]*' -delete

export WINEPREFIX=$OUT/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINE=${WINE:-$(command -v wine || echo /usr/lib/wine/wine64)}
xvfb-run -a "$WINE" wineboot -i >/dev/null 2>&1 || true
now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

config=$OUT/product.ini
printf '[Setup]\nProgramName=Bench\nCaptionName=Bench\nTargetPath=%%\\Bench\nExeName=none.exe\nUninstaller=unbench.exe\nRegisterExt=False\nShortcutDesktop=False\nShortcutSendTo=False\nShortcutStartMenu=False\n' >"$config"

install_time() {  # setup.exe kind
  local t=() i dest start
  for i in $(seq 1 "$RUNS"); do
    dest="C:\\bench\\$2-$i"
    rm -rf "$WINEPREFIX/drive_c/bench/$2-$i"
    start=$(now)
    xvfb-run -a "$WINE" "$1" /S "/D=$dest" >/dev/null 2>&1 || echo "install of $1 failed" >&2
    t+=("$(echo "$(now) - $start" | bc)")
  done
  printf '%s\n' "${t[@]}" | median
}

printf '| Product | files, MB | %s |\n|---|---|---|---|---|---|---|\n' "wpak LZM | wpak LH5 | NSIS zlib | NSIS /SOLID lzma | xz -6 (one stream)"
for product in python3.11 winprogs; do
  dir=$OUT/products/$product
  files=$(find "$dir" -type f | wc -l)
  bytes=$(du -sb "$dir" | cut -f1)
  row="| $product | $files, $(echo "scale=1; $bytes / 1000000" | bc) MB"
  for method in LZM LH5; do
    exe=$OUT/$product-$method.exe
    start=$(now)
    /usr/bin/time -f %M -o "$OUT/mem" "$WPAK" setup -m "$method" -c "$config" -o "$exe" --stub "$STUB" "$dir" >/dev/null 2>&1
    built=$(echo "$(now) - $start" | bc)
    inst=$(install_time "$exe" "$product-$method")
    row+=" | $(echo "scale=2; $(stat -c %s "$exe") / 1000000" | bc) MB, built $(printf %.1f "$built") s, installed $(printf %.2f "$inst") s"
  done
  for comp in zlib "/SOLID lzma"; do
    tag=${comp//[^a-z]/}
    exe=$OUT/$product-nsis-$tag.exe
    printf 'Unicode true\nTarget amd64-unicode\nSetCompressor %s\nOutFile "%s"\nInstallDir "C:\\bench\\nsis"\nRequestExecutionLevel user\nSection\nSetOutPath $INSTDIR\nFile /r "%s/*"\nSectionEnd\n' \
      "$comp" "$exe" "$dir" >"$OUT/$product-$tag.nsi"
    start=$(now)
    makensis -V1 "$OUT/$product-$tag.nsi" >/dev/null
    built=$(echo "$(now) - $start" | bc)
    inst=$(install_time "$exe" "$product-nsis-$tag")
    row+=" | $(echo "scale=2; $(stat -c %s "$exe") / 1000000" | bc) MB, built $(printf %.1f "$built") s, installed $(printf %.2f "$inst") s"
  done
  start=$(now)
  tar -C "$dir" -cf - . | xz -6 -T1 >"$OUT/$product.tar.xz"
  packed=$(echo "$(now) - $start" | bc)
  start=$(now)
  xz -d -c "$OUT/$product.tar.xz" >/dev/null
  unpacked=$(echo "$(now) - $start" | bc)
  row+=" | $(echo "scale=2; $(stat -c %s "$OUT/$product.tar.xz") / 1000000" | bc) MB, $(printf %.1f "$packed") s, xz -d $(printf %.2f "$unpacked") s |"
  echo "$row"
done
echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
