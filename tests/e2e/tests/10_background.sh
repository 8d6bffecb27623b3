# The background window: the whole screen, a blue-to-black gradient in 101 bands, and
# the caption in white over a black shadow.

readonly GRADIENT_BEGIN="0 0 255"   # clBlue as r g b
readonly GRADIENT_END="0 0 0"       # clBlack
readonly GRADIENT_STEPS=100
# Union of the two caption labels (white at 16,16 369x93; shadow at 12,20 365x77),
# inclusive corners; the gradient is hidden there.
readonly CAPTION_BOX="12 16 384 108"
readonly WHITE_LABEL_BOX="16 16 384 108"
readonly SHADOW_LABEL_BOX="12 20 376 96"
readonly SHADOW_OFFSET=4
# A 48-pixel bold caption covers thousands of pixels; far fewer means it is missing.
readonly MIN_CAPTION_PIXELS=1500

# Prints "y r g b" for every row of a vertical gradient of HEIGHT rows, painted as the
# gradient control does: band i of STEPS+1 covers rows ScaleStep(i, H, S+1) up to
# ScaleStep(i+1, H, S+1), coloured begin + ScaleStep(i, end - begin, S) per channel,
# later bands over earlier ones. awk's int() truncates toward zero, as ScaleStep does.
expected_vertical_gradient() {  # height steps "r g b" "r g b"
  awk -v h="$1" -v s="$2" -v from="$3" -v to="$4" '
    function scale(a, b, c) { return int(a * b / c) }
    function channel(c0, c1, i) { v = c0 + scale(i, c1 - c0, s); return (v % 256 + 256) % 256 }
    BEGIN {
      split(from, b0, " "); split(to, b1, " ")
      for (i = 0; i <= s; i++)
        for (y = scale(i, h, s + 1); y < scale(i + 1, h, s + 1); y++)
          row[y] = channel(b0[1], b1[1], i) " " channel(b0[2], b1[2], i) " " channel(b0[3], b1[3], i)
      for (y = 0; y < h; y++) print y, row[y]
    }'
}

# The arithmetic above against the gradient's documented bands, so that a slip in the
# test's own formula cannot pass as a program fault: at 348 rows, band 0 covers rows
# 0-2, band 1 (blue 253) rows 3-5, band 2 has blue 250, band 100 (black) rows 344-347.
check_gradient_arithmetic() {
  local rows
  rows=$(expected_vertical_gradient 348 "$GRADIENT_STEPS" "$GRADIENT_BEGIN" "$GRADIENT_END")
  [ "$(awk '$1 <= 2 && $4 == 255' <<<"$rows" | wc -l)" = 3 ] &&
    [ "$(awk '$1 >= 3 && $1 <= 5 && $4 == 253' <<<"$rows" | wc -l)" = 3 ] &&
    [ "$(awk '$1 == 6' <<<"$rows")" = "6 0 0 250" ] &&
    [ "$(awk '$1 >= 344 && $2 + $3 + $4 == 0' <<<"$rows" | wc -l)" = 4 ] &&
    [ "$(awk '$1 == 343' <<<"$rows")" != "343 0 0 0" ] ||
    e2e_fail "the test's own band arithmetic is wrong"
}

test_background_fills_screen() {
  check_gradient_arithmetic
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/background.out"

  local rect
  rect=$(e2e_rect "$SETUP_BACKGROUND")
  [ "$rect" = "0 0 $E2E_SCREEN_WIDTH $E2E_SCREEN_HEIGHT" ] || e2e_fail "background window at $rect"
  e2e_x_shows "$SETUP_CAPTION" "0 0 $E2E_SCREEN_WIDTH $E2E_SCREEN_HEIGHT" ||
    e2e_fail "no X window named \"$SETUP_CAPTION\" covers the screen: $(e2e_x_geometries "$SETUP_CAPTION" | tr '\n' ';')"

  local shot
  shot=$(e2e_screenshot 01-background)

  # Every pixel outside the caption and the wizard must be its row's band colour.
  local wl wt wr wb
  read -r wl wt wr wb <<<"$(e2e_rect "$SETUP_WIZARD")"
  local mismatches
  mismatches=$( {
    expected_vertical_gradient "$E2E_SCREEN_HEIGHT" "$GRADIENT_STEPS" "$GRADIENT_BEGIN" "$GRADIENT_END"
    echo ---
    e2e_pixels "$shot" 0 0 "$E2E_SCREEN_WIDTH" "$E2E_SCREEN_HEIGHT"
  } | awk -v caption="$CAPTION_BOX" -v wizard="$wl $wt $((wr - 1)) $((wb - 1))" '
    function inside(x, y, box) { split(box, k, " "); return x >= k[1] && x <= k[3] && y >= k[2] && y <= k[4] }
    $0 == "---" { pixels = 1; next }
    !pixels { want[$1] = $2 " " $3 " " $4; next }
    inside($1, $2, caption) || inside($1, $2, wizard) { next }
    $3 " " $4 " " $5 != want[$2] {
      if (n++ < 5) printf "(%d,%d) is %s %s %s, band colour %s; ", $1, $2, $3, $4, $5, want[$2] }
    END { if (n) printf "%d pixels off", n }')
  [ -z "$mismatches" ] || e2e_fail "gradient: $mismatches"

  # The caption: white text with a black copy 4 pixels left and 4 below. The gradient is
  # never pure white, nor pure black this high up, so these pixels are the labels'.
  local cx1 cy1 cx2 cy2
  read -r cx1 cy1 cx2 cy2 <<<"$CAPTION_BOX"
  local box_w=$((cx2 - cx1 + 1)) box_h=$((cy2 - cy1 + 1))
  local white black
  white=$(e2e_extent "$shot" "$cx1" "$cy1" "$box_w" "$box_h" 'r == 255 && g == 255 && b == 255')
  black=$(e2e_extent "$shot" "$cx1" "$cy1" "$box_w" "$box_h" 'r + g + b == 0')
  [ -n "$white" ] || e2e_fail "no white caption pixels in the caption box"
  [ -n "$black" ] || e2e_fail "no black shadow pixels in the caption box"
  local white_count black_count
  white_count=$(e2e_count_pixels "$shot" "$cx1" "$cy1" "$box_w" "$box_h" 'r == 255 && g == 255 && b == 255')
  black_count=$(e2e_count_pixels "$shot" "$cx1" "$cy1" "$box_w" "$box_h" 'r + g + b == 0')
  [ "$white_count" -ge "$MIN_CAPTION_PIXELS" ] || e2e_fail "only $white_count white caption pixels"
  [ "$black_count" -ge $((MIN_CAPTION_PIXELS / 4)) ] || e2e_fail "only $black_count black shadow pixels"

  local wl2 wt2 wr2 wb2 bl bt br bb
  read -r wl2 wt2 wr2 wb2 <<<"$white"
  read -r bl bt br bb <<<"$black"
  e2e_within "$white" "$WHITE_LABEL_BOX" || e2e_fail "white caption pixels at $white leave the label $WHITE_LABEL_BOX"
  e2e_within "$black" "$SHADOW_LABEL_BOX" || e2e_fail "shadow pixels at $black leave the label $SHADOW_LABEL_BOX"
  # The shadow's left and bottom edges stick out from under the white text.
  e2e_near $((wl2 - SHADOW_OFFSET)) "$bl" || e2e_fail "shadow starts at x=$bl, white text at x=$wl2"
  e2e_near $((wb2 + SHADOW_OFFSET)) "$bb" || e2e_fail "shadow ends at y=$bb, white text at y=$wb2"
}
E2E_TESTS+=(background_fills_screen)
