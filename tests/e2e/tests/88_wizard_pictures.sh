# The wizard's pictures of a vendor's product ("Pictor"), at the DPI of the run (scripts/test.sh
# runs the dpi_ tests at 96, 120, 144 and 192): WizardImageFile given at three sizes (100 %
# BMP, 150 % PNG, 200 % BMP, each its own pair of colours, left and right half) fills the side
# panel of the welcome page in place of the gradient; the size drawn is the one nearest the
# box, drawn 1:1 after our own resampling (at most one mixed column where the halves meet,
# none at 96 DPI); WizardSmallImageFile (55 and 110 pixels) shows on the destination page at
# the top of the side panel, with the gradient below it and no tall picture. Screenshots are
# kept for a person.
E2E_WPAK=${E2E_WPAK:-$E2E_REPO/build/bin/wpak}
readonly PIC_NAME=Pictor
# Per size of the tall picture: width height left-colour right-colour. Every colour has green
# 77, which neither the gradient (black to blue) nor the dialog's greys have.
readonly PIC_TALL=("118 255 230,77,40 160,77,220" "177 383 200,77,110 250,77,250" "236 510 180,77,0 240,77,160")
readonly PIC_SMALL_CONDITION='g >= 175 && g <= 179 && (r >= 245 || b >= 245)'

# pic_build: Pictor.exe, a product of one file with both pictures.
pic_build() {
  local dir=$E2E_RUN/pictor i w h a b files=()
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  rm -rf "$dir" && mkdir -p "$dir/product" || e2e_fail "cannot make $dir"
  echo "Pictor's program stands in here" >"$dir/product/pictor.exe"
  local formats=(BMP3 PNG24 BMP3) suffixes=(bmp png bmp)
  for i in 0 1 2; do
    read -r w h a b <<<"${PIC_TALL[$i]}"
    convert -size "${w}x${h}" "xc:rgb($a)" \( -size "$((w / 2))x${h}" "xc:rgb($b)" \) -gravity east -composite \
      "${formats[$i]}:$dir/wiz$i.${suffixes[$i]}" || e2e_fail "cannot draw the tall picture $i"
    files+=("wiz$i.${suffixes[$i]}")
  done
  convert -size 55x55 'xc:rgb(250,177,0)' "PNG24:$dir/small55.png" &&
    convert -size 110x110 'xc:rgb(0,177,250)' "BMP3:$dir/small110.bmp" || e2e_fail "cannot draw the small picture"
  printf '[Setup]\r\nProgramName=%s\r\nProgramVersion=1.0\r\nExeName=pictor.exe\r\nWizardImageFile=%s\r\nWizardSmallImageFile=small55.png, small110.bmp\r\n' \
    "$PIC_NAME" "$(IFS=,; echo "${files[*]}")" >"$dir/pictor.ini"
  "$E2E_WPAK" setup -c "$dir/pictor.ini" -o "$E2E_RUN/Pictor-1.0.exe" --stub "$E2E_SETUP_EXE" "$dir/product" >&2 ||
    e2e_fail "wpak setup of Pictor failed"
}

# pic_near "r g b" "r,g,b": within 3 on each channel.
pic_near() {
  local r g b er eg eb
  read -r r g b <<<"$1"
  IFS=, read -r er eg eb <<<"$2"
  (((r - er) ** 2 <= 9 && (g - eg) ** 2 <= 9 && (b - eb) ** 2 <= 9))
}

