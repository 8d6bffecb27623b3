# A setup whose archive lies outside its image: in slices beside the program (wpak setup
# --slice-size), installed quietly and compared file by file; a missing and a damaged slice
# refused, each by name, before anything is written; and a program carrying its archive after
# its image (--payload outside), signed with a certificate made for the test, verified by
# osslsigncode and installed quietly. The product is the sample one with ~10 MB of data.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"
source "$E2E_SOURCES/install_app.sh"
source "$E2E_SOURCES/builder_app.sh"

POS_WPAK=${E2E_WPAK:-$E2E_REPO/build/bin/wpak}
readonly POS_PRODUCT=$E2E_RUN/pos-product
readonly POS_DEST='C:\Apps\Outside Payload'
POS_UNINSTALLER=$(builder_config_value Uninstaller)

# The sample product and ~10 MB that LH5 cannot shrink (so slices of 2 MB make several).
pos_product() {
  [ -x "$POS_WPAK" ] || e2e_fail "no wpak for this machine at $POS_WPAK"
  [ -d "$POS_PRODUCT" ] && return
  builder_stage_product "$E2E_SETUP_EXE" "$POS_WPAK" "$POS_PRODUCT.tmp" || e2e_fail "cannot lay out the product"
  mkdir -p "$POS_PRODUCT.tmp/data"
  head -c 7000000 /dev/urandom >"$POS_PRODUCT.tmp/data/noise.bin"
  head -c 3000000 /dev/urandom >"$POS_PRODUCT.tmp/data/more noise.bin"
  mv "$POS_PRODUCT.tmp" "$POS_PRODUCT"
}

# pos_build OUT [wpak options]: the product's setup, built on the stub with LH5.
pos_build() {
  local out=$1
  shift
  pos_product
  rm -f "$out" "${out%.exe}"-*.bin
  "$POS_WPAK" setup -m LH5 "$@" -c "$BUILDER_CONFIG" -o "$out" --stub "$E2E_SETUP_EXE" "$POS_PRODUCT" >&2 ||
    e2e_fail "wpak setup $* failed"
}

# pos_quiet SETUP NAME: "SETUP /S /D=POS_DEST"; sets POS_STATUS and POS_OUTPUT.
pos_quiet() {
  e2e_start_app "$E2E_RUN/$2.out" "$1" /S "/D=$POS_DEST"
  e2e_wait_app_exit 120 || e2e_fail "$(basename "$1") /S did not end"
  POS_STATUS=$E2E_APP_STATUS
  POS_OUTPUT=$(tr -d '\r' <"$E2E_RUN/$2.out")
  echo "$(basename "$1") /S -> $POS_STATUS: $POS_OUTPUT" >&2
}

# Every file installed has the product's bytes (the uninstaller in the Windows directory),
# then the uninstaller takes the installation away again.
pos_check_and_remove() {
  local dest windows
  dest=$(unix_of "$POS_DEST")
  windows=$(unix_of "$INST_WINDOWS_DIR")
  [ "$POS_STATUS" -eq 0 ] || e2e_fail "the quiet install ended with $POS_STATUS: $POS_OUTPUT"
  (cd "$POS_PRODUCT" && find . -type f ! -name "$POS_UNINSTALLER" -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) \
    >"$E2E_RUN/pos-expected.sha"
  (cd "$dest" && find . -type f ! -name install.log -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) \
    >"$E2E_RUN/pos-installed.sha"
  diff "$E2E_RUN/pos-expected.sha" "$E2E_RUN/pos-installed.sha" >&2 || e2e_fail "the installed files differ from the product's"
  cmp -s "$POS_PRODUCT/$POS_UNINSTALLER" "$windows/$POS_UNINSTALLER" || e2e_fail "the uninstaller is not the product's"
  e2e_start_app "$E2E_RUN/pos-remove.out" "$windows/$POS_UNINSTALLER" /S "$POS_DEST\\install.log"
  e2e_wait_app_exit 60 || e2e_fail "the uninstaller did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the uninstaller ended with $E2E_APP_STATUS"
  [ ! -e "$dest" ] || e2e_fail "the uninstaller left $POS_DEST"
}

