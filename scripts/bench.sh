#!/usr/bin/env bash
# The whole speed table in one run: wpak's LH5 and LZH raw streams beside gzip -6 / gzip -d and
# lhasa, and wpak create / extract of a directory of many files beside tar -czf / tar -xzf;
# medians of alternating runs, the ratios, the aims, peak memory and the machine.
#   WPAK_CORPUS  corpus directory (default /tmp/wpak-corpus; built when missing)
#   BENCH_TREE   directory for create/extract (default /usr/lib/python3.11, else the largest
#                /usr/lib/python3.*)
#   BUILD        Release build directory (default build/bench), RUNS pairs per row (default 7)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
CORPUS=${WPAK_CORPUS:-/tmp/wpak-corpus}
BUILD=${BUILD:-build/bench}
RUNS=${RUNS:-7}

if [ ! -f "$CORPUS/ALL.cat" ]; then
  # The shared folder sits beside the project (or inside it, in a fresh clone with it).
  MAKER=$ROOT/../shared/bench/make_corpus.sh
  [ -f "$MAKER" ] || MAKER=$ROOT/shared/bench/make_corpus.sh
  bash "$MAKER" "$CORPUS" >/dev/null
fi
TREE=${BENCH_TREE:-/usr/lib/python3.11}
if [ ! -d "$TREE" ]; then
  TREE=$(du -s /usr/lib/python3.* 2>/dev/null | sort -n | tail -1 | cut -f2)
fi
[ -d "$TREE" ] || { echo "no directory of many files for create/extract; set BENCH_TREE" >&2; exit 1; }

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDRIX_TESTS=OFF >/dev/null
cmake --build "$BUILD" -j2 --target wpak >/dev/null
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
python3 bench/speed_table.py "$BUILD/bin/wpak" "$CORPUS/ALL.cat" "$TREE" "$WORK" "$RUNS"
echo "load after the run: $(cut -d' ' -f1-3 /proc/loadavg)"
