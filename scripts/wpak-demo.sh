#!/usr/bin/env bash
# Shows wpak at work: archives the documentation of a few installed packages into
# build/demo/, lists the archive, tests it, extracts it and compares the result with the
# originals. Builds nothing: it expects build/bin/wpak (scripts/run.sh puts it there).
set -euo pipefail
cd "$(dirname "$0")/.."
WPAK=$PWD/build/bin/wpak
DEMO=$PWD/build/demo
[ -x "$WPAK" ] || { echo "wpak-demo: $WPAK is missing; build it first (scripts/run.sh)" >&2; exit 1; }

step() { printf '\n== %s\n' "$*"; }
run() { printf '$ %s\n' "$*"; "$@"; }

packages=()
for p in bash coreutils gzip tar make cmake lhasa ninja-build; do
  [ -d "/usr/share/doc/$p" ] && packages+=("/usr/share/doc/$p")
done
[ ${#packages[@]} -gt 0 ] || { echo "wpak-demo: no documentation found under /usr/share/doc" >&2; exit 1; }

rm -rf "$DEMO"
mkdir -p "$DEMO"

step "Archive the documentation of ${#packages[@]} packages with the default method (LH5)"
run "$WPAK" create "$DEMO/docs.wpak" "${packages[@]}"
for method in RLE NON; do
  run "$WPAK" create -m "$method" "$DEMO/docs-$method.wpak" "${packages[@]}"
done
ls -l "$DEMO"/*.wpak

step "List the archive"
run "$WPAK" list "$DEMO/docs.wpak"

step "Test every file's checksum"
run "$WPAK" test "$DEMO/docs.wpak"

step "Extract it into $DEMO/extracted"
run "$WPAK" extract -C "$DEMO/extracted" "$DEMO/docs.wpak"

step "Compare with the originals"
for p in "${packages[@]}"; do
  run diff -r "$p" "$DEMO/extracted/$(basename "$p")"
done
echo "identical: ${#packages[@]} directory trees"

step "A damaged copy is caught"
cp "$DEMO/docs.wpak" "$DEMO/damaged.wpak"
printf 'XXXX' | dd of="$DEMO/damaged.wpak" bs=1 seek=$(( $(stat -c %s "$DEMO/damaged.wpak") / 2 )) conv=notrunc status=none
printf '$ %s\n' "$WPAK test $DEMO/damaged.wpak"
status=0
"$WPAK" test "$DEMO/damaged.wpak" >"$DEMO/damaged.txt" || status=$?
grep -v '^OK' "$DEMO/damaged.txt"
echo "exit status $status (1: damaged archive)"
[ "$status" -eq 1 ]
