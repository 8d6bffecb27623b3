#!/usr/bin/env bash
# wpak setup as a whole program: builds a setup program on a stub, reads every resource back
# with a second reader (pe_resources.py), expands the product's archive and compares it with the
# folder, checks the headers with objdump, signs and verifies the result with osslsigncode, and
# meets bad configurations, foreign and damaged stubs, and bad command lines.
# Usage: wpak_setup_test.sh WPAK WORKDIR CASE STUB
#   CASE: build | refused | sections | texts | pictures
set -uo pipefail
export LC_ALL=C
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
WPAK=$1
CASE=$3
STUB=$4
WORK=$2/setup-$CASE-$(basename "$STUB" .exe)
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

# objdump for the stub's machine.
objdump_for() {
  if $RESOURCES "$1" >/dev/null 2>&1 && x86_64-w64-mingw32-objdump -f "$1" 2>/dev/null | grep -q 'x86-64'; then
    echo x86_64-w64-mingw32-objdump
  else
    echo i686-w64-mingw32-objdump
  fi
}

# A product of a few hundred files in subfolders, with binary and empty files and spaces in names.
make_product() {
  local dir=$1 i
  mkdir -p "$dir/bin" "$dir/docs/en" "$dir/data set/deep/er"
  head -c 150000 /dev/urandom >"$dir/bin/acme.exe"
  : >"$dir/docs/empty.txt"
  for i in $(seq 1 240); do
    printf 'record %d of the sample data, some of it repeated, some not: %d\n' "$i" $((i * 7919 % 1000)) \
      >"$dir/data set/deep/er/file $i.txt"
  done
  for i in $(seq 1 30); do seq 1 $((i * 50)) >"$dir/docs/en/page$i.txt"; done
  cp "$dir/bin/acme.exe" "$dir/unacme.exe"
  # Names in several scripts, stored as UTF-8.
  mkdir -p "$dir/Données" "$dir/文档"
  echo "naïve" >"$dir/Données/naïve.txt"
  echo "说明 😀" >"$dir/文档/说明 😀.txt"
}

write_config() {
  cat >"$1" <<'INI'
; Acme Viewer's setup
[Setup]
ProgramName = Acme Viewer
CaptionName = Acme Viewer 1.0
TargetPath = %\Acme Viewer
ExeName = bin\acme.exe
Uninstaller = unacme.exe
RegisterExt = False
ShortcutDesktop = no
DataFiles = acme.ini
RunProgramCaption = Start Acme Viewer
INI
}

rm -rf "$WORK"
mkdir -p "$WORK"

