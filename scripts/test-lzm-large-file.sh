#!/usr/bin/env bash
# One file past the LZM writer's largest shared block (256 MB), apart from scripts/test.sh (its
# LZMA coding takes a minute or two; the native test ZstBlocks.AFileBeyondTheLargestSharedBlock...
# runs the same block layout with zstd in seconds): a product of a small file and a 300 MB file
# (8 MB of noise, then zeros) packed by "wpak create -m LZM", tested, extracted and compared byte
# for byte. WPAK: the wpak to use (default build/native/bin/wpak); WORK: the work folder
# (default build/lzm-large-file, removed at the end, pass or fail).
set -euo pipefail
cd "$(dirname "$0")/.."
WPAK=${WPAK:-$PWD/build/native/bin/wpak}
WORK=${WORK:-$PWD/build/lzm-large-file}
[ -x "$WPAK" ] || { echo "no $WPAK: build wpak first" >&2; exit 1; }
rm -rf "$WORK" && mkdir -p "$WORK/in" "$WORK/out"
trap 'rm -rf "$WORK"' EXIT
head -c $((8 << 20)) /dev/urandom >"$WORK/in/big.bin"
printf 'the end' >>"$WORK/in/big.bin"
truncate -s $((300 << 20)) "$WORK/in/big.bin"
printf 'small file\n' >"$WORK/in/small.txt"
/usr/bin/time -f 'create: %e s, %M KB' "$WPAK" create -m LZM "$WORK/big.wpak" "$WORK/in"
"$WPAK" list "$WORK/big.wpak"
/usr/bin/time -f 'test: %e s, %M KB' "$WPAK" test "$WORK/big.wpak"
/usr/bin/time -f 'extract: %e s, %M KB' "$WPAK" extract -C "$WORK/out" "$WORK/big.wpak"
cmp "$WORK/in/big.bin" "$WORK/out/in/big.bin"
cmp "$WORK/in/small.txt" "$WORK/out/in/small.txt"
echo "test-lzm-large-file: the 300 MB file came back whole"
