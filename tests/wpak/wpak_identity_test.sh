#!/usr/bin/env bash
# wpak setup's product identity as a whole program, on a tiny stub: the vendor's icon and
# version information in the setup and in the uninstaller it adds (read back by a second
# reader, pe_resources.py, and by wpak list --config), icon files refused with their reason,
# --sign with stand-in signers and with osslsigncode, the same bytes from two folders and two
# time zones, and wpak manifest's schema checks.
# Usage: wpak_identity_test.sh WPAK WORKDIR CASE STUB
#   CASE: identity | sign | reproducible | manifest
set -uo pipefail
export LC_ALL=C
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
unset SOURCE_DATE_EPOCH
WPAK=$(realpath "$1")
CASE=$3
STUB=$(realpath "$4")
WORK=$(realpath -m "$2")/identity-$CASE-$(basename "$STUB" .exe)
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

# An icon of a 16x16 bitmap, a 32x32 bitmap and a 256x256 PNG; or a damaged one (FAULT).
make_icon() {  # path [fault]
  python3 - "$1" "${2:-}" <<'PY'
import struct, sys, zlib
path, fault = sys.argv[1], sys.argv[2]
def bmp(w):
    return struct.pack('<IiiHHIIiiII', 40, w, 2 * w, 1, 32, 0, 0, 0, 0, 0, 0) + b'\x10\x80\xf0\xff' * w * w + b'\0' * (4 * w)
def png(w):
    chunk = lambda t, d: struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d))
    raw = b''.join(b'\0' + b'\x20\x40\xc0\xff' * w for _ in range(w))
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, w, 8, 6, 0, 0, 0)) + \
        chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
images = [(16, bmp(16)), (32, bmp(32)), (0, png(256))]
if fault == 'none': images = []
entries, data = b'', b''
start = 6 + 16 * len(images)
for i, (w, b) in enumerate(images):
    offset = start + len(data) + (100000 if fault == 'past-end' and i == 2 else 0)
    entries += struct.pack('<BBBBHHII', w, w, 0, 0, 1, 32, len(b), offset)
    data += b'junk....' + b[8:] if fault == 'not-image' and i == 1 else b
out = struct.pack('<HHH', 0, 2 if fault == 'cursor' else 1, len(images)) + entries + data
if fault == 'cut': out = out[:6 + 16 + 5]
if fault == 'bmp': out = b'BM' + out[2:]
open(path, 'wb').write(out)
PY
}

make_product() {
  mkdir -p "$1/bin" "$1/docs"
  head -c 20000 /dev/urandom >"$1/bin/zorbit.exe"
  seq 1 3000 >"$1/docs/readme.txt"
}

write_config() {  # path [extra lines]
  printf '[Setup]\nProgramName=Zorbit\nProgramVersion=2.5.1 beta\nPublisher=Zorbit Works\nCopyright=© 2026 Zorbit Works\nExeName=bin\\zorbit.exe\n%s' "${2:-}" >"$1"
}

rm -rf "$WORK"
mkdir -p "$WORK"

case $CASE in
identity)
  make_product "$WORK/product"
  make_icon "$WORK/zorbit.ico"
  write_config "$WORK/zorbit.ini" 'SetupIconFile=zorbit.ico
UninstallDisplayIcon={app}\bin\zorbit.exe,0
'
  expect_status 0 "a setup with the vendor's icon" -- "$WPAK" setup -c "$WORK/zorbit.ini" -o "$WORK/Zorbit-Setup.exe" \
    --stub "$STUB" --uninstaller "$STUB" "$WORK/product"
  $RESOURCES "$WORK/Zorbit-Setup.exe" >"$WORK/setup.list" || fail "the setup's resources cannot be read"
  [ "$(grep -c '^#3 ' "$WORK/setup.list")" -eq 3 ] && [ "$(grep -c '^#14 ' "$WORK/setup.list")" -eq 1 ] &&
    grep -q '^#14 #1 ' "$WORK/setup.list" && ok "three icon images and icon group 1" ||
    fail "icons: $(grep -E '^#(3|14) ' "$WORK/setup.list")"
  # The PNG image goes in as the file holds it.
  python3 - "$WORK/zorbit.ico" "$WORK/png.bin" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
