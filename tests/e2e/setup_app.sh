# What the end-to-end tests and scripts/run-setup.sh know about the setup program:
# its captions and texts, where its pages draw, and how to tell which page is up.
# Sourced after lib.sh.

SETUP_CAPTION="Wendrix 2.71 Setup"
CONFIRM_CAPTION="Confirm"
BROWSE_CAPTION="Browse"
CANCEL_QUESTION="Are you sure you want to cancel Setup?"
BACKUP_QUESTION="Do you want to backup replaced files ?  "
DEFAULT_DESTINATION='C:\Program Files\Wendrix'
NEXT_CAPTION="&Next >>"
FINISH_CAPTION="Finish"
README_CHECK="View the README file now"
RUN_CHECK="Run Wendrix now"
# Sizes and places as the stored forms give them; the program scales them to its dialog font
# (setup_scale below), so tests compare with setup_x, setup_y and setup_scaled_region.
WIZARD_CLIENT_WIDTH=471
WIZARD_CLIENT_HEIGHT=330
BROWSE_CLIENT_WIDTH=271
BROWSE_CLIENT_HEIGHT=276
# The pages fill the client area right of the side panel.
PAGE_LEFT=137
# The destination page's group box with the destination, relative to the page.
DESTINATION_GROUP="16 224 297 49"
# A window centred by the program may be off by rounding; allow this much.
CENTRE_TOLERANCE=2
BS_DEFPUSHBUTTON_STYLE=1

# ---------------------------------------------------------------- layout scale

# The forms were laid out with a dialog font whose dialog base units are 6 x 13 pixels. The
# program scales a stored form's places by the ratio of its font's units at run time to these,
# x by the width and y by the height, never below 1, rounding halves away from zero; sizes go
# through both edges. The units come from the probe, measured in the prefix as the program does.
DESIGN_CHAR_WIDTH=6
DESIGN_TEXT_HEIGHT=13
DIALOG_FACE="MS Sans Serif"
WIZARD_FONT_HEIGHT=11
BROWSE_FONT_HEIGHT=10

# setup_scale FONT-HEIGHT: sets SCALE_X_NUM/DEN and SCALE_Y_NUM/DEN for forms in that font.
setup_scale() {
  local cache=$E2E_RUN/units-$1 width height
  [ -s "$cache" ] || e2e_wine_env timeout 20 "$E2E_WINE" "$E2E_TOOLS/probe.exe" units "$DIALOG_FACE" "$1" 2>/dev/null |
    tr -d '\r' >"$cache"
  read -r width height <"$cache"
  [ -n "$width" ] && [ -n "$height" ] || e2e_fail "cannot measure the dialog font $DIALOG_FACE, $1"
  SCALE_X_NUM=1 SCALE_X_DEN=1 SCALE_Y_NUM=1 SCALE_Y_DEN=1
  [ "$width" -le "$DESIGN_CHAR_WIDTH" ] || { SCALE_X_NUM=$width; SCALE_X_DEN=$DESIGN_CHAR_WIDTH; }
  [ "$height" -le "$DESIGN_TEXT_HEIGHT" ] || { SCALE_Y_NUM=$height; SCALE_Y_DEN=$DESIGN_TEXT_HEIGHT; }
}

scale_round() { echo $((($1 * $2 + $3 / 2) / $3)); }  # value num den, value >= 0
setup_x() { scale_round "$1" "$SCALE_X_NUM" "$SCALE_X_DEN"; }
setup_y() { scale_round "$1" "$SCALE_Y_NUM" "$SCALE_Y_DEN"; }

# setup_scaled_region "LEFT TOP WIDTH HEIGHT": the stored region in pixels.
setup_scaled_region() {
  local l t w h
  read -r l t w h <<<"$1"
  echo "$(setup_x "$l") $(setup_y "$t") $(($(setup_x $((l + w))) - $(setup_x "$l"))) $(($(setup_y $((t + h))) - $(setup_y "$t")))"
}

# The question asked for a destination that does not exist; CR is a single character 13.
creation_question() {
  printf 'The directory: \r\r%s\r\r does not exist.  Do you want to create it ? ' "$1"
}

