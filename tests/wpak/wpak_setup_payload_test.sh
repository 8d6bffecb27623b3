#!/usr/bin/env bash
# wpak setup with the archive outside the image, on a stub: after the image (--payload outside),
# unsigned and signed (osslsigncode sign and verify, then wpak test of the signed program), and
# in slices (--slice-size) with a slice missing, short, swapped and damaged, each named by
# wpak test; the refusals of the options; an archive inside stays the resource WPAK DATA.
# Usage: wpak_setup_payload_test.sh WPAK WORKDIR STUB
set -uo pipefail
export LC_ALL=C
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
WPAK=$1
STUB=$3
WORK=$2/setup-payload-$(basename "$STUB" .exe)
HERE=$(cd "$(dirname "$0")" && pwd)
RESOURCES="python3 $HERE/pe_resources.py"
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# expect_status WANT DESCRIPTION -- COMMAND...: output in $WORK/cmd.out and $WORK/cmd.err.
expect_status() {
  local want=$1 what=$2
  shift 3
  "$@" >"$WORK/cmd.out" 2>"$WORK/cmd.err"
  local got=$?
  if [ "$got" -ne "$want" ]; then
    fail "$what: exit status $got, wanted $want; stderr: $(head -c 400 "$WORK/cmd.err")"
    return 1
  fi
  ok "$what (exit $got)"
}

expect_error_text() {
  if grep -qF -- "$1" "$WORK/cmd.err"; then ok "$2 says: $1"; else fail "$2: stderr lacks '$1': $(head -c 400 "$WORK/cmd.err")"; fi
}

# The files extracted from SETUP are the product's.
expect_product() {  # setup what
  rm -rf "$WORK/out"
  expect_status 0 "$2: wpak extract" -- "$WPAK" extract -C "$WORK/out" "$1" &&
    { diff -r "$WORK/product" "$WORK/out" >/dev/null && ok "$2: the files are the product's" || fail "$2: files differ"; }
}

rm -rf "$WORK" && mkdir -p "$WORK/product/docs" || exit 1
head -c 2500000 /dev/urandom >"$WORK/product/noise.bin"
seq 1 20000 >"$WORK/product/docs/numbers.txt"
cp "$STUB" "$WORK/product/unacme.exe"
printf '[Setup]\nProgramName = Acme\nExeName = docs\\numbers.txt\nUninstaller = unacme.exe\n' >"$WORK/acme.ini"
build() {  # output [options]
  local out=$1
  shift
  expect_status 0 "wpak setup $*" -- "$WPAK" setup -m LH5 "$@" -c "$WORK/acme.ini" -o "$WORK/$out" --stub "$STUB" "$WORK/product"
}

# Inside: as before, the resource WPAK DATA and no locator.
build Inside.exe
$RESOURCES "$WORK/Inside.exe" >"$WORK/inside.res"
grep -q '^WPAK DATA ' "$WORK/inside.res" && ! grep -q '^WPAK LOCATOR ' "$WORK/inside.res" &&
  ok "inside: WPAK DATA, no locator" || fail "inside: resources $(cat "$WORK/inside.res")"
expect_product "$WORK/Inside.exe" inside

# After the image: no DATA, a locator whose offset is where the image ends and whose hash is
# the archive's; the program is the image and the archive.
build Outside.exe --payload outside
$RESOURCES "$WORK/Outside.exe" >"$WORK/outside.res"
grep -q '^WPAK DATA ' "$WORK/outside.res" && fail "outside: the program still carries WPAK DATA"
$RESOURCES "$WORK/Outside.exe" WPAK LOCATOR "$WORK/locator.txt" || fail "outside: no WPAK LOCATOR"
read -r kind offset size digest <<<"$(sed -n 2p "$WORK/locator.txt")"
[ "$kind" = self ] && [ "$(sed -n 3p "$WORK/locator.txt")" = "" ] && ok "outside: one part, in the program" ||
  fail "outside: locator $(cat "$WORK/locator.txt")"
