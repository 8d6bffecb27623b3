#!/usr/bin/env bash
# "LH5" speed on the benchmark corpus's ALL.cat, in one run: our coder in-process (lh5_bench),
# wpak's raw-stream commands as whole processes, lhasa testing the same stream wrapped as an
# LHA member, and gzip -6 / gzip -d for scale. Rates are MB (10^6 bytes) of expanded data per
# second; process timings are the best of RUNS wall-clock runs.
#   WPAK_CORPUS  corpus directory (default /tmp/wpak-corpus; built when missing)
#   BUILD        build directory (default build-lh5), RUNS (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
CORPUS=${WPAK_CORPUS:-/tmp/wpak-corpus}
BUILD=${BUILD:-build-lh5}
RUNS=${RUNS:-5}
export WPAK_CORPUS=$CORPUS

if [ ! -f "$CORPUS/ALL.cat" ]; then
  bash "$ROOT/../shared/bench/make_corpus.sh" "$CORPUS" >/dev/null
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDRIX_BENCH=ON >/dev/null
cmake --build "$BUILD" --target lh5_bench wpak >/dev/null
WPAK=$BUILD/bin/wpak
INPUT=$CORPUS/ALL.cat
SIZE=$(stat -c %s "$INPUT")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Best wall-clock and best CPU (user + system) seconds of RUNS runs of a shell command; CPU time
# is the fairer figure on a machine that other work keeps busy.
best_of() {
  local best_wall="" best_cpu="" out wall cpu
  for _ in $(seq "$RUNS"); do
    out=$( { TIMEFORMAT='%R %U %S'; time bash -c "$1" >/dev/null 2>&1; } 2>&1 ) || { echo "failed: $1" >&2; exit 1; }
    wall=$(awk '{print $1}' <<<"$out")
    cpu=$(awk '{print $2 + $3}' <<<"$out")
    if [ -z "$best_wall" ] || [ "$(echo "$wall < $best_wall" | bc -l)" = 1 ]; then best_wall=$wall; fi
    if [ -z "$best_cpu" ] || [ "$(echo "$cpu < $best_cpu" | bc -l)" = 1 ]; then best_cpu=$cpu; fi
  done
  echo "$best_wall $best_cpu"
}
rate() { echo "scale=1; $SIZE / $1 / 1000000" | bc -l; }
rates() { echo "$(rate "${1% *}") $(rate "${1#* }")"; }  # "wall cpu" seconds -> MB/s each

# The in-process figures: lh5_bench reports bytes per second of expanded data.
"$BUILD/bin/lh5_bench" --benchmark_filter='/ALL.cat$' --benchmark_format=json 2>/dev/null >"$WORK/bench.json"
bench_rate() {
  python3 -c 'import json, sys
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b["name"] == sys.argv[2]: print("%.1f" % (b["bytes_per_second"] / 1e6))' "$WORK/bench.json" "$1/ALL.cat"
}
OUR_DECODE=$(bench_rate LH5Decode)
OUR_ENCODE=$(bench_rate LH5Encode)

"$WPAK" encode -m LH5 <"$INPUT" >"$WORK/all.lh5"
PACKED=$(stat -c %s "$WORK/all.lh5")
"$WPAK" decode -m LH5 -n "$SIZE" <"$WORK/all.lh5" | cmp -s - "$INPUT" || { echo "wpak decode does not give the input back" >&2; exit 1; }

# The same stream as a level-0 LHA member (header, stream, end mark), for lhasa.
python3 - "$INPUT" "$WORK/all.lh5" "$WORK/all.lzh" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
packed = open(sys.argv[2], 'rb').read()
table = []
for i in range(256):
    c = i
    for _ in range(8):
        c = (c >> 1) ^ 0xA001 if c & 1 else c >> 1
    table.append(c)
crc = 0
for b in data:
    crc = (crc >> 8) ^ table[(crc ^ b) & 0xFF]
name = b'ALL.cat'
h = b'-lh5-' + struct.pack('<IIIBBB', len(packed), len(data), 0x2A632EEB, 0x20, 0, len(name)) + name + struct.pack('<H', crc)
open(sys.argv[3], 'wb').write(bytes([len(h), sum(h) & 0xFF]) + h + packed + b'\0')
PY
lhasa t "$WORK/all.lzh" >/dev/null 2>&1 || { echo "lhasa refuses the wrapped stream" >&2; exit 1; }
gzip -6 -c "$INPUT" >"$WORK/all.gz"

T_WDEC=$(best_of "'$WPAK' decode -m LH5 -n $SIZE <'$WORK/all.lh5' >/dev/null")
T_WENC=$(best_of "'$WPAK' encode -m LH5 <'$INPUT' >/dev/null")
T_LHASA=$(best_of "lhasa t '$WORK/all.lzh'")
T_GZENC=$(best_of "gzip -6 -c '$INPUT' >/dev/null")
T_GZDEC=$(best_of "gzip -d -c '$WORK/all.gz' >/dev/null")

echo "LH5 on $INPUT: $SIZE bytes, packed $PACKED bytes ($(echo "scale=1; 100 * $PACKED / $SIZE" | bc -l)%), gzip -6 $(stat -c %s "$WORK/all.gz") bytes"
row() { printf '%-42s %12s %12s\n' "$1" "$2" "$3"; }
row "MB/s of expanded data" "wall clock" "CPU time"
row "our decoder, in process (lh5_bench)" "-" "$OUR_DECODE"
row "our encoder, in process (lh5_bench)" "-" "$OUR_ENCODE"
row "wpak decode -m LH5 -n SIZE (process)" $(rates "$T_WDEC")
row "wpak encode -m LH5 (process)" $(rates "$T_WENC")
row "lhasa t of the wrapped stream (process)" $(rates "$T_LHASA")
row "gzip -d (process)" $(rates "$T_GZDEC")
row "gzip -6 (process)" $(rates "$T_GZENC")
ratio() { echo "scale=2; $1 / $2" | bc -l; }
echo "wpak decode vs lhasa t: $(ratio "${T_LHASA% *}" "${T_WDEC% *}")x wall clock, $(ratio "${T_LHASA#* }" "${T_WDEC#* }")x CPU time"
echo "load average after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