case $CASE in
build)
  make_product "$WORK/product"
  write_config "$WORK/acme.ini"
  expect_status 0 "setup builds on $(basename "$STUB")" -- "$WPAK" setup -c "$WORK/acme.ini" -o "$WORK/Acme-Setup.exe" \
    --stub "$STUB" "$WORK/product"
  $RESOURCES "$STUB" >"$WORK/stub.list" || fail "the stub's resources cannot be read"
  $RESOURCES "$WORK/Acme-Setup.exe" >"$WORK/out.list" || fail "the new program's resources cannot be read"
  # Every resource of the stub but the replaced ones (ours and the version information) is there,
  # byte for byte.
  if diff <(grep -v -e '^WPAK ' -e '^#16 ' "$WORK/stub.list") <(grep -v -e '^WPAK ' -e '^#16 ' "$WORK/out.list") >/dev/null; then
    ok "the stub's other resources are unchanged"
  else
    fail "other resources changed: $(diff <(grep -v '^WPAK ' "$WORK/stub.list") <(grep -v '^WPAK ' "$WORK/out.list"))"
  fi
  [ "$(grep -c '^#16 #1 1033 ' "$WORK/out.list")" -eq 1 ] && ok "one version resource" ||
    fail "version resources: $(grep '^#16 ' "$WORK/out.list")"
  [ "$(grep -c '^WPAK ' "$WORK/out.list")" -eq 3 ] && ok "one DATA, one SETUP and one HASH" ||
    fail "WPAK resources: $(grep '^WPAK' "$WORK/out.list")"
  # The archive holds the folder's files under their relative names.
  $RESOURCES "$WORK/Acme-Setup.exe" WPAK DATA "$WORK/data.wpk" || fail "no DATA"
  # The hash the setup checks its archive against before installing: the archive's SHA-256.
  $RESOURCES "$WORK/Acme-Setup.exe" WPAK HASH "$WORK/hash.txt" || fail "no HASH"
  [ "$(cat "$WORK/hash.txt")" = "$(sha256sum "$WORK/data.wpk" | cut -d' ' -f1)" ] && ok "HASH is the archive's SHA-256" ||
    fail "HASH $(cat "$WORK/hash.txt") is not the archive's SHA-256"
  expect_status 0 "the archive tests sound" -- "$WPAK" test "$WORK/data.wpk"
  expect_status 0 "the archive lists" -- "$WPAK" list "$WORK/data.wpk"
  grep -q 'LZM' "$WORK/cmd.out" && ok "packed with LZM by default" || fail "no LZM in the listing"
  grep -qF 'data set\deep\er\file 240.txt' "$WORK/cmd.out" && ok "names relative to the folder" ||
    fail "names: $(head -5 "$WORK/cmd.out")"
  grep -qF 'Données\naïve.txt' "$WORK/cmd.out" && grep -qF '文档\说明 😀.txt' "$WORK/cmd.out" &&
    ok "UTF-8 names listed as written" || fail "UTF-8 names: $(grep -v '^ *[0-9].*file' "$WORK/cmd.out" | tail -3)"
  mkdir -p "$WORK/expanded"
  expect_status 0 "the archive expands" -- "$WPAK" extract -C "$WORK/expanded" "$WORK/data.wpk"
  diff -r "$WORK/product" "$WORK/expanded" >/dev/null && ok "expanded files equal the folder" ||
    fail "expanded files differ: $(diff -rq "$WORK/product" "$WORK/expanded" | head -5)"
  # Files named one by one go in where they stand, before or after a folder's contents.
  # (bin's files go in without the folder's name, so the program is acme.exe there)
  sed 's/^ExeName = .*/ExeName = acme.exe/' "$WORK/acme.ini" >"$WORK/ordered.ini"
  expect_status 0 "files and a folder as operands" -- "$WPAK" setup -c "$WORK/ordered.ini" -o "$WORK/Ordered.exe" \
    --stub "$STUB" "$WORK/product/docs/empty.txt" "$WORK/product/unacme.exe" "$WORK/product/bin"
  $RESOURCES "$WORK/Ordered.exe" WPAK DATA "$WORK/ordered.wpk" || fail "no DATA in the ordered setup"
  expect_status 0 "the ordered archive lists" -- "$WPAK" list "$WORK/ordered.wpk"
  names=$(awk 'NR > 1 && NF >= 9 {print $NF}' "$WORK/cmd.out" | head -3 | tr '\n' ' ')
  [ "$names" = "empty.txt unacme.exe acme.exe " ] && ok "files in the order given, then the folder's" ||
    fail "order: $names ($(head -5 "$WORK/cmd.out" | tr '\n' '|'))"
  # The configuration: every key, the given values and the stored ones.
  $RESOURCES "$WORK/Acme-Setup.exe" WPAK SETUP "$WORK/setup.ini" || fail "no SETUP"
  for line in 'ProgramName=Acme Viewer' 'ExeName=bin\acme.exe' 'RegisterExt=False' 'ShortcutDesktop=False' \
    'ShortcutSendTo=False' 'DataFiles=acme.ini' 'ProgramsFolder=Programs\Acme Viewer' 'RunProgramCaption=Start Acme Viewer' \
    'UninstallLinkName=Uninstall Acme Viewer' 'UninstallerInWindows=False'; do
    tr -d '\r' <"$WORK/setup.ini" | grep -qxF -- "$line" && ok "SETUP holds $line" || fail "SETUP lacks $line"
  done
  ! grep -qE '^(ReadmeFile|WhatsNewFile|Publisher)=' "$WORK/setup.ini" && ok "SETUP leaves out the keys without a value" ||
    fail "SETUP writes empty keys: $(grep -E '^(ReadmeFile|WhatsNewFile|Publisher)=' "$WORK/setup.ini")"
  grep -qi wendrix "$WORK/setup.ini" && fail "SETUP names Wendrix: $(grep -i wendrix "$WORK/setup.ini")" ||
    ok "SETUP names no other product"
  # Without an uninstaller of the vendor's, ours (of the stub's machine) goes in under the product's name.
  grep -v '^Uninstaller' "$WORK/acme.ini" >"$WORK/own-uninstaller.ini"
  rm "$WORK/product/unacme.exe"
  expect_status 0 "a product without an uninstaller" -- "$WPAK" setup -c "$WORK/own-uninstaller.ini" \
    -o "$WORK/Own.exe" --stub "$STUB" --uninstaller "$STUB" "$WORK/product"
  $RESOURCES "$WORK/Own.exe" WPAK DATA "$WORK/own.wpk" || fail "no DATA in the setup with our uninstaller"
  mkdir -p "$WORK/own"
  expect_status 0 "its archive expands" -- "$WPAK" extract -C "$WORK/own" "$WORK/own.wpk"
  # It is the stub's program with the product's version information (wpak_identity_test.sh reads it).
  if [ -f "$WORK/own/Uninstall Acme Viewer.exe" ] &&
    diff <(grep -v '^#16 ' "$WORK/stub.list") <($RESOURCES "$WORK/own/Uninstall Acme Viewer.exe" | grep -v '^#16 ') >/dev/null; then
    ok "the uninstaller goes in as 'Uninstall Acme Viewer.exe'"
  else
    fail "no uninstaller of ours in the archive: $(ls "$WORK/own")"
  fi
  cp "$STUB" "$WORK/product/unacme.exe"
  # The usual tools read the headers; the checksum is the one they compute.
  od=$(objdump_for "$STUB")
  if "$od" -p "$WORK/Acme-Setup.exe" >"$WORK/headers.txt" 2>"$WORK/cmd.err" && "$od" -h "$WORK/Acme-Setup.exe" >>"$WORK/headers.txt"; then
    ok "$od reads the headers and sections"
  else
    fail "$od: $(head -c 300 "$WORK/cmd.err")"
  fi
  grep -q 'Resource Directory \[.rsrc\]' "$WORK/headers.txt" && ok "the resource directory lies in .rsrc" ||
    fail "resource directory: $(grep 'Entry 2' "$WORK/headers.txt")"
  # osslsigncode computes the checksum itself and warns when the header's differs.
  osslsigncode verify -in "$WORK/Acme-Setup.exe" >"$WORK/checksum.txt" 2>&1
  if grep -q 'PE checksum' "$WORK/checksum.txt" && ! grep -q 'invalid PE checksum' "$WORK/checksum.txt"; then
    ok "osslsigncode finds the checksum right"
  else
    fail "checksum: $(grep -i checksum "$WORK/checksum.txt")"
  fi
  # Signing: a throw-away key and certificate, sign, verify, and a build on the signed program.
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Acme Test Signing" \
    -keyout "$WORK/key.pem" -out "$WORK/cert.pem" >/dev/null 2>&1 || fail "openssl cannot make a certificate"
  expect_status 0 "osslsigncode signs the new program" -- osslsigncode sign -certs "$WORK/cert.pem" -key "$WORK/key.pem" \
    -n "Acme Viewer" -in "$WORK/Acme-Setup.exe" -out "$WORK/Acme-Setup-signed.exe"
  expect_status 0 "osslsigncode verifies the signature" -- osslsigncode verify -CAfile "$WORK/cert.pem" \
    -in "$WORK/Acme-Setup-signed.exe"
  grep -q 'Signature verification: ok' "$WORK/cmd.out" && ok "verification ok" || fail "verify said: $(tail -5 "$WORK/cmd.out")"
  expect_status 0 "a signed program serves as stub again" -- "$WPAK" setup -c "$WORK/acme.ini" -o "$WORK/again.exe" \
    --stub "$WORK/Acme-Setup-signed.exe" -m LH5 "$WORK/product"
  expect_error_text "signature is dropped" "the rebuild"
  $RESOURCES "$WORK/again.exe" WPAK DATA "$WORK/again.wpk" && "$WPAK" list "$WORK/again.wpk" >"$WORK/again.list" &&
    grep -q LH5 "$WORK/again.list" &&
    ok "the rebuild packs with -m LH5" || fail "the rebuild's archive"
  expect_status 0 "the rebuild signs and verifies" -- bash -c "osslsigncode sign -certs '$WORK/cert.pem' -key '$WORK/key.pem' \
    -in '$WORK/again.exe' -out '$WORK/again-signed.exe' && osslsigncode verify -CAfile '$WORK/cert.pem' -in '$WORK/again-signed.exe'"
  ;;