size, offset = struct.unpack_from('<II', d, 6 + 2 * 16 + 8)
open(sys.argv[2], 'wb').write(d[offset:offset + size])
PY
  $RESOURCES "$WORK/Zorbit-Setup.exe" '#3' '#3' "$WORK/image3.bin" && cmp -s "$WORK/png.bin" "$WORK/image3.bin" &&
    ok "the PNG image is stored as it is" || fail "icon image 3 differs from the file's PNG"
  expect_status 0 "list --config" -- "$WPAK" list --config "$WORK/Zorbit-Setup.exe"
  for line in 'FileVersion #      2.5.1.0' 'ProductVersion #   2.5.1.0' 'CompanyName        Zorbit Works' \
    'FileDescription    Zorbit Setup' 'FileVersion        2.5.1 beta' 'LegalCopyright     © 2026 Zorbit Works' \
    'OriginalFilename   Zorbit-Setup.exe' 'ProductName        Zorbit' 'ProductVersion     2.5.1 beta'; do
    grep -qF -- ";   $line" "$WORK/cmd.out" && ok "version: $line" || fail "list --config lacks '$line'"
  done
  grep -qxF 'UninstallDisplayIcon={app}\bin\zorbit.exe,0' <(tr -d '\r' <"$WORK/cmd.out") && ok "the setup carries UninstallDisplayIcon" ||
    fail "no UninstallDisplayIcon in: $(head -30 "$WORK/cmd.out")"
  # The uninstaller in the archive: the same icon, its own description and file name.
  $RESOURCES "$WORK/Zorbit-Setup.exe" WPAK DATA "$WORK/data.wpk" && mkdir -p "$WORK/files" &&
    "$WPAK" extract -C "$WORK/files" "$WORK/data.wpk" >/dev/null || fail "the archive does not expand"
  un="$WORK/files/Uninstall Zorbit.exe"
  diff <(grep -E '^#(3|14) ' "$WORK/setup.list") <($RESOURCES "$un" | grep -E '^#(3|14) ') >/dev/null &&
    ok "the uninstaller has the setup's icon" || fail "the uninstaller's icons: $($RESOURCES "$un" | grep -E '^#(3|14) ')"
  cp "$un" "$WORK/un-as-setup.exe"
  expect_status 0 "the uninstaller's version information" -- "$WPAK" list --config "$WORK/un-as-setup.exe"
  grep -qF ';   FileDescription    Zorbit Uninstaller' "$WORK/cmd.out" &&
    grep -qF ';   OriginalFilename   Uninstall Zorbit.exe' "$WORK/cmd.out" && ok "it says Zorbit Uninstaller" ||
    fail "the uninstaller's version: $(grep '^;' "$WORK/cmd.out")"
  # Without SetupIconFile the stub keeps its own icons (it has none) and still gets the version.
  write_config "$WORK/plain.ini"
  expect_status 0 "a setup without an icon" -- "$WPAK" setup -c "$WORK/plain.ini" -o "$WORK/plain.exe" \
    --stub "$STUB" --uninstaller "$STUB" "$WORK/product"
  # The listing is read whole first: grep -q would close the pipe early, and pipefail would count it.
  plain_resources=$($RESOURCES "$WORK/plain.exe")
  ! grep -qE '^#(3|14) ' <<<"$plain_resources" && grep -q '^#16 #1 ' <<<"$plain_resources" &&
    ok "no icon, a version resource" || fail "resources: $plain_resources"
  # Icon files that are none, each refused with its reason and no setup written.
  for fault in 'cursor:a cursor file' 'none:holds no images' 'cut:directory is cut short' \
    'past-end:image 3 lies past the file' 'not-image:image 2 is neither a bitmap nor a PNG' 'bmp:its header is wrong'; do
    make_icon "$WORK/bad.ico" "${fault%%:*}"
    write_config "$WORK/bad.ini" 'SetupIconFile=bad.ico
