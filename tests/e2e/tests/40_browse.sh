# The browse dialog on the destination page: where it opens, and what Cancel and OK do
# to the destination (read back from the creation question, which names it).

readonly OTHER_DESTINATION='C:\Harness Pick\Wendrix'
readonly CANCELLED_TEXT='C:\Not Taken'
SETUP_SCRATCH_DIRS+=('C:\Harness Pick')

open_browse() {
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/$1.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key alt+b
  e2e_wait 10 setup_browse_up || e2e_fail "Alt+B opened no \"$BROWSE_CAPTION\" dialog"
}

# The path field: the browse dialog's one edit control.
browse_path_field() {
  e2e_descendants "$SETUP_TREE" "$(e2e_field "$SETUP_BROWSE" hwnd)" | awk -F'\t' '$5 == "class=Edit"' | head -1
}

browse_path_reads() {  # text
  setup_snapshot
  [ "$(e2e_field "$(browse_path_field)" text)" = "$(e2e_escape "$1")" ]
}

# Replaces the path field's text as a user would: select all, type. The field is first
# in the tab order, so it has the focus when the dialog opens.
browse_type_path() {  # text
  setup_snapshot
  [ "$(e2e_field "$(browse_path_field)" focus)" = 1 ] || e2e_fail "the path field does not have the focus"
  e2e_key End shift+Home
  e2e_type "$1"
  e2e_wait 10 browse_path_reads "$1" ||
    e2e_fail "the path field reads '$(e2e_field "$(browse_path_field)" text)' after typing '$1'"
}

test_browse_opens_on_program_files() {
  open_browse browse-open
  e2e_wait 10 browse_path_reads "$DEFAULT_DESTINATION" ||
    e2e_fail "the path field reads '$(e2e_field "$(browse_path_field)" text)', expected '$DEFAULT_DESTINATION'"
  local l t r b cl ct cr cb
  read -r l t r b <<<"$(e2e_rect "$SETUP_BROWSE")"
  read -r cl ct cr cb <<<"$(e2e_rect "$SETUP_BROWSE" client)"
  setup_scale "$BROWSE_FONT_HEIGHT"
  local want
  want="$(setup_x "$BROWSE_CLIENT_WIDTH")x$(setup_y "$BROWSE_CLIENT_HEIGHT")"
  [ "$((cr - cl))x$((cb - ct))" = "$want" ] || e2e_fail "browse dialog client area $((cr - cl))x$((cb - ct)), expected $want"
  e2e_near $(((E2E_SCREEN_WIDTH - (r - l)) / 2)) "$l" "$CENTRE_TOLERANCE" &&
    e2e_near $(((E2E_SCREEN_HEIGHT - (b - t)) / 2)) "$t" "$CENTRE_TOLERANCE" ||
    e2e_fail "browse dialog at $l,$t-$r,$b is not centred on the screen"
  # The drive list shows the drive of the directory listed, whatever the current drive.
  local drives
  drives=$(e2e_descendants "$SETUP_TREE" "$(e2e_field "$SETUP_BROWSE" hwnd)" | awk -F'\t' '$5 == "class=ComboBox"')
  [ "$(e2e_field "$drives" text)" = "c:" ] ||
    e2e_fail "the drive list shows '$(e2e_field "$drives" text)' for the directory C:\\Program Files"
  local button
  for button in "&OK" "Ca&ncel"; do
    setup_control_visible "$SETUP_BROWSE" "$button" || e2e_fail "no \"$button\" button in the browse dialog"
  done
  e2e_screenshot 05-browse >/dev/null
}
E2E_TESTS+=(browse_opens_on_program_files)

test_browse_cancel_keeps_destination() {
  open_browse browse-cancel
  browse_type_path "$CANCELLED_TEXT"
  e2e_key alt+n
  e2e_wait 10 setup_browse_gone || e2e_fail "Ca&ncel did not close the browse dialog"
  setup_wait_page 10 destination
  local shot
  shot=$(e2e_screenshot 05-destination-after-browse-cancel)
  setup_page_shows "$shot" "$DESTINATION_GROUP" "$DEFAULT_DESTINATION" ||
    e2e_fail "the destination page no longer shows $DEFAULT_DESTINATION"
  setup_expect_destination "$DEFAULT_DESTINATION"

  # Escape cancels as well.
  e2e_key alt+b
  e2e_wait 10 setup_browse_up || e2e_fail "Alt+B did not open the browse dialog a second time"
  browse_type_path "$CANCELLED_TEXT"
  e2e_key Escape
  e2e_wait 10 setup_browse_gone || e2e_fail "Escape did not close the browse dialog"
  setup_expect_destination "$DEFAULT_DESTINATION"
}
E2E_TESTS+=(browse_cancel_keeps_destination)

test_browse_ok_sets_destination() {
  open_browse browse-ok
  browse_type_path "$OTHER_DESTINATION"
  e2e_key Return
  e2e_wait 10 setup_browse_gone || e2e_fail "Enter (OK) did not close the browse dialog"
  setup_wait_page 10 destination
  local shot
  shot=$(e2e_screenshot 05-destination-after-browse)
  setup_page_shows "$shot" "$DESTINATION_GROUP" "$OTHER_DESTINATION" ||
    e2e_fail "the destination page does not show $OTHER_DESTINATION"
  setup_expect_destination "$OTHER_DESTINATION"
  [ ! -e "$(unix_path "$OTHER_DESTINATION")" ] || e2e_fail "declining the question created $OTHER_DESTINATION"
}
E2E_TESTS+=(browse_ok_sets_destination)