# pos_expect_refused WHAT NEEDLE BEFORE: the last run ended with 1, said NEEDLE, changed nothing.
pos_expect_refused() {
  [ "$POS_STATUS" -eq 1 ] || e2e_fail "$1: the setup ended with $POS_STATUS, expected 1"
  grep -qF -- "$2" <<<"$POS_OUTPUT" || e2e_fail "$1: the console does not say '$2': $POS_OUTPUT"
  grep -qi "download" <<<"$POS_OUTPUT" || e2e_fail "$1: the console does not say to download it again"
  unw_listing >"$E2E_RUN/pos-after.files"
  diff "$E2E_RUN/$3" "$E2E_RUN/pos-after.files" >&2 || e2e_fail "$1: the prefix changed"
}

test_pos_sliced_setup_installs_and_names_a_bad_slice() {
  unw_clean_slate
  local setup=$E2E_RUN/Sliced-Setup.exe
  pos_build "$setup" --slice-size 2M
  local slices
  slices=$(ls "$E2E_RUN"/Sliced-Setup-*.bin | wc -l)
  [ "$slices" -ge 5 ] || e2e_fail "expected at least 5 slices of 2 MB, found $slices"
  [ "$(stat -c %s "$setup")" -lt 1000000 ] || e2e_fail "the sliced setup program carries its archive"

  pos_quiet "$setup" pos-sliced
  pos_check_and_remove
  unw_listing >"$E2E_RUN/pos-before.files"

  mv "$E2E_RUN/Sliced-Setup-3.bin" "$E2E_RUN/aside.bin"
  pos_quiet "$setup" pos-missing
  pos_expect_refused "a missing slice" "Sliced-Setup-3.bin is missing" pos-before.files
  mv "$E2E_RUN/aside.bin" "$E2E_RUN/Sliced-Setup-3.bin"

  cp "$E2E_RUN/Sliced-Setup-2.bin" "$E2E_RUN/aside.bin"
  printf '\x55' | dd of="$E2E_RUN/Sliced-Setup-2.bin" bs=1 seek=1000000 conv=notrunc status=none
  pos_quiet "$setup" pos-damaged
  pos_expect_refused "a damaged slice" "Sliced-Setup-2.bin is damaged" pos-before.files
  mv "$E2E_RUN/aside.bin" "$E2E_RUN/Sliced-Setup-2.bin"
}
E2E_TESTS+=(pos_sliced_setup_installs_and_names_a_bad_slice)

test_pos_signed_setup_with_its_archive_after_the_image() {
  unw_clean_slate
  local setup=$E2E_RUN/Outside-Setup.exe signed=$E2E_RUN/Outside-Signed.exe keys=$E2E_RUN/pos-keys
  pos_build "$setup" --payload outside
  mkdir -p "$keys"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Outside Payload Test" \
    -keyout "$keys/key.pem" -out "$keys/cert.pem" >/dev/null 2>&1 || e2e_fail "openssl cannot make a certificate"
  rm -f "$signed"
  osslsigncode sign -certs "$keys/cert.pem" -key "$keys/key.pem" -n "Outside Payload" -in "$setup" -out "$signed" \
    >"$E2E_LOGS/pos-sign.txt" 2>&1 || e2e_fail "osslsigncode sign failed: $(tail -2 "$E2E_LOGS/pos-sign.txt")"
  osslsigncode verify -CAfile "$keys/cert.pem" -in "$signed" >"$E2E_LOGS/pos-verify.txt" 2>&1 ||
    e2e_fail "osslsigncode verify failed: $(tail -3 "$E2E_LOGS/pos-verify.txt")"
  # The signature went after the archive: wpak still finds and checks it.
  "$POS_WPAK" test "$signed" >"$E2E_LOGS/pos-test.txt" 2>&1 || e2e_fail "wpak test of the signed setup failed"
  pos_quiet "$signed" pos-signed
  pos_check_and_remove
}
E2E_TESTS+=(pos_signed_setup_with_its_archive_after_the_image)