'
    expect_status 1 "icon fault ${fault%%:*}" -- "$WPAK" setup -c "$WORK/bad.ini" -o "$WORK/bad.exe" --stub "$STUB" \
      --uninstaller "$STUB" "$WORK/product"
    expect_error_text "bad.ico: SetupIconFile: " "icon fault ${fault%%:*}"
    expect_error_text "${fault#*:}" "icon fault ${fault%%:*}"
    [ ! -e "$WORK/bad.exe" ] && ok "no setup written" || fail "a setup was written despite a bad icon"
  done
  write_config "$WORK/missing.ini" 'SetupIconFile=icons\nothere.ico
'
  expect_status 1 "a missing icon file" -- "$WPAK" setup -c "$WORK/missing.ini" -o "$WORK/bad.exe" --stub "$STUB" \
    --uninstaller "$STUB" "$WORK/product"
  expect_error_text "cannot read the icon (SetupIconFile)" "a missing icon file"
  for value in '{pf}\Zorbit\zorbit.ico' '{app}\{foo}.ico' '{app'; do
    write_config "$WORK/display.ini" "UninstallDisplayIcon=$value
"
    expect_status 1 "UninstallDisplayIcon=$value" -- "$WPAK" setup -c "$WORK/display.ini" -o "$WORK/bad.exe" --stub "$STUB" \
      --uninstaller "$STUB" "$WORK/product"
    expect_error_text "UninstallDisplayIcon cannot be '$value'" "UninstallDisplayIcon=$value"
  done
  ;;
sign)
  make_product "$WORK/product"
  write_config "$WORK/zorbit.ini"
  mkdir -p "$WORK/out dir"
  out="$WORK/out dir/Zorbit Setup;\$(touch pwned).exe"
  # A stand-in signer that appends a mark and logs each file it signed.
  cat >"$WORK/signer.sh" <<SH