refused)
  make_product "$WORK/product"
  write_config "$WORK/acme.ini"
  build() { "$WPAK" setup -c "$1" -o "$WORK/out.exe" --stub "$2" "$WORK/product"; }
  printf 'ProgramName=Acme\nShortcutDesktop=sometimes\n' >"$WORK/bad-bool.ini"
  expect_status 1 "a bad boolean" -- build "$WORK/bad-bool.ini" "$STUB"
  expect_error_text "line 2: ShortcutDesktop wants True or False" "a bad boolean"
  printf '[Setup]\nProgramName=Acme\nIcon=acme.ico\n' >"$WORK/unknown.ini"
  expect_status 1 "an unknown key" -- build "$WORK/unknown.ini" "$STUB"
  expect_error_text "line 3: unknown key 'Icon'" "an unknown key"
  # What the configuration names must be among the files; the product must have a name.
  for key in 'ExeName=bin\viewer.exe' 'ReadmeFile=docs\readme.txt' 'WhatsNewFile=news.txt'; do
    { cat "$WORK/acme.ini"; echo "$key"; } | grep -v "^ExeName = " >"$WORK/missing.ini"
    [ "${key%%=*}" = ExeName ] || echo 'ExeName = bin\acme.exe' >>"$WORK/missing.ini"
    expect_status 1 "$key not among the files" -- build "$WORK/missing.ini" "$STUB"
    expect_error_text "missing.ini: ${key%%=*} ${key#*=} is not among the files to install" "$key not among the files"
  done
  grep -v '^ProgramName' "$WORK/acme.ini" >"$WORK/nameless.ini"
  expect_status 1 "a configuration without ProgramName" -- build "$WORK/nameless.ini" "$STUB"
  expect_error_text "ProgramName is not given" "a configuration without ProgramName"
  # Our uninstaller is needed where the vendor brings none: beside the stub, of its machine.
  grep -v '^Uninstaller' "$WORK/acme.ini" >"$WORK/no-uninstaller.ini"
  mkdir -p "$WORK/lone" && cp "$STUB" "$WORK/lone/stub.exe"
  expect_status 1 "no uninstaller beside the stub" -- build "$WORK/no-uninstaller.ini" "$WORK/lone/stub.exe"
  expect_error_text "is missing (the product's files hold none" "no uninstaller beside the stub"
  case $(basename "$STUB") in *x64*) other=tiny-x86.exe ;; *) other=tiny-x64.exe ;; esac
  expect_status 1 "an uninstaller of the other machine" -- "$WPAK" setup -c "$WORK/no-uninstaller.ini" -o "$WORK/out.exe" \
    --stub "$STUB" --uninstaller "$HERE/../data/pe/$other" "$WORK/product"
  expect_error_text "the uninstaller is built for" "an uninstaller of the other machine"
  [ ! -e "$WORK/out.exe" ] && ok "nothing written for a bad configuration" || fail "out.exe written anyway"
  # Foreign: the same program with its WPAK type renamed; damaged: cut short, and text.
  python3 - "$STUB" "$WORK/foreign.exe" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
