#!/usr/bin/env bash
# The large test, apart from scripts/test.sh: a product with one 4.5 GB file, built into a
# sliced setup and installed quietly under Wine (tests/e2e/tests/68_large_product.sh). Needs the
# native and Windows builds (build/bin/wpak, build/bin/setup-x64.exe) and about 20 GB of free
# disk; takes minutes. It removes what it made, pass or fail. The figures (peak memory of wpak
# and of the setup's process, sizes, times) are printed at the end.
set -uo pipefail
cd "$(dirname "$0")/.."
need=$((20 * 1024 * 1024))  # kB
free=$(df -Pk build 2>/dev/null | awk 'NR == 2 { print $4 }')
if [ -z "$free" ] || [ "$free" -lt "$need" ]; then
  echo "test-large: needs about 20 GB free under build/, has $((${free:-0} / 1024 / 1024)) GB" >&2
  exit 1
fi
export E2E_OUT=${E2E_OUT:-$PWD/build/e2e-large}
E2E_LARGE=1 bash tests/e2e/run.sh large_product_in_slices
status=$?
[ -f "$E2E_OUT/run/large-figures" ] && cat "$E2E_OUT/run/large-figures"
exit $status
