#!/usr/bin/env bash
# Every test of the project: native unit tests (g++), the same under address and undefined-
# behaviour sanitizers (clang, with the fuzz targets replaying their corpora through libFuzzer),
# the Windows cross builds (x86_64 and i686, warnings are errors), and the setup program under
# Wine, its text and size checks again at 120, 144 and 192 DPI. Installs what it needs first.
# Ends with one "N passed, N failed" line.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)
passed=0
failed=0
stage_failed=()

bash scripts/install-deps.sh || { echo "installing packages failed"; exit 1; }

# Adds a ctest run's totals to the tally; a stage that did not get as far as ctest counts as one failure.
tally_ctest() {  # name logfile status
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$2" | tail -1)
  if [ -n "$line" ]; then
    local total bad
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad)); failed=$((failed + bad))
  elif [ "$3" -ne 0 ]; then
    failed=$((failed + 1))
  fi
  [ "$3" -eq 0 ] || stage_failed+=("$1")
}

run_stage() {  # name command...
  local name=$1; shift
  echo "=== $name"
  local log=build/logs/$name.log
  "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  tally_ctest "$name" "$log" "$status"
}

mkdir -p build/logs

native() {
  cmake -S . -B build/native -G Ninja -DCMAKE_BUILD_TYPE=Release -DWENDRIX_BENCH=ON &&
    cmake --build build/native -j "$JOBS" &&
    mkdir -p build/bin && cp build/native/bin/wpak build/bin/wpak &&
    ctest --test-dir build/native --output-on-failure -j "$JOBS" --timeout 900
}

sanitized() {
  cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DWENDRIX_SANITIZE=address,undefined -DWENDRIX_FUZZ=ON &&
    cmake --build build/asan -j "$JOBS" &&
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      ctest --test-dir build/asan --output-on-failure -j "$JOBS" --timeout 1800
}

windows() {
  bash scripts/build-windows.sh
}

run_stage native native
run_stage sanitized sanitized
run_stage windows windows

# A run of the Wine tests: name, log, then run.sh's patterns; environment from the caller.
run_e2e() {
  local name=$1 log=$2; shift 2
  echo "=== $name"
  if [ ! -f build/bin/setup-x64.exe ]; then
    echo "no setup executable: the Windows build failed"
    failed=$((failed + 1)); stage_failed+=("$name")
    return
  fi
  bash tests/e2e/run.sh "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]} line
  line=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$log" | tail -1)
  if [ -n "$line" ]; then
    passed=$((passed + $(cut -d' ' -f1 <<<"$line"))); failed=$((failed + $(cut -d' ' -f3 <<<"$line")))
  elif [ "$status" -ne 0 ]; then
    failed=$((failed + 1))
  fi
  [ "$status" -eq 0 ] || stage_failed+=("$name")
}

run_e2e e2e build/logs/e2e.log
# The texts and the sizes of the windows at 125%, 150% and 200%, each in a prefix of its own.
for dpi in 120 144 192; do
  E2E_DPI=$dpi E2E_OUT=build/e2e-$dpi run_e2e "e2e-$dpi-dpi" "build/logs/e2e-$dpi.log" texts_fit dpi_
done

echo
[ ${#stage_failed[@]} -eq 0 ] || echo "failed stages: ${stage_failed[*]}"
echo "$passed passed, $failed failed"
[ ${#stage_failed[@]} -eq 0 ] && [ "$failed" -eq 0 ]
