# The harness checks itself on a program of known behaviour (fixture/fixture.cpp) before
# the setup's tests rely on it: window placement as Windows and X11 see it, screenshot
# coordinates and colours, keystrokes reaching the active window, control texts read
# back, and a program's exit status.

readonly FIXTURE_CAPTION="Harness Fixture"
readonly FIXTURE_RECT="100 120 406 345"         # window rectangle: left top right bottom
readonly FIXTURE_CLIENT_SIZE="300 200"

test_harness_fixture() {
  e2e_start_app "$E2E_LOGS/fixture.out" "$E2E_TOOLS/fixture.exe"
  e2e_wait_top "$E2E_WINDOW_TIMEOUT" "$FIXTURE_CAPTION" || e2e_fail "the fixture's window did not appear"

  local tree window
  tree=$(e2e_probe)
  window=$(e2e_tops "$tree" "$FIXTURE_CAPTION")
  [ "$(e2e_rect "$window")" = "$FIXTURE_RECT" ] ||
    e2e_fail "window rectangle $(e2e_rect "$window"), expected $FIXTURE_RECT"
  local cl ct cr cb
  read -r cl ct cr cb <<<"$(e2e_rect "$window" client)"
  [ "$((cr - cl)) $((cb - ct))" = "$FIXTURE_CLIENT_SIZE" ] || e2e_fail "client area $cl,$ct,$cr,$cb"

  # X11 must show the whole window, frame included, where Windows puts it.
  local l t r b
  read -r l t r b <<<"$FIXTURE_RECT"
  e2e_x_shows "$FIXTURE_CAPTION" "$l $t $((r - l)) $((b - t))" ||
    e2e_fail "X11 geometry '$(e2e_x_geometries "$FIXTURE_CAPTION")' differs from the window rectangle"

  # The fixture paints the upper half of its client area red and the lower half green.
  local shot
  shot=$(e2e_screenshot harness-fixture)
  mv -f "$shot" "$E2E_LOGS/harness-fixture.png"
  shot=$E2E_LOGS/harness-fixture.png
  [ "$(e2e_pixel "$shot" $((cl + 250)) $((ct + 99)))" = "255 0 0" ] || e2e_fail "last red row is not red"
  [ "$(e2e_pixel "$shot" $((cl + 250)) $((ct + 100)))" = "0 128 0" ] || e2e_fail "first green row is not green"
  [ "$(e2e_count_pixels "$shot" "$cl" "$ct" 300 100 'r == 255 && g == 0 && b == 0')" -gt 20000 ] ||
    e2e_fail "the red half is not where the client area is"

  # Keys reach the focused edit; Enter presses the default button, which copies the text
  # into the caption.
  local typed='C:\Some Path\x y'
  e2e_type "$typed"
  e2e_wait 10 edit_reads "$window" "$typed" || e2e_fail "the edit does not read back '$typed'"
  e2e_key Return
  e2e_wait_top 10 "$typed" || e2e_fail "Enter did not press the default button"

  # Alt+letter presses a button; the program's exit status comes back.
  e2e_key alt+q
  e2e_wait_app_exit 10 || e2e_fail "the fixture did not exit after Alt+Q"
  [ "$E2E_APP_STATUS" -eq 7 ] || e2e_fail "exit status $E2E_APP_STATUS, expected 7"
}
E2E_TESTS+=(harness_fixture)

edit_reads() {  # top-level line, expected text
  local hwnd
  hwnd=$(e2e_field "$1" hwnd)
  e2e_descendants "$(e2e_probe)" "$hwnd" | E2E_WANT="text=$(e2e_escape "$2")" \
    awk -F'\t' '$5 == "class=Edit" && $NF == ENVIRON["E2E_WANT"] { found = 1 } END { exit !found }'

}