wpak = "WPAK".encode("utf-16-le")
assert data.count(wpak) >= 1
open(sys.argv[2], "wb").write(data.replace(wpak, "WPAX".encode("utf-16-le")))
PY
  expect_status 1 "a stub of someone else" -- build "$WORK/acme.ini" "$WORK/foreign.exe"
  expect_error_text "not a setup stub of ours" "a stub of someone else"
  head -c 1000 "$STUB" >"$WORK/cut.exe"
  expect_status 1 "a stub cut short" -- build "$WORK/acme.ini" "$WORK/cut.exe"
  expect_error_text "not a usable setup stub" "a stub cut short"
  cp "$WORK/acme.ini" "$WORK/text.exe"
  expect_status 1 "a text file as stub" -- build "$WORK/acme.ini" "$WORK/text.exe"
  expect_error_text "no MZ header" "a text file as stub"
  expect_status 1 "a missing stub" -- build "$WORK/acme.ini" "$WORK/none.exe"
  # Without --stub, the stub beside wpak: for -m ZST the variant with the zstd decoder.
  mkdir -p "$WORK/alone" && cp "$WPAK" "$WORK/alone/wpak"
  for args in "LZM setup-x64.exe" "ZST setup-x64-zst.exe" "ZST --x86 setup-x86-zst.exe"; do
    set -- $args
    expect_status 1 "-m $1 ${*:2:$#-2} without a stub beside wpak" -- "$WORK/alone/wpak" setup -m "$1" "${@:2:$#-2}" \
      -c "$WORK/acme.ini" -o "$WORK/out.exe" "$WORK/product"
    expect_error_text "$WORK/alone/${!#}: cannot read the setup stub" "-m $1 ${*:2:$#-2} looks for ${!#}"
  done
  expect_status 1 "a missing folder" -- "$WPAK" setup -c "$WORK/acme.ini" -o "$WORK/out.exe" --stub "$STUB" "$WORK/none"
  expect_error_text "not a file or directory" "a missing folder"
  [ ! -e "$WORK/out.exe" ] && ok "nothing written for a refused stub" || fail "out.exe written anyway"
  printf '[Setup]\nProgramName=Caf\xe9\n' >"$WORK/latin1.ini"
  expect_status 1 "a configuration in a code page" -- build "$WORK/latin1.ini" "$STUB"
  expect_error_text "line 2: not valid UTF-8" "a configuration in a code page"
  # Names Windows cannot hold, or not in UTF-8: refused with the file's path.
  for name in 'CON' 'aux.txt' 'LPT9.log' 'what?' 'a:b' 'trailing.' 'blank ' 'x|y' $'tab\there' $'Caf\xe9.txt'; do
    rm -rf "$WORK/named" && mkdir -p "$WORK/named/sub" && echo x >"$WORK/named/sub/$name"
    expect_status 1 "the name '$name'" -- "$WPAK" setup -c "$WORK/acme.ini" -o "$WORK/out.exe" --stub "$STUB" "$WORK/named"
    expect_error_text "named/./sub/$name: cannot be installed under the name sub\\$name: " "the name '$name'"
  done
  [ ! -e "$WORK/out.exe" ] && ok "nothing written for a refused name" || fail "out.exe written anyway"
  expect_status 2 "no configuration" -- "$WPAK" setup -o "$WORK/out.exe" --stub "$STUB" "$WORK/product"
  expect_status 2 "no folder" -- "$WPAK" setup -c "$WORK/acme.ini" -o "$WORK/out.exe" --stub "$STUB"
  expect_status 2 "an unknown method" -- "$WPAK" setup -m XYZ -c "$WORK/acme.ini" -o "$WORK/out.exe" "$WORK/product"
  expect_status 2 "--x86 on create" -- "$WPAK" create --x86 "$WORK/a.wpk" "$WORK/product"
  ;;
