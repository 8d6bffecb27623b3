# A product past 4 GB (scripts/test-large.sh only: it needs ~20 GB of disk and minutes, so the
# default run leaves it out): one file of 4.5 GB and a few small ones, packed with NON into a
# setup that wpak writes in slices (the program would pass 4 GB), installed quietly under Wine,
# every file compared by its SHA-256; wpak's peak memory (/usr/bin/time -v) and the setup
# process's (VmHWM, sampled while it runs) are written to the log and to $E2E_RUN/large-figures.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"
source "$E2E_SOURCES/install_app.sh"
source "$E2E_SOURCES/builder_app.sh"

LARGE_WPAK=${E2E_WPAK:-$E2E_REPO/build/bin/wpak}
LARGE_DIR=${LARGE_DIR:-$E2E_RUN/large}
readonly LARGE_DEST='C:\Apps\Large Product'
readonly LARGE_BYTES=$((4608 * 1024 * 1024))  # 4.5 GB

large_cleanup() {
  rm -rf "$LARGE_DIR" "$(unix_of "$LARGE_DEST")"
}

test_large_product_in_slices() {
  trap large_cleanup EXIT
  large_cleanup
  unw_clean_slate
  mkdir -p "$LARGE_DIR"
  builder_stage_product "$E2E_SETUP_EXE" "$LARGE_WPAK" "$LARGE_DIR/product" || e2e_fail "cannot lay out the product"
  mkdir -p "$LARGE_DIR/product/docs"
  head -c "$LARGE_BYTES" /dev/zero | tr '\0' 'w' >"$LARGE_DIR/product/large.dat" || e2e_fail "cannot write the large file"
  head -c 300000 /dev/urandom >"$LARGE_DIR/product/docs/after.bin"
  local figures=$E2E_RUN/large-figures
  : >"$figures"

  /usr/bin/time -v "$LARGE_WPAK" setup -m NON -c "$BUILDER_CONFIG" -o "$LARGE_DIR/Large-Setup.exe" \
    --stub "$E2E_SETUP_EXE" "$LARGE_DIR/product" 2>"$LARGE_DIR/wpak-time.txt" >&2 ||
    e2e_fail "wpak setup failed: $(tail -5 "$LARGE_DIR/wpak-time.txt")"
  echo "wpak setup: $(grep -E 'Maximum resident|Elapsed' "$LARGE_DIR/wpak-time.txt" | tr -s ' \t' ' ' | tr '\n' ';')" |
    tee -a "$figures" >&2
  ls -l "$LARGE_DIR"/Large-Setup* | tee -a "$figures" >&2
  [ -f "$LARGE_DIR/Large-Setup-2.bin" ] || e2e_fail "a setup past 4 GB was not sliced"
  [ "$(stat -c %s "$LARGE_DIR/Large-Setup.exe")" -lt 1000000 ] || e2e_fail "the program carries its archive"

  /usr/bin/time -v "$LARGE_WPAK" test "$LARGE_DIR/Large-Setup.exe" >"$LARGE_DIR/test.txt" 2>"$LARGE_DIR/test-time.txt" ||
    e2e_fail "wpak test failed: $(tail -3 "$LARGE_DIR/test-time.txt")"
  echo "wpak test: $(grep -E 'Maximum resident|Elapsed' "$LARGE_DIR/test-time.txt" | tr -s ' \t' ' ' | tr '\n' ';')" |
    tee -a "$figures" >&2

  e2e_start_app "$LARGE_DIR/install.out" "$LARGE_DIR/Large-Setup.exe" /S "/D=$LARGE_DEST"
  local hwm=0 now start=$SECONDS
  while ! e2e_process_gone "$E2E_APP_PID"; do
    now=$(awk '/^VmHWM/ { print $2 }' "/proc/$E2E_APP_PID/status" 2>/dev/null)
    [ -n "$now" ] && [ "$now" -gt "$hwm" ] && hwm=$now
    [ $((SECONDS - start)) -lt 1800 ] || e2e_fail "the install took more than 30 minutes"
    sleep 0.5
  done
  e2e_wait_app_exit 10
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the quiet install ended with $E2E_APP_STATUS: $(tr -d '\r' <"$LARGE_DIR/install.out")"
  echo "setup /S under Wine: peak resident $hwm kB (VmHWM), $((SECONDS - start)) s" | tee -a "$figures" >&2

  local uninstaller dest
  uninstaller=$(builder_config_value Uninstaller)
  dest=$(unix_of "$LARGE_DEST")
  (cd "$LARGE_DIR/product" && find . -type f ! -name "$uninstaller" -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) \
    >"$LARGE_DIR/expected.sha"
  (cd "$dest" && find . -type f ! -name install.log -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) \
    >"$LARGE_DIR/installed.sha"
  diff "$LARGE_DIR/expected.sha" "$LARGE_DIR/installed.sha" >&2 || e2e_fail "the installed files differ from the product's"
  e2e_start_app "$LARGE_DIR/remove.out" "$(unix_of "$INST_WINDOWS_DIR")/$uninstaller" /S "$LARGE_DEST\\install.log"
  e2e_wait_app_exit 300 || e2e_fail "the uninstaller did not end"
}
if [ "${E2E_LARGE:-0}" = 1 ]; then E2E_TESTS+=(large_product_in_slices); fi
