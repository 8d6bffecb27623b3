#!/usr/bin/env bash
# The "LZH" encoder's streams against reference streams saved from an earlier build: every
# file under REF (made by make-lzh-ref.sh there: NAME.lzh next to, or for the corpus beside,
# its source) must come out of `wpak encode -m LZH` byte for byte, and each must decode back.
# Usage: check-lzh-bytes.sh [WPAK] ; REF (default /work/ref/streams-lzh), CORPUS (default
# /tmp/wpak-corpus).
set -uo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
WPAK=$(realpath "${1:-build/bin/wpak}")
REF=${REF:-/work/ref/streams-lzh}
CORPUS=${CORPUS:-/tmp/wpak-corpus}
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
checked=0
failures=0

check() {  # source reference
  checked=$((checked + 1))
  if ! "$WPAK" encode -m LZH <"$1" >"$TMP/out"; then
    echo "FAIL: encode of $1" >&2; failures=$((failures + 1)); return
  fi
  if ! cmp -s "$TMP/out" "$2"; then
    echo "FAIL: $1: stream differs from $2" >&2; failures=$((failures + 1)); return
  fi
  if ! "$WPAK" decode -m LZH -n "$(stat -c %s "$1")" <"$2" | cmp -s - "$1"; then
    echo "FAIL: $2 does not decode back to $1" >&2; failures=$((failures + 1))
  fi
}

for ref in "$REF"/corpus/*.lzh; do check "$CORPUS/$(basename "$ref" .lzh)" "$ref"; done
for dir in "$REF"/fuzz/*/; do
  for ref in "$dir"*.lzh; do
    [ -e "$ref" ] && check "tests/fuzz/corpus/$(basename "$dir")/$(basename "$ref" .lzh)" "$ref"
  done
done
for ref in "$REF"/gen/*.lzh; do check "${ref%.lzh}" "$ref"; done
# An archive over a tree (made there from /tmp/lzh-ref-tree, kept with its dates).
if [ -f "$REF/doc.wpak" ] && [ -d /tmp/lzh-ref-tree ]; then
  checked=$((checked + 1))
  (cd /tmp && "$WPAK" create -m LZH "$TMP/doc.wpak" lzh-ref-tree >/dev/null 2>&1) &&
    cmp -s "$TMP/doc.wpak" "$REF/doc.wpak" || { echo "FAIL: archive differs from $REF/doc.wpak" >&2; failures=$((failures + 1)); }
fi
echo "$checked streams checked, $failures failure(s)"
[ "$failures" -eq 0 ]
