# The text pages of a product's setup ("Lumo", made by wpak setup): the license after the welcome
# page with Next enabled only while "I accept the agreement" is chosen, the notes before the
# destination page (UTF-8 text) and, after the installation, before the finish page (RTF, in the
# rich edit box); the quiet install takes the license as accepted. Screenshots of each page are
# kept for a person to look at (86-pages-*.png).
readonly PAGES_NAME=Lumo
readonly PAGES_DEST='C:\Apps\Lumo'
readonly PAGES_ACCEPT="I &accept the agreement"
readonly PAGES_DECLINE="I &do not accept the agreement"
readonly PAGES_LICENSE_LINE="Lumo may be used by anyone, für alle Zwecke."

# pages_build_product NAME VERSION PUBLISHER OUT [KEY=VALUE...]: a setup of a product whose program
# is the stub's Wendrix.exe, its configuration's extra lines the KEY=VALUE arguments; files the
# configuration names are written beside it first by the caller ($E2E_RUN/NAME-VERSION/).
pages_build_product() {
  local name=$1 version=$2 publisher=$3 out=$4 dir=$E2E_RUN/$1-$2-${3// /} line
  shift 4
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  mkdir -p "$dir" && rm -rf "$dir/product" "$dir/stub" && mkdir -p "$dir/product" || e2e_fail "cannot make $dir"
  builder_unpack_setup "$E2E_SETUP_EXE" "$E2E_WPAK" "$dir/stub" || e2e_fail "cannot unpack the stub's archive"
  cp "$dir/stub/files/Wendrix.exe" "$dir/product/${name,,}.exe"
  echo "$name $version by $publisher" >"$dir/product/about.txt"
  { printf '[Setup]\r\nProgramName=%s\r\nProgramVersion=%s\r\nPublisher=%s\r\nExeName=%s\r\n' \
      "$name" "$version" "$publisher" "${name,,}.exe"
    for line in "$@"; do printf '%s\r\n' "$line"; done; } >"$dir/product.ini"
  "$E2E_WPAK" setup -c "$dir/product.ini" -o "$out" --stub "$E2E_SETUP_EXE" "$dir/product" >&2 ||
    e2e_fail "wpak setup of $name $version failed"
}

pages_dir() { echo "$E2E_RUN/$PAGES_NAME-1.0-LumoLabs"; }

pages_build() {
  local dir
  dir=$(pages_dir)
  mkdir -p "$dir" || e2e_fail "cannot make $dir"
  { printf '\xef\xbb\xbfLUMO LICENSE AGREEMENT\n\n%s\n' "$PAGES_LICENSE_LINE"
    for i in $(seq 1 60); do echo "$i. A clause long enough to make the box scroll, so that its bar shows."; done
  } >"$dir/license.txt"
  printf 'Before you install Lumo:\r\nclose every window of an older Lumo.\r\n' >"$dir/before.txt"
  printf '{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 {\\b Lumo is installed.}\\par Thank you for choosing Lumo.\\par}' \
    >"$dir/after.rtf"
  pages_build_product "$PAGES_NAME" 1.0 "Lumo Labs" "$E2E_RUN/Lumo-Setup.exe" \
    LicenseFile=license.txt InfoBeforeFile=before.txt InfoAfterFile=after.rtf
}

# The control of the wizard with this text (a button, or a box by its text), after a snapshot.
pages_control() { setup_snapshot; setup_control "$SETUP_WIZARD" "$1"; }
pages_next_enabled() { [ "$(e2e_field "$(pages_control "$NEXT_CAPTION")" en)" = 1 ]; }
pages_next_disabled() { [ "$(e2e_field "$(pages_control "$NEXT_CAPTION")" en)" = 0 ]; }
pages_license_up() { setup_snapshot && setup_control_visible "$SETUP_WIZARD" "$PAGES_ACCEPT"; }
# A visible text box of the wizard (class Edit or the rich edit's, whose name's case differs
# between Windows and Wine) whose text holds TEXT.
pages_box_shows() {  # class text
  setup_snapshot
  e2e_descendants "$SETUP_TREE" "$(e2e_field "$SETUP_WIZARD" hwnd)" |
    awk -F'\t' -v cls="class=$1" 'tolower($5) == tolower(cls) && $6 == "vis=1"' | grep -qF -- "$(e2e_escape "$2")"
}

pages_finish_up() { setup_snapshot; setup_control_visible "$SETUP_WIZARD" "$FINISH_CAPTION"; }

# Lumo installed in DEST, removed by its quiet uninstaller with its entry.
pages_remove() {  # dest
  [ -f "$(unix_path "$1")/lumo.exe" ] || e2e_fail "Lumo is not installed in $1"
  e2e_start_app "$E2E_LOGS/pages-remove.out" "$(unix_path "$1")/Uninstall Lumo.exe" /S "$1\\install.log"
  e2e_wait_app_exit 120 || e2e_fail "the uninstaller did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the uninstaller ended with $E2E_APP_STATUS: $(tail -3 "$E2E_LOGS/pages-remove.out")"
  ! unw_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Lumo Labs/Lumo' >/dev/null 2>&1 ||
    e2e_fail "Lumo's entry is left"
}

test_license_and_info_pages() {
  pages_build
  local SETUP_CAPTION="$PAGES_NAME 1.0 Setup" DEFAULT_DESTINATION='C:\Program Files\Lumo'
  local SETUP_SCRATCH_DIRS=("$DEFAULT_DESTINATION")
  setup_start "$E2E_RUN/Lumo-Setup.exe" "$E2E_LOGS/pages-wizard.out"
  setup_wait_page 10 welcome
  e2e_key Return
  e2e_wait 10 pages_license_up || e2e_fail "no license page after the welcome page: $(setup_texts "$SETUP_WIZARD")"
  # "I do not accept" is chosen and Next is disabled; Enter does not leave the page.
  [ "$(e2e_field "$(pages_control "$PAGES_DECLINE")" check)" = 1 ] || e2e_fail "\"I do not accept\" is not chosen at first"
  [ "$(e2e_field "$(pages_control "$PAGES_ACCEPT")" check)" = 0 ] || e2e_fail "\"I accept\" is chosen at first"
  pages_next_disabled || e2e_fail "Next is enabled before the license is accepted"
  pages_box_shows Edit "$PAGES_LICENSE_LINE" || e2e_fail "the license box does not show the license's UTF-8 text"
  e2e_screenshot 86-pages-license-declined >/dev/null
  e2e_key Return
  sleep 1
  pages_license_up || e2e_fail "Enter left the license page while not accepted"
  e2e_key alt+a
  e2e_wait 10 pages_next_enabled || e2e_fail "choosing \"I accept\" did not enable Next"
  e2e_screenshot 86-pages-license-accepted >/dev/null
  e2e_key alt+d
  e2e_wait 10 pages_next_disabled || e2e_fail "choosing \"I do not accept\" again did not disable Next"
  e2e_key alt+a
  e2e_wait 10 pages_next_enabled || e2e_fail "Next stayed disabled"
  e2e_key alt+n
  e2e_wait 10 pages_box_shows Edit "close every window of an older Lumo." ||
    e2e_fail "no notes before the destination page: $(setup_texts "$SETUP_WIZARD")"
  ! setup_control_visible "$SETUP_WIZARD" "$PAGES_ACCEPT" || e2e_fail "the license's choice shows on the notes page"
  pages_next_enabled || e2e_fail "Next is disabled on the notes page"
  e2e_screenshot 86-pages-info-before >/dev/null
  e2e_key alt+n
  setup_wait_page 10 destination
  e2e_key alt+n
  inst_answer_first_install_questions "$DEFAULT_DESTINATION"
  # The notes after the installation, RTF in the rich edit box, then the finish page.
  e2e_wait 60 pages_box_shows RICHEDIT50W "Thank you for choosing Lumo." ||
    { setup_expect_no_error_box; e2e_fail "no notes after the installation: $(setup_texts "$SETUP_WIZARD")"; }
  pages_box_shows RICHEDIT50W '\rtf' && e2e_fail "the RTF shows as its source"
  setup_control_visible "$SETUP_WIZARD" "$NEXT_CAPTION" || e2e_fail "the notes page's button is not Next"
  e2e_screenshot 86-pages-info-after >/dev/null
  e2e_key alt+n
  e2e_wait 10 pages_finish_up || e2e_fail "no finish page after the notes: $(setup_texts "$SETUP_WIZARD")"
  ! pages_box_shows RICHEDIT50W "Thank you for choosing Lumo." || e2e_fail "the notes stay on the finish page"
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  pages_remove "$DEFAULT_DESTINATION"
  # Quietly the license is taken as accepted.
  e2e_start_app "$E2E_LOGS/pages-quiet.out" "$E2E_RUN/Lumo-Setup.exe" /S "/D=$PAGES_DEST"
  e2e_wait_app_exit 120 || e2e_fail "the quiet install did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the quiet install ended with $E2E_APP_STATUS: $(tail -3 "$E2E_LOGS/pages-quiet.out")"
  pages_remove "$PAGES_DEST"
}
E2E_TESTS+=(license_and_info_pages)