offset=$((10#$offset)) size=$((10#$size))
[ "$(tail -c +$((offset + 1)) "$WORK/Outside.exe" | head -c "$size" | sha256sum | cut -d' ' -f1)" = "$digest" ] &&
  ok "outside: the archive lies at the locator's offset with its SHA-256" || fail "outside: the locator does not match"
[ $(($(stat -c %s "$WORK/Outside.exe") - offset - size)) -le 1 ] && ok "outside: nothing after the archive" ||
  fail "outside: bytes after the archive"
osslsigncode verify -in "$WORK/Outside.exe" >"$WORK/checksum.txt" 2>&1
grep -q 'PE checksum' "$WORK/checksum.txt" && ! grep -q 'invalid PE checksum' "$WORK/checksum.txt" &&
  ok "outside: the checksum covers the archive" || fail "outside: $(grep -i checksum "$WORK/checksum.txt")"
expect_product "$WORK/Outside.exe" outside
expect_status 0 "outside: wpak test" -- "$WPAK" test "$WORK/Outside.exe"

# Signed: the signature goes after the archive; it verifies, and wpak still reads the archive.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Acme Test Signing" \
  -keyout "$WORK/key.pem" -out "$WORK/cert.pem" >/dev/null 2>&1 || fail "openssl cannot make a certificate"
expect_status 0 "outside: osslsigncode signs" -- osslsigncode sign -certs "$WORK/cert.pem" -key "$WORK/key.pem" \
  -n Acme -in "$WORK/Outside.exe" -out "$WORK/Signed.exe"
expect_status 0 "outside: osslsigncode verifies" -- osslsigncode verify -CAfile "$WORK/cert.pem" -in "$WORK/Signed.exe"
expect_product "$WORK/Signed.exe" "outside, signed"
# One byte of the archive flipped in the signed program: the signature and wpak test both refuse it.
cp "$WORK/Signed.exe" "$WORK/Signed-damaged.exe"
printf '\x5a' | dd of="$WORK/Signed-damaged.exe" bs=1 seek=$((offset + size / 2)) conv=notrunc status=none
expect_status 1 "outside, damaged: wpak test" -- "$WPAK" test "$WORK/Signed-damaged.exe"
expect_error_text "The setup program is damaged" "outside, damaged"

# Slices of 1M: Sliced-1.bin ... beside the program, each in the locator.
build Sliced.exe --slice-size 1M
n=$(ls "$WORK"/Sliced-*.bin | wc -l)
[ "$n" -eq 3 ] && [ "$(stat -c %s "$WORK/Sliced-1.bin")" -eq 1048576 ] && ok "sliced: 3 slices of 1 MB" ||
  fail "sliced: $n slices: $(ls -l "$WORK"/Sliced-*)"
expect_product "$WORK/Sliced.exe" sliced
expect_status 1 "sliced: wpak manifest refuses" -- "$WPAK" manifest "$WORK/Sliced.exe" --url https://x/S.exe -o "$WORK/m"
expect_error_text "winget installs one file" "sliced manifest"
# Missing, short, swapped, damaged: each named by wpak test, and the set put back after each.
mkdir -p "$WORK/good" && cp "$WORK"/Sliced-*.bin "$WORK/good/"
restore() { cp "$WORK"/good/Sliced-*.bin "$WORK/"; }
rm "$WORK/Sliced-2.bin"
expect_status 1 "sliced, missing: wpak test" -- "$WPAK" test "$WORK/Sliced.exe"
expect_error_text "Sliced-2.bin is missing" "sliced, missing"
restore
truncate -s -1 "$WORK/Sliced-3.bin"
expect_status 1 "sliced, short: wpak test" -- "$WPAK" test "$WORK/Sliced.exe"
expect_error_text "Sliced-3.bin is incomplete" "sliced, short"
restore
mv "$WORK/Sliced-1.bin" "$WORK/swap" && mv "$WORK/Sliced-2.bin" "$WORK/Sliced-1.bin" && mv "$WORK/swap" "$WORK/Sliced-2.bin"
expect_status 1 "sliced, swapped: wpak test" -- "$WPAK" test "$WORK/Sliced.exe"
expect_error_text "Sliced-1.bin is damaged" "sliced, swapped"
restore
printf '\x5a' | dd of="$WORK/Sliced-3.bin" bs=1 seek=100 conv=notrunc status=none
expect_status 1 "sliced, damaged: wpak extract" -- "$WPAK" extract -C "$WORK/never" "$WORK/Sliced.exe"
expect_error_text "Sliced-3.bin is damaged" "sliced, damaged"
[ ! -e "$WORK/never" ] && ok "sliced, damaged: nothing extracted" || fail "sliced, damaged: files were extracted"
restore

# Refusals: bad values, and options that exclude each other; a refused build leaves nothing.
expect_status 2 "--slice-size 100K" -- "$WPAK" setup --slice-size 100K -c "$WORK/acme.ini" -o "$WORK/x.exe" "$WORK/product"
expect_status 2 "--slice-size 2X" -- "$WPAK" setup --slice-size 2X -c "$WORK/acme.ini" -o "$WORK/x.exe" "$WORK/product"
expect_status 2 "--payload elsewhere" -- "$WPAK" setup --payload elsewhere -c "$WORK/acme.ini" -o "$WORK/x.exe" "$WORK/product"
expect_status 1 "--payload inside with --slice-size" -- "$WPAK" setup -m LH5 --payload inside --slice-size 1M \
  -c "$WORK/acme.ini" -o "$WORK/x.exe" --stub "$STUB" "$WORK/product"
expect_error_text "exclude each other" "inside and slices"
[ ! -e "$WORK/x.exe" ] && ! ls "$WORK"/x.exe.* >/dev/null 2>&1 && ok "nothing left of a refused build" ||
  fail "a refused build left $(ls "$WORK"/x.exe*)"

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