#!/bin/sh
[ "\$1" = --in ] && [ "\$3" = --out ] || { echo "bad arguments: \$*"; exit 9; }
cat "\$2" >"\$4" && printf SIGNED >>"\$4" && echo "\$2" >>"$WORK/signed.log"
SH
  chmod +x "$WORK/signer.sh"
  expect_status 0 "--sign with {in} and {out}" -- "$WPAK" setup -c "$WORK/zorbit.ini" -o "$out" --stub "$STUB" \
    --uninstaller "$STUB" --sign "'$WORK/signer.sh' --in {in} --out {out}" "$WORK/product"
  [ "$(wc -l <"$WORK/signed.log")" -eq 2 ] && grep -q 'uninstaller.exe' "$WORK/signed.log" &&
    ok "two files signed, the uninstaller first" || fail "signed: $(cat "$WORK/signed.log" 2>/dev/null)"
  [ "$(tail -c 6 "$out")" = SIGNED ] && ok "the setup is the signer's output" || fail "the setup is not signed"
  [ ! -e pwned ] && [ ! -e "$WORK/out dir/pwned" ] && ok "no shell read the file names" || fail "a shell ran the name"
  $RESOURCES "$out" WPAK DATA "$WORK/data.wpk" && $RESOURCES "$out" WPAK HASH "$WORK/hash.txt" &&
    [ "$(cat "$WORK/hash.txt")" = "$(sha256sum "$WORK/data.wpk" | cut -d' ' -f1)" ] && ok "HASH still the archive's" ||
    fail "the payload hash no longer matches"
  mkdir -p "$WORK/files" && "$WPAK" extract -C "$WORK/files" "$WORK/data.wpk" >/dev/null
  [ "$(tail -c 6 "$WORK/files/Uninstall Zorbit.exe")" = SIGNED ] && ok "the uninstaller in the archive is signed" ||
    fail "the archived uninstaller is not signed"
  [ -z "$(ls -A "$WORK/out dir" | grep -v '^Zorbit Setup')" ] && [ "$(ls "$WORK/out dir" | wc -l)" -eq 1 ] &&
    ok "nothing left beside the setup" || fail "left over: $(ls -A "$WORK/out dir")"
  # The in-place form.
  printf '#!/bin/sh\nprintf INPLACE >>"$1"\n' >"$WORK/inplace.sh" && chmod +x "$WORK/inplace.sh"
  expect_status 0 "--sign with {file}" -- "$WPAK" setup -c "$WORK/zorbit.ini" -o "$WORK/inplace.exe" --stub "$STUB" \
    --uninstaller "$STUB" --sign "$WORK/inplace.sh {file}" "$WORK/product"
  [ "$(tail -c 7 "$WORK/inplace.exe")" = INPLACE ] && ok "signed in place" || fail "not signed in place"
  # A failing signer: its status and output, no setup, nothing half-made left.
  printf '#!/bin/sh\necho "cannot open the key: wrong password" >&2\necho partial >"$2"\nexit 7\n' >"$WORK/failing.sh"
  chmod +x "$WORK/failing.sh"
  cp "$WORK/inplace.exe" "$WORK/keep.exe"
  expect_status 1 "a failing signer" -- "$WPAK" setup -c "$WORK/zorbit.ini" -o "$WORK/keep.exe" --stub "$STUB" \
    --uninstaller "$STUB" --sign "$WORK/failing.sh {in} {out}" "$WORK/product"
  expect_error_text "exit status 7: cannot open the key: wrong password" "a failing signer"
  cmp -s "$WORK/inplace.exe" "$WORK/keep.exe" && ok "the earlier setup is untouched" || fail "the output was replaced"
  ls "$WORK" | grep -qE '\.tmp$|wpak-work' && fail "temporaries left: $(ls "$WORK")" || ok "no temporaries left"
  for bad in "'$WORK/signer.sh' --in x --out y" "'unclosed {in} {out}" "tool {in} {out} {file}"; do
    expect_status 1 "--sign $bad" -- "$WPAK" setup -c "$WORK/zorbit.ini" -o "$WORK/bad.exe" --stub "$STUB" \
      --uninstaller "$STUB" --sign "$bad" "$WORK/product"
    expect_error_text "--sign: the sign command" "--sign $bad"
  done
  # osslsigncode with a certificate made for the test: both programs verify, and the manifest
  # records the signed file's hash.
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Zorbit Test Signing" \
    -keyout "$WORK/key.pem" -out "$WORK/cert.pem" >/dev/null 2>&1 || fail "openssl cannot make a certificate"
  expect_status 0 "--sign with osslsigncode" -- "$WPAK" setup -c "$WORK/zorbit.ini" -o "$WORK/Zorbit-Setup.exe" \
    --stub "$STUB" --uninstaller "$STUB" \
    --sign "osslsigncode sign -certs '$WORK/cert.pem' -key '$WORK/key.pem' -n Zorbit -in {in} -out {out}" "$WORK/product"
  expect_status 0 "the setup verifies" -- osslsigncode verify -CAfile "$WORK/cert.pem" -in "$WORK/Zorbit-Setup.exe"
  rm -rf "$WORK/files" && mkdir -p "$WORK/files"
  $RESOURCES "$WORK/Zorbit-Setup.exe" WPAK DATA "$WORK/data.wpk" && "$WPAK" extract -C "$WORK/files" "$WORK/data.wpk" >/dev/null
  expect_status 0 "the uninstaller verifies" -- osslsigncode verify -CAfile "$WORK/cert.pem" -in "$WORK/files/Uninstall Zorbit.exe"
  expect_status 0 "manifest of the signed setup" -- "$WPAK" manifest "$WORK/Zorbit-Setup.exe" --license MIT \
    --url https://zorbit.example/Zorbit-Setup.exe -o "$WORK/manifests"
  sum=$(sha256sum "$WORK/Zorbit-Setup.exe" | cut -d' ' -f1 | tr a-f A-F)
  grep -q "InstallerSha256: $sum" "$WORK/manifests/ZorbitWorks.Zorbit.installer.yaml" &&
    ok "the manifest records the signed file's SHA-256" || fail "manifest hash: $(grep Sha256 "$WORK"/manifests/*.installer.yaml)"
  ;;
