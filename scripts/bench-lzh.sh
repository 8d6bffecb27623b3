#!/usr/bin/env bash
# Speed of the "LZH" method on the benchmark corpus (ALL.cat), next to gzip and an LHA tool,
# as MB/s of expanded data, by wall time and by CPU time (user + system). Rows:
#   lzh_bench            our Google Benchmark program: the coder alone, in memory (encode with
#                        its worker threads, and on one thread as with a progress handler)
#   wpak encode/decode   the command-line tool as whole processes, raw stream stdin to stdout
#   gzip -6 / gzip -d    the usual yardstick
#   lha t                an LHA tool testing ALL.cat's stream wrapped as an -lh1- member
# Environment: WPAK_CORPUS (default /tmp/wpak-corpus; built with make_corpus.sh when missing,
# MAKE_CORPUS points to it), BUILD_DIR (default build/bench-lzh), WPAK (default build/bin/wpak),
# RUNS (runs per process timing, default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
CORPUS=${WPAK_CORPUS:-/tmp/wpak-corpus}
BUILD=${BUILD_DIR:-build/bench-lzh}
WPAK=${WPAK:-build/bin/wpak}
RUNS=${RUNS:-3}
MAKE_CORPUS=${MAKE_CORPUS:-/work/shared/bench/make_corpus.sh}
export LC_ALL=C

if [ ! -f "$CORPUS/ALL.cat" ]; then
  [ -f "$MAKE_CORPUS" ] || { echo "no corpus in $CORPUS and no $MAKE_CORPUS to build it" >&2; exit 1; }
  bash "$MAKE_CORPUS" "$CORPUS"
fi
for tool in hyperfine gzip; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
ALL=$CORPUS/ALL.cat
SIZE=$(stat -c %s "$ALL")
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDRIX_BENCH=ON -DWENDRIX_TESTS=OFF >/dev/null
cmake --build "$BUILD" --target lzh_bench >/dev/null

# MB/s of SIZE bytes in SECONDS (prints n/a when there is no time).
rate() { awk -v b="$SIZE" -v t="$1" 'BEGIN { if (t > 0) printf "%.1f", b / t / 1e6; else printf "n/a" }'; }

ROWS=()
row() { ROWS+=("$(printf '%-28s %10s %10s' "$1" "$2" "$3")"); }

# Times a command with hyperfine; adds a row with wall and CPU rates.
timed() {  # label command
  local csv=$TMP/hf.csv
  hyperfine --runs "$RUNS" --warmup 1 --style none --export-csv "$csv" "$2" >/dev/null 2>&1 || { row "$1" n/a n/a; return; }
  local mean user system
  IFS=, read -r _ mean _ _ user system _ < <(tail -n 1 "$csv")
  row "$1" "$(rate "$mean")" "$(rate "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')")"
}

# Our benchmark: ALL.cat only; it also writes the -lh1- archive for the LHA row.
WPAK_CORPUS=$CORPUS WPAK_LH1_OUT=$TMP/ALL.lzh "$BUILD/bin/lzh_bench" --benchmark_filter='/ALL\.cat(/real_time)?$' \
  --benchmark_format=csv 2>/dev/null >"$TMP/bench.csv"
for op in Decode Encode EncodeOneThread; do
  # name,iterations,real_time,cpu_time,time_unit,... (cpu_time is the calling thread's)
  line=$(grep -E "^\"$op/ALL\.cat(/real_time)?\"" "$TMP/bench.csv")
  real=$(cut -d, -f3 <<<"$line"); cpu=$(cut -d, -f4 <<<"$line"); unit=$(cut -d, -f5 <<<"$line")
  scale=$(case $unit in ns) echo 1e-9;; us) echo 1e-6;; ms) echo 1e-3;; *) echo 1;; esac)
  row "lzh_bench $(tr 'A-Z' 'a-z' <<<"$op")" "$(rate "$(awk -v t="$real" -v s="$scale" 'BEGIN { print t * s }')")" \
    "$(rate "$(awk -v t="$cpu" -v s="$scale" 'BEGIN { print t * s }')")"
done

# wpak as whole processes, when it is built and speaks raw streams.
if [ -x "$WPAK" ] && "$WPAK" encode -m LZH <"$ALL" >"$TMP/ALL.raw" 2>/dev/null &&
  "$WPAK" decode -m LZH -n "$SIZE" <"$TMP/ALL.raw" 2>/dev/null | cmp -s - "$ALL"; then
  timed "wpak encode -m LZH" "'$WPAK' encode -m LZH < '$ALL' > /dev/null"
  timed "wpak decode -m LZH -n SIZE" "'$WPAK' decode -m LZH -n $SIZE < '$TMP/ALL.raw' > /dev/null"
else
  row "wpak encode -m LZH" "n/a" "n/a"
  row "wpak decode -m LZH -n SIZE" "n/a" "n/a"
  echo "note: $WPAK is missing or cannot code raw LZH streams yet; its rows are n/a" >&2
fi

gzip -6 -c "$ALL" >"$TMP/ALL.gz"
timed "gzip -6" "gzip -6 -c '$ALL' > /dev/null"
timed "gzip -d" "gzip -dc '$TMP/ALL.gz' > /dev/null"

# Debian's lhasa installs as "lhasa"; "lha" may be another tool chosen by the alternatives.
LHA=$(command -v lhasa || command -v lha || true)
if [ -n "$LHA" ] && [ -f "$TMP/ALL.lzh" ] && (cd "$TMP" && "$LHA" t ALL.lzh >/dev/null 2>&1); then
  timed "$(basename "$LHA") t (-lh1- member)" "cd '$TMP' && '$LHA' t ALL.lzh > /dev/null"
else
  row "lha t (-lh1- member)" "n/a" "n/a"
fi

printf 'ALL.cat: %d bytes; MB/s of expanded data\n' "$SIZE"
printf '%-28s %10s %10s\n' "" "wall" "cpu"
printf '%s\n' "${ROWS[@]}"