texts)
  # LicenseFile, InfoBeforeFile and InfoAfterFile: read beside the configuration, carried as
  # WPAK LICENSE, INFOBEFORE and INFOAFTER (text with CR LF lines and no byte-order mark, RTF as
  # written); a file that cannot be shown is refused with its key and reason, and nothing written.
  make_product "$WORK/product"
  write_config "$WORK/acme.ini"
  mkdir -p "$WORK/texts"
  printf '\xef\xbb\xbfTerms of use\nUse it w\xc3\xa9ll.\n' >"$WORK/license.txt"
  printf '{\\rtf1\\ansi {\\b Before} you install\\par}' >"$WORK/texts/before.rtf"
  printf 'Done.\r\nEnjoy.' >"$WORK/texts/after.txt"
  { cat "$WORK/acme.ini"; printf 'LicenseFile=license.txt\nInfoBeforeFile=texts/before.rtf\nInfoAfterFile=texts/after.txt\n'; } \
    >"$WORK/texts.ini"
  expect_status 0 "a setup with its texts" -- "$WPAK" setup -c "$WORK/texts.ini" -o "$WORK/Texts.exe" --stub "$STUB" "$WORK/product"
  $RESOURCES "$WORK/Texts.exe" WPAK LICENSE "$WORK/license.out" || fail "no LICENSE"
  $RESOURCES "$WORK/Texts.exe" WPAK INFOBEFORE "$WORK/before.out" || fail "no INFOBEFORE"
  $RESOURCES "$WORK/Texts.exe" WPAK INFOAFTER "$WORK/after.out" || fail "no INFOAFTER"
  cmp -s "$WORK/license.out" <(printf 'Terms of use\r\nUse it w\xc3\xa9ll.\r\n') && ok "LICENSE: CR LF lines, no byte-order mark" ||
    fail "LICENSE holds: $(od -c "$WORK/license.out" | head -3)"
  cmp -s "$WORK/before.out" "$WORK/texts/before.rtf" && ok "INFOBEFORE: the RTF as written" || fail "INFOBEFORE differs"
  cmp -s "$WORK/after.out" "$WORK/texts/after.txt" && ok "INFOAFTER: CR LF kept" || fail "INFOAFTER differs"
  # Without the keys, none of these resources.
  expect_status 0 "a setup without texts" -- "$WPAK" setup -c "$WORK/acme.ini" -o "$WORK/Plain.exe" --stub "$STUB" "$WORK/product"
  ! $RESOURCES "$WORK/Plain.exe" | grep -qE '^WPAK (LICENSE|INFOBEFORE|INFOAFTER) ' && ok "no text resources without the keys" ||
    fail "text resources in a setup without texts"
  printf 'caf\xe9' >"$WORK/latin1.txt"
  : >"$WORK/empty.txt"
  printf 'a\0b' >"$WORK/binary.txt"
  for bad in 'LicenseFile=none.txt|LicenseFile: cannot read the file' 'InfoBeforeFile=latin1.txt|InfoBeforeFile: the file is not UTF-8' \
    'InfoAfterFile=empty.txt|InfoAfterFile: the file is empty' 'LicenseFile=binary.txt|LicenseFile: the file holds a zero byte' \
    'LicenseFile=texts|LicenseFile: cannot read the file'; do
    { cat "$WORK/acme.ini"; echo "${bad%%|*}"; } >"$WORK/bad-text.ini"
    rm -f "$WORK/out.exe"
    expect_status 1 "${bad%%|*}" -- "$WPAK" setup -c "$WORK/bad-text.ini" -o "$WORK/out.exe" --stub "$STUB" "$WORK/product"
    expect_error_text "${bad#*|}" "${bad%%|*}"
    [ ! -e "$WORK/out.exe" ] && ok "nothing written for ${bad%%|*}" || fail "out.exe written for ${bad%%|*}"
  done
  ;;
