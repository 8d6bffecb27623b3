#!/usr/bin/env bash
# The "LH5" coder and the archive writer give the same bytes as a reference wpak: raw streams
# of the benchmark corpus (when present), of the fuzz corpora and of generated inputs, and an
# archive of a tree of real files; each stream also decodes back to its input.
#   bash scripts/check-same-bytes-lh5.sh [WPAK]
#   WPAK      wpak to check (default build/lh5-native/bin/wpak)
#   WPAK_REF  reference wpak; when unset it is built from REF_REV (git archive into a temp dir)
#   REF_REV   reference revision (default 5c64c79, the coder before the speed work)
#   WPAK_CORPUS  benchmark corpus (default /tmp/wpak-corpus; skipped when missing)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WPAK=$(realpath "${1:-build/lh5-native/bin/wpak}")
CORPUS=${WPAK_CORPUS:-/tmp/wpak-corpus}
REF_REV=${REF_REV:-5c64c79}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

if [ -z "${WPAK_REF:-}" ]; then
  mkdir -p "$WORK/ref-src"
  git -C "$ROOT" archive "$REF_REV" | tar -x -C "$WORK/ref-src"
  cmake -S "$WORK/ref-src" -B "$WORK/ref-build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDRIX_TESTS=OFF >/dev/null
  cmake --build "$WORK/ref-build" -j2 --target wpak >/dev/null
  WPAK_REF=$WORK/ref-build/bin/wpak
fi

failures=0
checked=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Generated inputs: runs, a short-period pattern, noise from a fixed seed, long text, and one
# large enough for the encoder's second thread.
mkdir -p "$WORK/in"
head -c 100000 /dev/zero >"$WORK/in/zeros"
python3 -c 'import sys; sys.stdout.write(("abcdefghijklmnopq\n" * 20000)[:300000])' >"$WORK/in/pattern"
python3 -c 'import random, sys; r = random.Random(11); sys.stdout.buffer.write(bytes(r.getrandbits(8) for _ in range(200000)))' >"$WORK/in/noise"
python3 -c 'import random, sys
r = random.Random(5)
words = [("w%d" % i) * (1 + i % 3) for i in range(3000)]
sys.stdout.write(" ".join(r.choice(words) for _ in range(400000)))' >"$WORK/in/words"
# Over 4 MB, so that the encoder finds matches on two threads: text, runs, noise and text again.
python3 -c 'import random, sys
r = random.Random(7)
words = [("v%d" % i) * (1 + i % 4) for i in range(5000)]
text = " ".join(r.choice(words) for _ in range(500000)).encode()
sys.stdout.buffer.write(text + bytes(1500000) + bytes(r.getrandbits(8) for _ in range(700000)) + text[:2000000])' >"$WORK/in/large"
: >"$WORK/in/empty"
printf 'x' >"$WORK/in/one"

inputs=("$WORK"/in/*)
for f in "$ROOT"/tests/fuzz/corpus/*/*; do inputs+=("$f"); done
if [ -d "$CORPUS" ]; then
  for f in "$CORPUS"/*; do [ "$(basename "$f")" = corpus.txt ] || inputs+=("$f"); done
fi

for f in "${inputs[@]}"; do
  "$WPAK_REF" encode -m LH5 <"$f" >"$WORK/want"
  "$WPAK" encode -m LH5 <"$f" >"$WORK/got"
  checked=$((checked + 1))
  cmp -s "$WORK/want" "$WORK/got" || { fail "encode -m LH5 of $f differs"; continue; }
  "$WPAK" decode -m LH5 -n "$(stat -c %s "$f")" <"$WORK/got" | cmp -s - "$f" || fail "decode -m LH5 of $f"
done

# An archive of many files of all kinds, made by both; then the new one expands to the tree.
tree=$WORK/tree/doc
mkdir -p "$tree"
(set +o pipefail; cd /usr/share/doc && find . -type f | sort | head -n 600 | xargs -d '\n' cp --parents -p -t "$tree")
cp -p "${inputs[@]:0:6}" "$tree/"
[ -f "$CORPUS/bash" ] && cp -p "$CORPUS/bash" "$tree/bash.bin"
(cd "$WORK/tree" && "$WPAK_REF" create "$WORK/want.wpak" doc >/dev/null && "$WPAK" create "$WORK/got.wpak" doc >/dev/null)
checked=$((checked + 1))
cmp -s "$WORK/want.wpak" "$WORK/got.wpak" || fail "create gives a different archive"
"$WPAK" extract -C "$WORK/out" "$WORK/got.wpak" >/dev/null && diff -r "$WORK/tree/doc" "$WORK/out/doc" >/dev/null ||
  fail "the archive does not expand to its tree"

if [ $failures -ne 0 ]; then
  echo "$failures of $checked differ"
  exit 1
fi
echo "same bytes: $checked streams and archives"