test_dpi_wizard_pictures() {
  local dpi=${E2E_DPI:-96} shot cl ct cr cb l t r b
  pic_build
  local DEFAULT_DESTINATION="C:\\Program Files\\$PIC_NAME" SETUP_CAPTION="$PIC_NAME 1.0 Setup"
  local SETUP_SCRATCH_DIRS=("$DEFAULT_DESTINATION")
  setup_start "$E2E_RUN/Pictor-1.0.exe" "$E2E_LOGS/pictures.out"
  setup_wait_page 10 welcome
  shot=$(e2e_screenshot "88-pictures-$dpi-welcome")
  read -r cl ct cr cb <<<"$(e2e_rect "$SETUP_WIZARD" client)"
  read -r l t r b <<<"$(e2e_extent "$shot" "$cl" "$ct" $((cr - cl)) $((cb - ct)) 'g >= 74 && g <= 80 && r >= 150')"
  [ -n "$l" ] || e2e_fail "no tall picture on the welcome page (screen: ${shot#"$E2E_REPO"/})"
  local width=$((r - l + 1)) height=$((b - t + 1))
  echo "tall picture drawn at $dpi DPI: $width x $height at $l,$t" >&2
  # In the side panel, left of the pages: the panel's share of the client width at any DPI.
  (((r - cl) * WIZARD_CLIENT_WIDTH < (cr - cl) * PAGE_LEFT)) || e2e_fail "the tall picture reaches into the page: $l $t $r $b"

  # The size nearest the drawn one is the one drawn: its left colour left of the middle.
  local best=-1 bestDistance i w h a c mid
  for i in 0 1 2; do
    read -r w h a c <<<"${PIC_TALL[$i]}"
    local distance
    distance=$(awk -v x="$width" -v w="$w" 'BEGIN { d = log(x / w); printf "%d", (d < 0 ? -d : d) * 100000 }')
    if [ "$best" -lt 0 ] || [ "$distance" -lt "$bestDistance" ]; then best=$i bestDistance=$distance; fi
  done
  read -r w h a c <<<"${PIC_TALL[$best]}"
  mid=$(((t + b) / 2))
  pic_near "$(e2e_pixel "$shot" $((l + width / 4)) "$mid")" "$a" ||
    e2e_fail "left half is $(e2e_pixel "$shot" $((l + width / 4)) "$mid"), the $w x $h picture's $a expected"
  pic_near "$(e2e_pixel "$shot" $((r - width / 4)) "$mid")" "$c" ||
    e2e_fail "right half is $(e2e_pixel "$shot" $((r - width / 4)) "$mid"), the $w x $h picture's $c expected"
  ((dpi != 96 || (width == w && height == h))) || e2e_fail "at 96 DPI the $w x $h picture is drawn $width x $height"

  # Sharp: across the middle row every pixel is one of the two colours but at most one.
  local mixed=0 pixel
  while read -r _ _ pr pg pb; do
    pic_near "$pr $pg $pb" "$a" || pic_near "$pr $pg $pb" "$c" || mixed=$((mixed + 1))
  done < <(e2e_pixels "$shot" "$l" "$mid" "$width" 1)
  ((mixed <= (dpi == 96 ? 0 : 1))) || e2e_fail "$mixed blurred pixels across the picture's middle row at $dpi DPI"

  e2e_key Return
  setup_wait_page 10 destination
  shot=$(e2e_screenshot "88-pictures-$dpi-destination")
  [ "$(e2e_count_pixels "$shot" "$cl" "$ct" $((cr - cl)) $((cb - ct)) 'g >= 74 && g <= 80 && r >= 150')" = 0 ] ||
    e2e_fail "the tall picture shows on the destination page"
  read -r l t r b <<<"$(e2e_extent "$shot" "$cl" "$ct" $((cr - cl)) $((cb - ct)) "$PIC_SMALL_CONDITION")"
  [ -n "$l" ] || e2e_fail "no small picture on the destination page (screen: ${shot#"$E2E_REPO"/})"
  width=$((r - l + 1)) height=$((b - t + 1))
  echo "small picture drawn at $dpi DPI: $width x $height at $l,$t" >&2
  ((width == height)) || e2e_fail "the small picture is drawn $width x $height, not square"
  dpi_at_least "$width" 55 "the small picture's width"
  # The size nearer its box: 55 pixels up to 77, 110 above (their ratios' midpoint).
  if ((width * width <= 55 * 110)); then pixel="250,177,0"; else pixel="0,177,250"; fi
  pic_near "$(e2e_pixel "$shot" $(((l + r) / 2)) $(((t + b) / 2)))" "$pixel" ||
    e2e_fail "the small picture is $(e2e_pixel "$shot" $(((l + r) / 2)) $(((t + b) / 2))) at $width pixels, $pixel expected"
  # The gradient goes on below it: dark blue or black, no grey of the dialog.
  local below
  below=$(e2e_pixel "$shot" $(((l + r) / 2)) $((b + (b - t))))
  read -r pr pg pb <<<"$below"
  ((pr < 40 && pg < 40)) || e2e_fail "below the small picture is $below, not the gradient"
}
E2E_TESTS+=(dpi_wizard_pictures)
