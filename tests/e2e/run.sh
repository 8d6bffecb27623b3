#!/usr/bin/env bash
# End-to-end tests: runs the setup program (build/bin/setup-x64.exe, or $E2E_SETUP_EXE)
# under Wine on a virtual display of its own, in a Wine prefix created new for this run,
# and drives it with keys as a user would. Prints one PASS/FAIL line per test and ends
# with "N passed, N failed"; exits non-zero when a test failed.
#
#   bash tests/e2e/run.sh [PATTERN...]     # only the tests whose names contain one of the PATTERNs
#   E2E_DPI=144 E2E_OUT=build/e2e-144 bash tests/e2e/run.sh texts_fit dpi     # at another DPI
#
# Screenshots: build/e2e/screenshots/; one log per test: build/e2e/logs/.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
source "$E2E_SOURCES/setup_app.sh"

E2E_SETUP_EXE=${E2E_SETUP_EXE:-$E2E_REPO/build/bin/setup-x64.exe}
E2E_TESTS=()
for file in "$E2E_SOURCES"/tests/*.sh; do source "$file"; done

patterns=("$@")
passed=0
failed=0

wanted() {  # name: no pattern given, or the name contains one of them
  [ ${#patterns[@]} -eq 0 ] && return 0
  local pattern
  for pattern in "${patterns[@]}"; do [[ "$1" == *"$pattern"* ]] && return 0; done
  return 1
}

report() {  # status name [reason]
  if [ "$1" = PASS ]; then
    passed=$((passed + 1)); echo "PASS $2"
  else
    failed=$((failed + 1)); echo "FAIL $2${3:+ ($3)}"
  fi
}

rm -rf "$E2E_SHOTS" "$E2E_LOGS"
if ! e2e_setup; then
  report FAIL harness-setup "no display or Wine prefix; see $E2E_LOGS"
  echo "$passed passed, $failed failed"
  exit 1
fi

for name in "${E2E_TESTS[@]}"; do
  wanted "$name" || continue
  rm -f "$E2E_RUN/reason"
  # A subshell per test: a failing check ends only that test, and run.sh kills
  # whatever it started before the next one begins.
  ( "test_$name" ) >"$E2E_LOGS/$name.log" 2>&1
  status=$?
  e2e_kill_apps
  if [ "$status" -eq 0 ]; then
    report PASS "$name"
  else
    reason="exit status $status"
    [ -s "$E2E_RUN/reason" ] && reason=$(head -c 400 "$E2E_RUN/reason")
    report FAIL "$name" "$reason; log: ${E2E_LOGS#"$E2E_REPO"/}/$name.log"
  fi
done

echo "screenshots: ${E2E_SHOTS#"$E2E_REPO"/}/"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
