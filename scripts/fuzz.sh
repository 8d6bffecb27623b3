#!/usr/bin/env bash
# Long fuzz runs: builds the sanitizer build (address and undefined behaviour, libFuzzer) when
# needed and runs every fuzz target for MINUTES each (default 10), as many at a time as there
# are cores. Each run keeps going past a finding (libFuzzer's fork mode), with a limit of 10 s
# per input and of FUZZ_RSS_MB (default 2048) MB of memory, and keeps what it finds under
# build/fuzz/TARGET/: corpus/ (new inputs; the committed corpus is read, never written),
# findings/ (crash-, timeout-, oom-, leak- and slow-unit- files) and fuzz.log. The limit per
# input is wall time, so on a busy machine a slow input can pass it without hanging: each
# timeout is replayed once on its own and counted as a finding only when it takes more than
# the limit in CPU time there. Ends with one line per target: runs, coverage (edges and
# features), corpus size, findings and timeouts that replayed in time; exit status 1 when
# anything was found or a target did not run.
#   bash scripts/fuzz.sh [MINUTES] [TARGET...]
# A finding becomes a regression input: copy it into tests/fuzz/corpus/TARGET/, whose files
# every build's ctest replays, once the fault is mended.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
MINUTES=${1:-10}
[ $# -gt 0 ] && shift
if ! [[ "$MINUTES" =~ ^[0-9]+$ ]] || [ "$MINUTES" -eq 0 ]; then
  echo "usage: bash scripts/fuzz.sh [MINUTES] [TARGET...]  (MINUTES a whole number above 0)" >&2
  exit 2
fi
BUILD=build/asan
OUT=build/fuzz
PARALLEL=${FUZZ_JOBS:-$(nproc)}
RSS_MB=${FUZZ_RSS_MB:-2048}

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
for t in "${targets[@]}"; do
  [ -f "tests/fuzz/$t.cpp" ] || { echo "no fuzz target $t (tests/fuzz/$t.cpp)" >&2; exit 2; }
done

# The same configuration as the sanitizer stage of scripts/test.sh, so the two share a build.
if [ ! -f "$BUILD/CMakeCache.txt" ] || ! grep -q '^WENDRIX_FUZZ:BOOL=ON' "$BUILD/CMakeCache.txt"; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DWENDRIX_SANITIZE=address,undefined -DWENDRIX_FUZZ=ON >/dev/null || { echo "configuring $BUILD failed" >&2; exit 1; }
fi
cmake --build "$BUILD" -j "${BUILD_JOBS:-$(nproc)}" --target "${targets[@]}" || { echo "building the fuzz targets failed" >&2; exit 1; }

export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}print_stacktrace=1"

run_target() {  # target
  local t=$1 dir=$OUT/$1
  mkdir -p "$dir/corpus" "$dir/findings"
  # Fork mode runs the inputs in child processes and goes on after a crash, a timeout or an
  # out-of-memory, each saved to findings/.
  "$BUILD/bin/$t" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time=$((MINUTES * 60)) -timeout=10 -rss_limit_mb="$RSS_MB" -max_len=65536 \
    -artifact_prefix="$ROOT/$dir/findings/" "$dir/corpus" "tests/fuzz/corpus/$t" >"$dir/fuzz.log" 2>&1
  echo $? >"$dir/status"
}

echo "fuzzing ${#targets[@]} targets for $MINUTES min each, $PARALLEL at a time; logs in $OUT/TARGET/fuzz.log"
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n; done
  rm -f "$OUT/$t/status"
  run_target "$t" &
done
wait

# Replays a timeout alone: true when it ends within the limit in CPU time.
replays_in_time() {  # target input
  local cpu TIMEFORMAT='%U %S'
  cpu=$( { time timeout 300 "$BUILD/bin/$1" -runs=1 -rss_limit_mb="$RSS_MB" "$2" >/dev/null 2>&1; } 2>&1 |
    tail -1 | awk '{ print $1 + $2 }')
  [ -n "$cpu" ] && awk -v c="$cpu" 'BEGIN { exit !(c < 10) }' && echo "$2: $cpu s of CPU alone" >&2
}

bad=0
printf '%-22s %12s %8s %8s %8s %9s %9s\n' target runs cov ft corpus findings 'slow(ok)'
for t in "${targets[@]}"; do
  dir=$OUT/$t
  # Fork mode's status lines: "#RUNS: cov: N ft: N corp: N exec/s: N oom/timeout/crash: a/b/c ..."
  line=$(grep -E '^#[0-9]+: cov: ' "$dir/fuzz.log" | tail -1)
  found=0
  slow=0
  : >"$dir/replayed.txt"
  for f in "$dir"/findings/*; do
    [ -e "$f" ] || continue
    if [[ "$(basename "$f")" == timeout-* ]] && replays_in_time "$t" "$f" 2>>"$dir/replayed.txt"; then
      slow=$((slow + 1))
    else
      found=$((found + 1))
    fi
  done
  status=$(cat "$dir/status" 2>/dev/null || echo none)
  if [ -z "$line" ]; then
    printf '%-22s did not run (exit %s): see %s\n' "$t" "$status" "$dir/fuzz.log"
    bad=1
    continue
  fi
  read -r runs cov ft corp <<<"$(sed -E 's/^#([0-9]+): cov: ([0-9]+) ft: ([0-9]+) corp: ([0-9]+).*/\1 \2 \3 \4/' <<<"$line")"
  printf '%-22s %12s %8s %8s %8s %9s %9s\n' "$t" "$runs" "$cov" "$ft" "$corp" "$found" "$slow"
  [ "$found" -eq 0 ] && [ "$status" = 0 ] || bad=1
done
if [ $bad -ne 0 ]; then
  echo "findings (or a failed run) above: see $OUT/TARGET/findings and fuzz.log"
  exit 1
fi
echo "no findings (slow: timeouts on the busy machine that replay within 10 s of CPU; see $OUT/TARGET/replayed.txt)"