# Where a C: path of the prefix lies on this machine.
unix_path() {
  local rest=${1#[Cc]:}
  echo "$E2E_PREFIX/drive_c${rest//\\//}"
}

# Directories of the prefix that tests may make the setup create; removed before each start
# so that every test begins with a destination that does not exist.
SETUP_SCRATCH_DIRS=("$DEFAULT_DESTINATION")

# setup_start EXE LOG: starts the setup and waits until the background window and the
# wizard are both up.
setup_start() {
  [ -f "$1" ] || e2e_fail "no setup executable at $1 (build it with scripts/build-windows.sh)"
  local dir
  for dir in "${SETUP_SCRATCH_DIRS[@]}"; do rm -rf "$(unix_path "$dir")"; done
  e2e_park_pointer
  e2e_start_app "$2" "$1"
  e2e_wait "$E2E_WINDOW_TIMEOUT" setup_up || e2e_fail "the background window and the wizard did not appear"
  setup_expect_no_error_box
}

# The application's error box (caption "Setup", a message and OK) means that an exception
# ended a step; no test expects one.
setup_expect_no_error_box() {
  local box
  box=$(e2e_tops "$SETUP_TREE" "Setup" | awk -F'\t' '$5 == "class=#32770"' | head -1)
  [ -z "$box" ] || e2e_fail "an error box says: $(setup_texts "$box")"
}

setup_up() {
  setup_snapshot
  [ -n "$SETUP_BACKGROUND" ] && [ -n "$SETUP_WIZARD" ]
}

# Reads the window tree into SETUP_TREE, SETUP_BACKGROUND and SETUP_WIZARD (empty when
# the wizard is hidden), and the message box or browse dialog when one is up.
setup_snapshot() {
  SETUP_TREE=$(e2e_probe)
  SETUP_BACKGROUND=$(e2e_full_screen_top "$SETUP_TREE" "$SETUP_CAPTION")
  SETUP_WIZARD=$(e2e_dialog_top "$SETUP_TREE" "$SETUP_CAPTION")
  SETUP_CONFIRM=$(e2e_tops "$SETUP_TREE" "$CONFIRM_CAPTION" | head -1)
  SETUP_BROWSE=$(e2e_tops "$SETUP_TREE" "$BROWSE_CAPTION" | head -1)
}

# setup_control TOPLINE TEXT: the control of that window whose text is TEXT.
setup_control() {
  [ -n "$1" ] || return 1
  e2e_child "$SETUP_TREE" "$(e2e_field "$1" hwnd)" "$2"
}

setup_control_visible() {  # topline text
  local line
  line=$(setup_control "$1" "$2")
  [ -n "$line" ] && [ "$(e2e_field "$line" vis)" = 1 ]
}

# The wizard's page from its visible controls (the welcome page has only labels):
# welcome, account, destination, finish, or hidden when the wizard is not shown.
setup_page() {
  if [ -z "$SETUP_WIZARD" ]; then
    echo hidden
  elif setup_control_visible "$SETUP_WIZARD" "&Browse"; then
    echo destination
  elif setup_control_visible "$SETUP_WIZARD" "$README_CHECK"; then
    echo finish
  elif e2e_descendants "$SETUP_TREE" "$(e2e_field "$SETUP_WIZARD" hwnd)" |
    awk -F'\t' '$5 == "class=Edit" && $6 == "vis=1" { found = 1 } END { exit !found }'; then
    echo account
  else
    echo welcome
  fi
}

setup_page_is() {  # page: takes a new snapshot
  setup_snapshot
  [ "$(setup_page)" = "$1" ]
}

# setup_wait_page SECONDS PAGE
setup_wait_page() {
  e2e_wait "$1" setup_page_is "$2" ||
    { setup_expect_no_error_box; e2e_fail "expected the $2 page, the wizard shows: $(setup_page)"; }
  setup_expect_no_error_box
}

setup_confirm_up() { setup_snapshot; [ -n "$SETUP_CONFIRM" ]; }
# The box with this window handle is gone (another one may already be up in its place).
setup_confirm_replaced() { setup_snapshot; [ "$(e2e_field "$SETUP_CONFIRM" hwnd)" != "$1" ]; }
setup_confirm_gone() { setup_snapshot; [ -z "$SETUP_CONFIRM" ]; }
setup_browse_up() { setup_snapshot; [ -n "$SETUP_BROWSE" ]; }
setup_browse_gone() { setup_snapshot; [ -z "$SETUP_BROWSE" ]; }

# setup_expect_confirm TEXT: waits for the confirmation box and checks that it asks TEXT
# with the buttons Yes (the default) and No.
setup_expect_confirm() {
  e2e_wait 10 setup_confirm_up || e2e_fail "no \"$CONFIRM_CAPTION\" box appeared"
  local yes no
  yes=$(setup_control "$SETUP_CONFIRM" "&Yes")
  no=$(setup_control "$SETUP_CONFIRM" "&No")
  [ -n "$yes" ] && [ -n "$no" ] || e2e_fail "the \"$CONFIRM_CAPTION\" box lacks the &Yes and &No buttons"
  (( ($(e2e_field "$yes" style) & 0xF) == BS_DEFPUSHBUTTON_STYLE )) || e2e_fail "Yes is not the default button"
  if ! setup_window_says "$SETUP_CONFIRM" "$1"; then
    local keep=$E2E_LOGS/unexpected-box-$(date +%s%N).png
    convert "$SETUP_LAST_GRAB" "$keep"
    e2e_fail "the \"$CONFIRM_CAPTION\" box does not show '$(e2e_escape "$1")' (screen: ${keep#"$E2E_REPO"/})"
  fi
}

# setup_window_says TOPLINE TEXT: the window shows TEXT, as the text of one of its
# controls or painted in its client area.
setup_window_says() {
  [ -z "$(setup_control "$1" "$2")" ] || return 0
  SETUP_LAST_GRAB=$E2E_RUN/last-grab.ppm
  e2e_settled_grab "$SETUP_LAST_GRAB"
  local cl ct cr cb
  read -r cl ct cr cb <<<"$(e2e_rect "$1" client)"
  e2e_find_text "$SETUP_LAST_GRAB" "$cl $ct $((cr - cl)) $((cb - ct))" "$2" >/dev/null
}

setup_texts() {  # topline: every control text of the window, for failure messages
  e2e_descendants "$SETUP_TREE" "$(e2e_field "$1" hwnd)" | awk -F'\t' '{ printf "[%s] ", substr($NF, 6) }'
}

# The destination as the program holds it: Next on the destination page asks whether
# to create it when it does not exist, and the question names it. Checks that it
# names DESTINATION, answers No and checks that the page stays. Next is pressed by its
# Alt key: Enter would press whichever button last had the focus (Browse, Cancel).
setup_expect_destination() {
  e2e_key alt+n
  setup_expect_confirm "$(creation_question "$1")"
  e2e_key alt+n
  e2e_wait 10 setup_confirm_gone || e2e_fail "No did not close the creation question"
  setup_wait_page 10 destination
}

# ---------------------------------------------------------------- pixels

# Pixels as dark as text: well below every background colour the wizard uses.
DARK='r + g + b < 240'

# setup_page_region LEFT TOP WIDTH HEIGHT: that region of the wizard's page area (given as
# stored, relative to the page, i.e. to the client area right of the side panel) in screen
# coordinates, as "left top width height", scaled as the program scales the wizard.
setup_page_region() {
  local cl ct cr cb l t w h
  read -r cl ct cr cb <<<"$(e2e_rect "$SETUP_WIZARD" client)"
  setup_scale "$WIZARD_FONT_HEIGHT"
  read -r l t w h <<<"$(setup_scaled_region "$1 $2 $3 $4")"
  echo "$((cl + $(setup_x "$PAGE_LEFT") + l)) $((ct + t)) $w $h"
}

# setup_dark_in SHOT LEFT TOP WIDTH HEIGHT: the number of dark pixels in a page region.
setup_dark_in() {
  local l t w h
  read -r l t w h <<<"$(setup_page_region "$2" "$3" "$4" "$5")"
  e2e_count_pixels "$1" "$l" "$t" "$w" "$h" "$DARK"
}

# setup_page_shows SHOT "LEFT TOP WIDTH HEIGHT" TEXT: the page region shows TEXT.
setup_page_shows() {
  local l t w h
  read -r l t w h <<<"$2"
  e2e_find_text "$1" "$(setup_page_region "$l" "$t" "$w" "$h")" "$3" >/dev/null
}
