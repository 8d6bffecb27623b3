#!/usr/bin/env bash
# A setup for a second product, made the way a vendor makes one: lays out the sample product
# (resources/sample-product: its configuration product.ini, a readme, a what's-new text and a
# data folder; its program and uninstaller are Wendrix's, taken from the built setup's archive
# under names of their own), builds its setup with "wpak setup", signs it with osslsigncode
# (a throw-away certificate made for this run) and verifies the signature, then installs it
# quietly ("/S /D=...") under Wine in a Wine prefix created new under build/run-builder/.
# Prints the installed files, the install log, the registry values and the shortcuts, then
# removes the installation with the uninstaller's quiet mode and prints what it removed.
#
# Needs build/bin/wpak and build/bin/setup-x64.exe (scripts/run.sh builds both); WPAK,
# SETUP_EXE and RUN_BUILDER_OUT point elsewhere. The quiet install opens no window, but Wine
# needs a display: $DISPLAY when set, otherwise a virtual one of its own.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export E2E_OUT=${RUN_BUILDER_OUT:-$ROOT/build/run-builder}
source "$ROOT/tests/e2e/lib.sh"
source "$ROOT/tests/e2e/setup_app.sh"
source "$ROOT/tests/e2e/install_app.sh"
WPAK=${WPAK:-$ROOT/build/bin/wpak}
E2E_SETUP_EXE=${SETUP_EXE:-$ROOT/build/bin/setup-x64.exe}
source "$ROOT/tests/e2e/unwend/uninstall_lib.sh"
source "$ROOT/tests/e2e/builder_app.sh"

for needed in "$WPAK" "$E2E_SETUP_EXE"; do
  [ -f "$needed" ] || { echo "no $needed: build it first (bash scripts/run.sh)" >&2; exit 1; }
done
NAME=$(builder_config_value ProgramName)
UNINSTALLER=$(builder_config_value Uninstaller)
DEST="C:\\Apps\\$NAME"
PRODUCT=$E2E_OUT/product
SETUP=$E2E_OUT/Acme-Setup.exe
SIGNED=$E2E_OUT/Acme-Setup-signed.exe

e2e_prepare || exit 1
rm -rf "$E2E_LOGS" && mkdir -p "$E2E_LOGS"

echo "--- the product's folder ($PRODUCT), with the configuration ${BUILDER_CONFIG#"$ROOT"/}"
builder_stage_product "$E2E_SETUP_EXE" "$WPAK" "$PRODUCT" || exit 1
(cd "$PRODUCT" && find . -type f | LC_ALL=C sort | sed 's|^\./|  |')

echo "--- wpak setup -c product.ini -o Acme-Setup.exe --stub setup-x64.exe product"
"$WPAK" setup -c "$BUILDER_CONFIG" -o "$SETUP" --stub "$E2E_SETUP_EXE" "$PRODUCT" || exit 1

echo "--- signing with a certificate made for this run"
KEYS=$(mktemp -d)
trap 'rm -rf "$KEYS"; e2e_cleanup' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Acme Sample Signing" \
  -keyout "$KEYS/key.pem" -out "$KEYS/cert.pem" >/dev/null 2>&1 || { echo "openssl cannot make a certificate" >&2; exit 1; }
rm -f "$SIGNED"  # osslsigncode does not overwrite
osslsigncode sign -certs "$KEYS/cert.pem" -key "$KEYS/key.pem" -n "$NAME" -in "$SETUP" -out "$SIGNED" || exit 1
osslsigncode verify -CAfile "$KEYS/cert.pem" -in "$SIGNED" >"$E2E_LOGS/verify.txt" 2>&1
status=$?
grep -E 'Signature verification|Number of verified signatures|Subject:' "$E2E_LOGS/verify.txt" | sed 's/^/  /'
[ "$status" -eq 0 ] || { echo "osslsigncode verify failed (see $E2E_LOGS/verify.txt)" >&2; exit 1; }

echo "--- a new Wine prefix ($E2E_PREFIX)"
if [ -n "${DISPLAY:-}" ]; then
  E2E_DISPLAY=$DISPLAY
  DISPLAY=$E2E_DISPLAY xwininfo -root >/dev/null 2>&1 || { echo "cannot open the display $DISPLAY" >&2; exit 1; }
else
  e2e_start_display || exit 1
fi
e2e_create_prefix || exit 1
mkdir -p "$E2E_TOOLS"
# The folder above the destination is the user's; the setup creates the destination itself.
mkdir -p "$(dirname "$(unix_of "$DEST")")"
unw_listing | grep -vx "./windows/$UNINSTALLER" >"$E2E_RUN/before.files"

echo "--- installing quietly: $(basename "$SIGNED") /S /D=$DEST"
e2e_start_app "$E2E_LOGS/setup.out" "$SIGNED" /S "/D=$DEST"
e2e_wait_app_exit 300 || { echo "the quiet install did not end" >&2; exit 1; }
echo "  the setup ended with status $E2E_APP_STATUS"
[ "$E2E_APP_STATUS" -eq 0 ] || exit 1

dest=$(unix_of "$DEST")
unw_listing | grep -vx "./windows/$UNINSTALLER" >"$E2E_RUN/installed.files"
echo
echo "installed files ($DEST, and the uninstaller in the Windows directory):"
(cd "$dest" && find . -type f -printf '%10s  %P\n' | LC_ALL=C sort -k2 | sed 's/^/  /')
echo "  $(printf '%10s' "$(stat -c %s "$(unix_of "$INST_WINDOWS_DIR")/$UNINSTALLER")")  $INST_WINDOWS_DIR$UNINSTALLER"
echo
inst_print_record "$DEST" "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(builder_product_id)" \
  "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\$(builder_config_value ExeName)" \
  "$INST_FTP_COMMAND_KEY"
echo
echo "--- removing: $INST_WINDOWS_DIR$UNINSTALLER /S \"$DEST\\install.log\""
e2e_start_app "$E2E_LOGS/uninstall.out" "$(unix_of "$INST_WINDOWS_DIR")/$UNINSTALLER" /S "$DEST\\install.log"
e2e_wait_app_exit 120 || { echo "the uninstaller did not end" >&2; exit 1; }
tr -d '\r' <"$E2E_LOGS/uninstall.out" | sed 's/^/  /'
echo "  the uninstaller ended with status $E2E_APP_STATUS"
unw_listing | grep -vx "./windows/$UNINSTALLER" >"$E2E_RUN/after.files"
echo "  removed from drive C: ($(LC_ALL=C comm -23 "$E2E_RUN/installed.files" "$E2E_RUN/after.files" | wc -l) files and folders)"
LC_ALL=C comm -23 "$E2E_RUN/installed.files" "$E2E_RUN/after.files" | sed 's|^\./|C:/|; s|/|\\|g; s|^|    |'
if [ -e "$dest" ]; then echo "  $DEST is still there"; else echo "  $DEST is gone"; fi
if diff "$E2E_RUN/before.files" "$E2E_RUN/after.files" >"$E2E_RUN/left.diff"; then
  echo "  the prefix's files are as before the installation"
else
  echo "  the prefix's files differ from before the installation:"
  sed 's/^/    /' "$E2E_RUN/left.diff"
  exit 1
fi
[ "$E2E_APP_STATUS" -eq 0 ]