reproducible)
  # The same inputs copied to two folders with the same times, built in two time zones.
  for side in a b; do
    mkdir -p "$WORK/$side/deep/er"
  done
  make_product "$WORK/a/deep/er/product"
  make_icon "$WORK/a/deep/er/zorbit.ico"
  write_config "$WORK/a/deep/er/zorbit.ini" 'SetupIconFile=zorbit.ico
'
  cp "$STUB" "$WORK/a/stub.exe"
  touch -d '2026-03-01 12:00:00 UTC' "$WORK/a/stub.exe"
  find "$WORK/a" -exec touch -d '2026-06-15 23:30:00 UTC' {} +
  touch -d '2026-03-01 12:00:00 UTC' "$WORK/a/stub.exe"
  mkdir -p "$WORK/b/different folder"
  cp -a "$WORK/a/." "$WORK/b/different folder/"
  # Each build writes Zorbit-Setup.exe (the version information names it) into a folder of its own.
  build() {  # side tz output-folder [SOURCE_DATE_EPOCH]
    mkdir -p "$WORK/$3"
    (cd "$WORK/$1" && env TZ="$2" ${4:+SOURCE_DATE_EPOCH=$4} "$WPAK" setup -c "$(find . -name zorbit.ini | head -1)" \
      -o "$WORK/$3/Zorbit-Setup.exe" --stub "$(find . -name stub.exe | head -1)" \
      --uninstaller "$(find . -name stub.exe | head -1)" "$(dirname "$(find . -name zorbit.ini | head -1)")/product")
  }
  expect_status 0 "build in folder a, UTC" -- build a UTC0 a-out
  expect_status 0 "build in folder b, UTC+14" -- build b KIR-14 b-out
  cmp "$WORK/a-out/Zorbit-Setup.exe" "$WORK/b-out/Zorbit-Setup.exe" && ok "the same bytes from two folders and time zones" ||
    fail "the setups differ: $(cmp "$WORK/a-out/Zorbit-Setup.exe" "$WORK/b-out/Zorbit-Setup.exe")"
  # The stub's time stamp is kept without SOURCE_DATE_EPOCH.
  stamp() { python3 -c "import struct,sys; d=open(sys.argv[1],'rb').read(); pe=struct.unpack_from('<I',d,0x3C)[0]; print(struct.unpack_from('<I',d,pe+8)[0])" "$1"; }
  [ "$(stamp "$WORK/a-out/Zorbit-Setup.exe")" = "$(stamp "$STUB")" ] && ok "the stub's time stamp kept" ||
    fail "stamp $(stamp "$WORK/a-out/Zorbit-Setup.exe")"
  # The archive's dates are UTC: 23:30 on June 15 whatever the zone.
  $RESOURCES "$WORK/a-out/Zorbit-Setup.exe" WPAK DATA "$WORK/a.wpk" && TZ=UTC "$WPAK" list "$WORK/a.wpk" >"$WORK/a.list"
  grep -q '2026-06-15 23:30:00 .* bin\\zorbit.exe' "$WORK/a.list" && ok "file dates in UTC" ||
    fail "dates: $(cat "$WORK/a.list")"
  grep -q '2026-03-01 12:00:00 .* Uninstall Zorbit.exe' "$WORK/a.list" && ok "the uninstaller keeps its file's date" ||
    fail "uninstaller date: $(grep Uninstall "$WORK/a.list")"
  # SOURCE_DATE_EPOCH: the time stamp of both programs, and a cap on every file's date.
  epoch=$(date -d '2026-05-01 08:00:00 UTC' +%s)
  expect_status 0 "build in folder a with SOURCE_DATE_EPOCH" -- build a PST8PDT ae-out "$epoch"
  expect_status 0 "build in folder b with SOURCE_DATE_EPOCH" -- build b IST-5:30 be-out "$epoch"
  cmp "$WORK/ae-out/Zorbit-Setup.exe" "$WORK/be-out/Zorbit-Setup.exe" && ok "the same bytes with SOURCE_DATE_EPOCH" ||
    fail "the setups differ: $(cmp "$WORK/ae-out/Zorbit-Setup.exe" "$WORK/be-out/Zorbit-Setup.exe")"
  [ "$(stamp "$WORK/ae-out/Zorbit-Setup.exe")" = "$epoch" ] && ok "the setup's stamp is SOURCE_DATE_EPOCH" ||
    fail "stamp $(stamp "$WORK/ae-out/Zorbit-Setup.exe")"
  $RESOURCES "$WORK/ae-out/Zorbit-Setup.exe" WPAK DATA "$WORK/ae.wpk" && TZ=UTC "$WPAK" list "$WORK/ae.wpk" >"$WORK/ae.list"
  grep -q '2026-05-01 08:00:00 .* bin\\zorbit.exe' "$WORK/ae.list" && ok "later file dates capped" ||
    fail "capped dates: $(cat "$WORK/ae.list")"
  grep -q '2026-03-01 12:00:00 .* Uninstall Zorbit.exe' "$WORK/ae.list" && ok "earlier dates kept" ||
    fail "uninstaller date: $(grep Uninstall "$WORK/ae.list")"
  mkdir -p "$WORK/files" && "$WPAK" extract -C "$WORK/files" "$WORK/ae.wpk" >/dev/null
  [ "$(stamp "$WORK/files/Uninstall Zorbit.exe")" = "$epoch" ] && ok "the uninstaller's stamp too" ||
    fail "uninstaller stamp $(stamp "$WORK/files/Uninstall Zorbit.exe")"
  expect_status 1 "a bad SOURCE_DATE_EPOCH" -- build a UTC0 x-out 12abc
  expect_error_text "SOURCE_DATE_EPOCH: wants seconds since 1970" "a bad SOURCE_DATE_EPOCH"
  ;;
