# The setup and the uninstaller at the DPI of the run (E2E_DPI, 96 unless set): the wizard and
# the background caption grow with it, and every window of the uninstaller holds its texts.
# scripts/test.sh runs these with the text-fit test at 120, 144 and 192 DPI.

dpi_of_run() { echo "${E2E_DPI:-96}"; }

# dpi_at_least ACTUAL STORED WHAT: ACTUAL is at least 90% of STORED grown by the run's DPI
# (the forms follow their font's measured size, which does not grow exactly with the DPI).
dpi_at_least() {
  local dpi
  dpi=$(dpi_of_run)
  (($1 * 96 * 10 >= $2 * dpi * 9)) || e2e_fail "$3 is $1 pixels at $dpi DPI; at least 90% of $2 x $dpi / 96 expected"
}

test_dpi_wizard_and_caption_grow() {
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/dpi-grow.out"
  setup_wait_page 10 welcome
  local l t r b dpi
  dpi=$(dpi_of_run)
  read -r l t r b <<<"$(e2e_rect "$SETUP_WIZARD" client)"
  echo "wizard client at $dpi DPI: $((r - l)) x $((b - t))" >&2
  dpi_at_least $((r - l)) "$WIZARD_CLIENT_WIDTH" "the wizard's client width"
  dpi_at_least $((b - t)) "$WIZARD_CLIENT_HEIGHT" "the wizard's client height"
  if [ "$dpi" -gt 96 ]; then
    (((r - l) > WIZARD_CLIENT_WIDTH && (b - t) > WIZARD_CLIENT_HEIGHT)) ||
      e2e_fail "the wizard did not grow at $dpi DPI: $((r - l)) x $((b - t))"
  fi
  # Centred on the screen, whole.
  ((l >= 0 && t >= 0 && r <= E2E_SCREEN_WIDTH && b <= E2E_SCREEN_HEIGHT)) || e2e_fail "the wizard lies off the screen: $l $t $r $b"

  # The background covers the screen in its real pixels, and its caption (48 pixels high at
  # 96 DPI) is drawn in a font that follows the DPI.
  [ "$(e2e_rect "$SETUP_BACKGROUND")" = "0 0 $E2E_SCREEN_WIDTH $E2E_SCREEN_HEIGHT" ] ||
    e2e_fail "background window at $(e2e_rect "$SETUP_BACKGROUND")"
  local report heights want
  report=$(fit_report)
  heights=$(E2E_WANT="text=$(e2e_escape "$BACKGROUND_TEXT")" awk -F'\t' '$NF == ENVIRON["E2E_WANT"] {
    split(substr($8, 6), have, ","); print have[2] }' <<<"$report" | sort -n | tail -1)
  want=$(scale_round 48 "$dpi" 96)
  [ -n "$heights" ] && [ "$heights" -ge "$want" ] ||
    e2e_fail "the caption label is ${heights:-no} pixels high at $dpi DPI, at least $want expected"
  e2e_screenshot "16-dpi-$dpi-welcome" >/dev/null
}
E2E_TESTS+=(dpi_wizard_and_caption_grow)

# The uninstaller's question, its window when done, and its error box hold every text.
test_dpi_uninstaller_texts_fit() {
  local dpi
  dpi=$(dpi_of_run)
  # From a prefix without the product, so that the removal leaves it as the tests after expect.
  unw_clean_slate
  unw_install_by_hand
  unw_start_window "$UNW_LOG"
  expect_texts_fit "uninstall question" "&Yes" "&No"
  e2e_screenshot "16-dpi-$dpi-uninstall-question" >/dev/null
  e2e_key alt+y
  e2e_wait 60 unw_finished || e2e_fail "the uninstaller's window did not finish"
  expect_texts_fit "uninstaller done" "Done." "Close"
  local l t r b
  read -r l t r b <<<"$(e2e_rect "$UNW_WINDOW" client)"
  dpi_at_least $((r - l)) 380 "the uninstaller's client width"
  e2e_screenshot "16-dpi-$dpi-uninstall-done" >/dev/null
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Close did not end the uninstaller"

  # A log that is not there: the error box.
  e2e_park_pointer
  e2e_start_app "$E2E_LOGS/dpi-unwend-error.out" "$(unix_of "$UNW_EXE")" 'C:\no such folder\install.log'
  e2e_wait "$E2E_WINDOW_TIMEOUT" unw_error_up || e2e_fail "no error box for a missing log"
  expect_texts_fit "uninstaller error" "OK"
  e2e_screenshot "16-dpi-$dpi-uninstall-error" >/dev/null
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "OK did not end the uninstaller"
}
E2E_TESTS+=(dpi_uninstaller_texts_fit)

# wizard_client_size: "WIDTH HEIGHT" of the wizard's client area now.
wizard_client_size() {
  setup_snapshot
  local l t r b
  read -r l t r b <<<"$(e2e_rect "$SETUP_WIZARD" client)"
  echo "$((r - l)) $((b - t))"
}

# The wizard told that it is now on a monitor of another DPI (192 at 96 DPI, else 96) is laid
# out again for it: larger or smaller, every text fits on two pages, and told the DPI of the
# run again it has its size of before, pixel for pixel.
test_dpi_wizard_relaid_on_dpi_change() {
  local dpi other hwnd before after back
  dpi=$(dpi_of_run)
  other=192
  [ "$dpi" -eq 96 ] || other=96
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/dpi-change.out"
  setup_wait_page 10 welcome
  hwnd=$(e2e_field "$SETUP_WIZARD" hwnd)
  before=$(wizard_client_size)
  e2e_wine_env timeout 20 "$E2E_WINE" "$E2E_TOOLS/probe.exe" dpi "$hwnd" "$other" 2>/dev/null ||
    e2e_fail "WM_DPICHANGED could not be sent"
  after=$(wizard_client_size)
  echo "wizard client at $dpi DPI: $before; told $other DPI: $after" >&2
  local bw bh aw ah
  read -r bw bh <<<"$before"
  read -r aw ah <<<"$after"
  if [ "$other" -gt "$dpi" ]; then
    ((aw * 2 >= bw * 3 && ah * 2 >= bh * 3)) || e2e_fail "at $other DPI the wizard is $after, not half as large again as $before"
  else
    ((aw < bw && ah < bh)) || e2e_fail "at $other DPI the wizard is $after, not smaller than $before"
  fi
  expect_texts_fit "welcome at $other DPI" "$WELCOME_TEXT" "$NEXT_CAPTION" "&Cancel"
  e2e_screenshot "16-dpi-$dpi-to-$other-welcome" >/dev/null
  e2e_key alt+n
  setup_wait_page 10 destination
  expect_texts_fit "destination at $other DPI" " Destination Pathname " "$DEFAULT_DESTINATION" "&Browse"
  e2e_screenshot "16-dpi-$dpi-to-$other-destination" >/dev/null

  e2e_wine_env timeout 20 "$E2E_WINE" "$E2E_TOOLS/probe.exe" dpi "$hwnd" "$dpi" 2>/dev/null ||
    e2e_fail "WM_DPICHANGED could not be sent"
  back=$(wizard_client_size)
  [ "$back" = "$before" ] || e2e_fail "back at $dpi DPI the wizard is $back, $before before"
  expect_texts_fit "destination back at $dpi DPI" " Destination Pathname " "&Browse"
}
E2E_TESTS+=(dpi_wizard_relaid_on_dpi_change)
