# The wizard: where it appears, what the welcome page shows, and Next to the destination
# page (the account page is skipped: the stored configuration does not ask for it).

# Regions of the pages, relative to the page area: "left top width height".
readonly WELCOME_LINE1="16 16 281 16"     # lblWelcome wraps its text onto two lines
readonly WELCOME_LINE2="16 33 281 16"
readonly PAGE_TOP_TEXT="16 16 313 33"
readonly CLICK_NEXT_WELCOME="16 144 200 13"
# Texts are checked where lines begin: how a label wraps depends on the font's widths.
readonly WELCOME_START="Welcome to the Wendrix Setup program."
readonly DESTINATION_START="Select a directory for the program to be installed in."
# The side panel's gradient fills a lowered panel at 16,16 (120 x 257 as stored) of the client
# area: inside its bevel, black at the top to blue at the bottom in 256 bands, so that with the
# stored height its 255 rows read blue 1, 2, ... 255 from top to bottom.
readonly SIDE_PANEL="16 16 120 257"

dark_in() {  # shot "l t w h"
  local l t w h
  read -r l t w h <<<"$2"
  setup_dark_in "$1" "$l" "$t" "$w" "$h"
}

check_side_gradient() {  # shot
  local cl ct cr cb pl pt pw ph
  read -r cl ct cr cb <<<"$(e2e_rect "$SETUP_WIZARD" client)"
  setup_scale "$WIZARD_FONT_HEIGHT"
  read -r pl pt pw ph <<<"$(setup_scaled_region "$SIDE_PANEL")"
  local rows=$((ph - 2))
  local column=$((cl + pl + pw / 2))
  local blues
  blues=$(e2e_pixels "$1" "$column" $((ct + pt)) 1 "$ph" | awk '$3 == 0 && $4 == 0 && $5 > 0 { print $5 }' |
    tr '\n' ' ')
  if [ "$rows" -eq 255 ]; then
    [ "$blues" = "$(seq -s ' ' 1 "$rows") " ] ||
      e2e_fail "side gradient at x=$column reads blue ${blues:0:120}..., expected 1 2 3 ... $rows"
  else
    # A panel scaled to another height: the bands still run from black to blue, row by row.
    awk -v rows="$rows" '{ if (NF < rows - 1 || $1 > 2 || $NF < 254) exit 1
      for (i = 2; i <= NF; i++) if ($i < $(i - 1)) exit 1 }' <<<"$blues" ||
      e2e_fail "side gradient at x=$column reads blue ${blues:0:120}..., expected $rows rows rising to blue"
  fi
}

test_wizard_welcome_centred() {
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/wizard.out"
  setup_wait_page 10 welcome

  local l t r b cl ct cr cb
  read -r l t r b <<<"$(e2e_rect "$SETUP_WIZARD")"
  read -r cl ct cr cb <<<"$(e2e_rect "$SETUP_WIZARD" client)"
  setup_scale "$WIZARD_FONT_HEIGHT"
  local want
  want="$(setup_x "$WIZARD_CLIENT_WIDTH")x$(setup_y "$WIZARD_CLIENT_HEIGHT")"
  [ "$((cr - cl))x$((cb - ct))" = "$want" ] || e2e_fail "wizard client area $((cr - cl))x$((cb - ct)), expected $want"
  e2e_near $(((E2E_SCREEN_WIDTH - (r - l)) / 2)) "$l" "$CENTRE_TOLERANCE" &&
    e2e_near $(((E2E_SCREEN_HEIGHT - (b - t)) / 2)) "$t" "$CENTRE_TOLERANCE" ||
    e2e_fail "wizard window at $l,$t-$r,$b is not centred on the screen"
  e2e_x_shows "$SETUP_CAPTION" "$l $t $((r - l)) $((b - t))" ||
    e2e_fail "X11 does not show the wizard where Windows puts it: $(e2e_x_geometries "$SETUP_CAPTION" | tr '\n' ';')"
  [ "$(e2e_field "$SETUP_WIZARD" active)" = 1 ] || e2e_fail "the wizard is not the active window"

  local next
  next=$(setup_control "$SETUP_WIZARD" "$NEXT_CAPTION")
  [ -n "$next" ] && [ "$(e2e_field "$next" vis)" = 1 ] && [ "$(e2e_field "$next" en)" = 1 ] ||
    e2e_fail "no enabled \"$NEXT_CAPTION\" button"
  (( ($(e2e_field "$next" style) & 0xF) == BS_DEFPUSHBUTTON_STYLE )) || e2e_fail "Next is not the default button"
  setup_control_visible "$SETUP_WIZARD" "&Cancel" || e2e_fail "no \"&Cancel\" button"

  local shot
  shot=$(e2e_screenshot 02-welcome)
  setup_page_shows "$shot" "$WELCOME_LINE1" "$WELCOME_START" || e2e_fail "\"$WELCOME_START\" does not show"
  [ "$(dark_in "$shot" "$WELCOME_LINE2")" -gt 0 ] || e2e_fail "the welcome text has no second line"
  setup_page_shows "$shot" "$CLICK_NEXT_WELCOME" "Click Next to continue" ||
    e2e_fail "\"Click Next to continue\" does not show"
  [ "$(dark_in "$shot" "$DESTINATION_GROUP")" -eq 0 ] || e2e_fail "the destination page shows through the welcome page"
  check_side_gradient "$shot"
}
E2E_TESTS+=(wizard_welcome_centred)

# Next (KEY) on the welcome page: straight to the destination page, the wizard unmoved.
next_to_destination() {  # key screenshot-name
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/next.out"
  setup_wait_page 10 welcome
  local before
  before=$(e2e_rect "$SETUP_WIZARD")
  e2e_key "$1"
  setup_wait_page 10 destination
  [ "$(e2e_rect "$SETUP_WIZARD")" = "$before" ] || e2e_fail "the wizard moved"
  local next
  next=$(setup_control "$SETUP_WIZARD" "$NEXT_CAPTION")
  [ -n "$next" ] && [ "$(e2e_field "$next" en)" = 1 ] || e2e_fail "Next is not enabled on the destination page"
  setup_control_visible "$SETUP_WIZARD" " Destination Pathname " || e2e_fail "no \" Destination Pathname \" group"

  local shot
  shot=$(e2e_screenshot "$2")
  setup_page_shows "$shot" "$DESTINATION_GROUP" "$DEFAULT_DESTINATION" ||
    e2e_fail "the destination $DEFAULT_DESTINATION does not show"
  [ "$(dark_in "$shot" "$CLICK_NEXT_WELCOME")" -eq 0 ] || e2e_fail "the welcome page still shows"
  setup_page_shows "$shot" "$PAGE_TOP_TEXT" "$DESTINATION_START" || e2e_fail "\"$DESTINATION_START\" does not show"
}

test_next_return_to_destination() { next_to_destination Return 03-destination; }
E2E_TESTS+=(next_return_to_destination)

test_next_alt_n_to_destination() { next_to_destination alt+n 03-destination-alt-n; }
E2E_TESTS+=(next_alt_n_to_destination)
