# The product's program as the setup carries it: "Wendrix.exe" from the setup's archive opens
# a window captioned "Wendrix 2.71" that shows the ftp address it was started with (or says
# that none was given), and ends when closed.
# The archive is read with a wpak built for this machine ($E2E_WPAK).
E2E_WPAK=${E2E_WPAK:-$E2E_REPO/build/bin/wpak}
readonly PRODUCT_CAPTION="Wendrix 2.71"

product_unpack() {  # sets PRODUCT_EXE
  local dir=$E2E_RUN/product
  rm -rf "$dir" && mkdir -p "$dir"
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK; build one and set E2E_WPAK"
  python3 "$E2E_REPO/tests/payload/pe_resource.py" "$E2E_SETUP_EXE" WPAK DATA >"$dir/data.wpk" ||
    e2e_fail "the setup carries no archive"
  "$E2E_WPAK" extract -C "$dir" "$dir/data.wpk" >/dev/null || e2e_fail "the setup's archive does not extract"
  PRODUCT_EXE=$dir/Wendrix.exe
  [ -f "$PRODUCT_EXE" ] || e2e_fail "the setup's archive holds no Wendrix.exe"
}

test_product_shows_its_address_and_closes() {
  product_unpack
  local shown args tree top hwnd
  # Arguments as the shell passes them ("|" between the program's arguments), and the text shown.
  local cases=(
    "ftp://example.org/pub|ftp://example.org/pub"
    "ftp://user@example.net:2121/incoming/a b.txt|ftp://user@example.net:2121/incoming/a b.txt"
    "|No ftp address was given."
  )
  local c
  for c in "${cases[@]}"; do
    args=${c%%|*}
    shown=${c#*|}
    if [ -n "$args" ]; then
      e2e_start_app "$E2E_LOGS/wendrix.out" "$PRODUCT_EXE" "$args"
    else
      e2e_start_app "$E2E_LOGS/wendrix.out" "$PRODUCT_EXE"
    fi
    e2e_wait_top "$E2E_WINDOW_TIMEOUT" "$PRODUCT_CAPTION" || e2e_fail "no window \"$PRODUCT_CAPTION\" for [$args]"
    tree=$(e2e_probe)
    top=$(e2e_tops "$tree" "$PRODUCT_CAPTION" | head -1)
    hwnd=$(e2e_field "$top" hwnd)
    [ -n "$(e2e_child "$tree" "$hwnd" "$shown")" ] ||
      e2e_fail "for [$args] the window shows [$(e2e_descendants "$tree" "$hwnd" | awk -F'\t' '{print $NF}')]"
    e2e_screenshot "80-product-$(tr -c 'a-zA-Z0-9' '_' <<<"${args:-none}" | cut -c1-30)" >/dev/null
    e2e_key alt+F4
    e2e_wait_app_exit 15 || e2e_fail "Alt+F4 did not end Wendrix.exe"
    [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "Wendrix.exe ended with status $E2E_APP_STATUS"
  done
}
E2E_TESTS+=(product_shows_its_address_and_closes)
