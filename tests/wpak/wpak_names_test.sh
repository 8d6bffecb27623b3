#!/usr/bin/env bash
# Names in archives: UTF-8 names list and extract as written; a name in a code page (an archive
# of an older version) lists and extracts under its UTF-8 spelling, read as Windows-1252.
# Usage: wpak_names_test.sh WPAK WORKDIR
set -uo pipefail
WPAK=$1
WORK=$2/names
rm -rf "$WORK" && mkdir -p "$WORK/in/Données" "$WORK/legacy" "$WORK/out" "$WORK/legacy-out"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

echo "naïve" >"$WORK/in/Données/naïve.txt"
echo "说明" >"$WORK/in/说明 😀.txt"
"$WPAK" create "$WORK/utf8.wpak" "$WORK/in/." >/dev/null || fail "create with UTF-8 names"
"$WPAK" list "$WORK/utf8.wpak" >"$WORK/utf8.list" || fail "list"
grep -qF 'Données\naïve.txt' "$WORK/utf8.list" && grep -qF '说明 😀.txt' "$WORK/utf8.list" &&
  ok "UTF-8 names listed as written" || fail "UTF-8 names: $(cat "$WORK/utf8.list")"
"$WPAK" extract -C "$WORK/out" "$WORK/utf8.wpak" >/dev/null || fail "extract"
diff -r "$WORK/in" "$WORK/out" >/dev/null && ok "UTF-8 names extracted as written" || fail "extracted: $(ls -R "$WORK/out")"

# "Café €.txt" as Windows-1252 bytes: E9 for é, 80 for the euro sign.
printf 'x\n' >"$WORK/legacy/$(printf 'Caf\xe9 \x80.txt')"
"$WPAK" create "$WORK/legacy.wpak" "$WORK/legacy/." >/dev/null || fail "create with a code-page name"
"$WPAK" list "$WORK/legacy.wpak" >"$WORK/legacy.list" || fail "list of the code-page archive"
grep -qF 'Café €.txt' "$WORK/legacy.list" && ok "a code-page name lists in UTF-8" || fail "listed: $(cat "$WORK/legacy.list")"
"$WPAK" extract -C "$WORK/legacy-out" "$WORK/legacy.wpak" >/dev/null || fail "extract of the code-page archive"
[ -f "$WORK/legacy-out/Café €.txt" ] && ok "a code-page name extracts under its UTF-8 spelling" ||
  fail "extracted: $(ls "$WORK/legacy-out" | od -c | head -3)"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