manifest)
  make_product "$WORK/product"
  manifest_of() {  # config-lines description -- manifest options...
    write_config "$WORK/m.ini"
    printf '%s\n' "$1" >>"$WORK/m.ini"
    "$WPAK" setup -c "$WORK/m.ini" -o "$WORK/m.exe" --stub "$STUB" --uninstaller "$STUB" "$WORK/product" >/dev/null ||
      fail "setup for '$1'"
    shift
    rm -rf "$WORK/manifests"
    "$WPAK" manifest "$WORK/m.exe" -o "$WORK/manifests" "$@"
  }
  sed_publisher='s/^Publisher=.*/Publisher=Z/'
  write_config "$WORK/one.ini" && sed -i "$sed_publisher" "$WORK/one.ini"
  "$WPAK" setup -c "$WORK/one.ini" -o "$WORK/one.exe" --stub "$STUB" --uninstaller "$STUB" "$WORK/product" >/dev/null
  expect_status 1 "a one-letter Publisher" -- "$WPAK" manifest "$WORK/one.exe" -o "$WORK/manifests" --license MIT \
    --url https://zorbit.example/s.exe --id Zorbit.App
  expect_error_text "Publisher cannot be 'Z': 1 character where the schema wants 2 to 256" "a one-letter Publisher"
  [ ! -e "$WORK/manifests" ] || [ -z "$(ls "$WORK/manifests")" ] && ok "no manifest written" || fail "manifest written anyway"
  expect_status 1 "a two-letter license" -- manifest_of "" --license MI --url https://zorbit.example/s.exe
  expect_error_text "License cannot be 'MI': 2 characters where the schema wants 3 to 512" "a two-letter license"
  expect_status 1 "an identifier of nine parts" -- manifest_of "" --license MIT --url https://zorbit.example/s.exe \
    --id a.b.c.d.e.f.g.h.i
  expect_error_text "PackageIdentifier cannot be 'a.b.c.d.e.f.g.h.i'" "an identifier of nine parts"
  expect_status 0 "the values that fit" -- manifest_of "" --license MIT --url https://zorbit.example/s.exe
  ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "all passed"