sections)
  # The sections after [Setup]: [Files] resolved against the product's files, every section
  # carried in the setup's configuration, bad entries refused with the file and the line.
  mkdir -p "$WORK/product/defaults" "$WORK/product/docs/en/deep"
  head -c 3000 /dev/urandom >"$WORK/product/zorbit.exe"
  echo '{}' >"$WORK/product/defaults/settings.json"
  echo manual >"$WORK/product/docs/manual.pdf"
  echo guide >"$WORK/product/docs/en/guide.pdf"
  echo faq >"$WORK/product/docs/en/deep/faq.pdf"
  echo notes >"$WORK/product/docs/notes.txt"
  cat >"$WORK/zorbit.ini" <<'INI'
[Setup]
ProgramName=Zorbit
ExeName=zorbit.exe

[Tasks]
Name: desktopicon; Description: "Create a desktop shortcut"; Flags: unchecked
[Files]
Source: "defaults\settings.json"; DestDir: "{userappdata}\Zorbit"; Flags: onlyifdoesntexist
Source: docs/*.PDF; DestDir: {userdocs}\Zorbit; Flags: recursesubdirs; Tasks: desktopicon
[Icons]
Name: "{autodesktop}\Zorbit"; Filename: "{app}\zorbit.exe"; Tasks: desktopicon
[Registry]
Root: HKA; Subkey: "Software\Zorbit Works\Zorbit"; ValueType: string; ValueName: "Path"; ValueData: "{app}"; Flags: uninsdeletekey
[FileTypes]
Extension: .zrb; ProgId: ZorbitWorks.Zorbit.Document; Description: "Zorbit document"; Command: """{app}\zorbit.exe"" ""%1"""
[Environment]
Name: Path; Append: "{app}\bin"
INI
  build() { "$WPAK" setup -c "$1" -o "$WORK/out.exe" --stub "$STUB" --uninstaller "$STUB" "$WORK/product"; }
  expect_status 0 "a setup with every section" -- build "$WORK/zorbit.ini"
  expect_status 0 "list --config" -- "$WPAK" list --config "$WORK/out.exe"
  tr -d '\r' <"$WORK/cmd.out" >"$WORK/carried.ini"
  for line in '[Tasks]' 'Name: desktopicon; Description: "Create a desktop shortcut"; Flags: unchecked' '[Files]' \
    'Source: defaults\settings.json; DestDir: {userappdata}\Zorbit; Flags: onlyifdoesntexist' \
    'Source: docs\manual.pdf; DestDir: {userdocs}\Zorbit; Tasks: desktopicon' \
    'Source: docs\en\guide.pdf; DestDir: {userdocs}\Zorbit\en; Tasks: desktopicon' \
    'Source: docs\en\deep\faq.pdf; DestDir: {userdocs}\Zorbit\en\deep; Tasks: desktopicon' \
    'Name: {autodesktop}\Zorbit; Filename: {app}\zorbit.exe; Tasks: desktopicon' \
    'Root: HKA; Subkey: "Software\Zorbit Works\Zorbit"; ValueType: string; ValueName: Path; ValueData: {app}; Flags: uninsdeletekey' \
    'Extension: .zrb; ProgId: ZorbitWorks.Zorbit.Document; Description: "Zorbit document"; Command: """{app}\zorbit.exe"" ""%1"""' \
    'Name: Path; Append: {app}\bin'; do
    grep -qxF -- "$line" "$WORK/carried.ini" && ok "carried: $line" || fail "not carried: $line ($(cat "$WORK/carried.ini"))"
  done
  [ "$(grep -c '^Source: ' "$WORK/carried.ini")" -eq 4 ] && ok "one [Files] entry per matched file" ||
    fail "[Files] entries: $(grep '^Source: ' "$WORK/carried.ini")"
  ! grep -q 'notes.txt\|recursesubdirs\|\*' "$WORK/carried.ini" && ok "no pattern, no unmatched file" ||
    fail "patterns carried: $(grep 'notes.txt\|recursesubdirs\|\*' "$WORK/carried.ini")"
  # Bad entries: exit 1, the configuration's path and the line named, nothing written.
  rm -f "$WORK/out.exe"
  refused() {  # description, entry line(s) appended to [Setup], message
    printf '[Setup]\nProgramName=Zorbit\nExeName=zorbit.exe\n%s\n' "$2" >"$WORK/bad.ini"
    expect_status 1 "$1" -- build "$WORK/bad.ini"
    expect_error_text "$WORK/bad.ini: $3" "$1"
  }
  refused "an unknown section" '[Zorbit]' 'line 4: unknown section [Zorbit]'
  refused "a key of Windows" $'[Registry]\nRoot: HKLM; Subkey: Software\\Microsoft\\Windows\\CurrentVersion\\Run; ValueType: string; ValueName: Z; ValueData: x' \
    'line 5: [Registry] Subkey "Software\Microsoft\Windows\CurrentVersion\Run": Software\Microsoft belongs to Windows'
  refused "a dword too large" $'[Registry]\n\nRoot: HKA; Subkey: Software\\Z; ValueType: dword; ValueData: 4294967296' \
    'line 6: [Registry] ValueData "4294967296": not a number a dword (32 bits) can hold'
  refused "an unknown constant" $'[Icons]\nName: {group}\\Z; Filename: {src}\\z.exe' 'line 5: [Icons] Filename "{src}\z.exe": unknown constant {src}'
  refused "a Source that matches nothing" $'[Files]\nSource: docs\\*.doc; DestDir: {app}' \
    '[Files] Source docs\*.doc matches none of the product'"'"'s files'
  refused "a file matched twice" $'[Files]\nSource: docs\\*; DestDir: {app}\\a\nSource: docs\\manual.pdf; DestDir: {app}\\b' \
    'the file docs\manual.pdf is matched by two [Files] entries'
  refused "the program moved away" $'[Files]\nSource: *.exe; DestDir: {app}\\bin' '[Files] moves ExeName zorbit.exe away from {app}'
  [ ! -e "$WORK/out.exe" ] && ok "nothing written for a refused configuration" || fail "out.exe written anyway"
  ;;
pictures)
  # The wizard's pictures: two sizes (BMP, PNG) carried as one WPAK WIZIMAGE of plain pixels; a
  # setup built on that setup without the key carries none; files that are no picture are refused.
  mkdir -p "$WORK/product" "$WORK/art"
  echo program >"$WORK/product/zorbit.exe"
  echo uninstaller >"$WORK/product/Uninstall Zorbit.exe"
  convert -size 3x2 'xc:rgb(10,20,30)' -fill 'rgb(200,100,50)' -draw 'point 0,0' "BMP3:$WORK/art/w1.bmp" &&
    convert -size 6x4 'xc:rgb(1,2,3)' "PNG24:$WORK/art/w2.png" || fail "cannot draw the pictures"
  printf '[Setup]\nProgramName=Zorbit\nExeName=zorbit.exe\nWizardImageFile=art/w1.bmp, art/w2.png\nWizardSmallImageFile=art/w1.bmp\n' >"$WORK/pic.ini"
  expect_status 0 "setup builds with pictures" -- "$WPAK" setup -c "$WORK/pic.ini" -o "$WORK/pic.exe" --stub "$STUB" "$WORK/product"
  $RESOURCES "$WORK/pic.exe" WPAK WIZIMAGE "$WORK/wizimage.bin" || fail "no WIZIMAGE"
  $RESOURCES "$WORK/pic.exe" WPAK WIZSMALL "$WORK/wizsmall.bin" || fail "no WIZSMALL"
  # WPI1, 2 pictures; 3 x 2 with its top-left pixel B G R A first; then 6 x 4.
  [ "$(head -c 16 "$WORK/wizimage.bin" | od -An -tx1 | tr -d ' \n')" = "5750493102000000030002003264c8ff" ] &&
    ok "WIZIMAGE holds the BMP's pixels, top row first" || fail "WIZIMAGE starts $(head -c 16 "$WORK/wizimage.bin" | od -An -tx1)"
  [ "$(stat -c %s "$WORK/wizimage.bin")" -eq $((8 + 4 + 3 * 2 * 4 + 4 + 6 * 4 * 4)) ] && ok "both sizes and nothing more" ||
    fail "WIZIMAGE is $(stat -c %s "$WORK/wizimage.bin") bytes"
  printf '[Setup]\nProgramName=Zorbit\nExeName=zorbit.exe\n' >"$WORK/plain.ini"
  expect_status 0 "setup builds on a setup with pictures" -- "$WPAK" setup -c "$WORK/plain.ini" -o "$WORK/plain.exe" --stub "$WORK/pic.exe" "$WORK/product"
  ! $RESOURCES "$WORK/plain.exe" | grep -q 'WIZ' && ok "no picture of the stub's product left" ||
    fail "pictures left: $($RESOURCES "$WORK/plain.exe" | grep WIZ)"
  echo "not a picture" >"$WORK/art/text.png"
  head -c 40 "$WORK/art/w1.bmp" >"$WORK/art/cut.bmp"
  for bad in "text.png:neither a BMP nor a PNG file" "cut.bmp:the bitmap is cut short" "missing.bmp:cannot read the picture"; do
    printf '[Setup]\nProgramName=Zorbit\nExeName=zorbit.exe\nWizardSmallImageFile=art/%s\n' "${bad%%:*}" >"$WORK/bad.ini"
    expect_status 1 "${bad%%:*} refused" -- "$WPAK" setup -c "$WORK/bad.ini" -o "$WORK/bad.exe" --stub "$STUB" "$WORK/product"
    expect_error_text "${bad#*:}" "${bad%%:*}"
    expect_error_text "art/${bad%%:*}" "${bad%%:*}"
  done
  ;;
*)
  echo "unknown case $CASE" >&2
  exit 2
  ;;
esac

echo "$failures failure(s)"
[ "$failures" -eq 0 ]
