# A setup for a product of our own that is not Wendrix (resources/sample-product), made by
# "wpak setup" on the Windows build's stub: installed quietly ("/S /D=...") and through the
# wizard, each checked against the product's folder and configuration (files, install log,
# registry, shortcuts, and the wizard's texts), then removed by its uninstaller's quiet mode,
# which leaves the prefix as it was. Also the builder's own checks on both real stubs (no Wine).
source "$E2E_SOURCES/unwend/uninstall_lib.sh"
source "$E2E_SOURCES/install_app.sh"
source "$E2E_SOURCES/builder_app.sh"
E2E_WPAK=${E2E_WPAK:-$E2E_REPO/build/bin/wpak}
readonly ACME_QUIET_DEST='C:\Apps\Acme Viewer'
readonly ACME_PRODUCT=$E2E_RUN/acme
readonly ACME_SETUP=$E2E_RUN/Acme-Setup.exe
ACME_NAME=$(builder_config_value ProgramName)
ACME_EXE=$(builder_config_value ExeName)
ACME_UNINSTALLER=$(builder_config_value Uninstaller)
ACME_UNINSTALL_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(builder_product_id)"
ACME_APP_PATHS_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\$ACME_EXE"

# Runs the builder's script on a stub; fails the test with its last lines.
builder_script() {  # case stub
  local out=$E2E_RUN/builder-$1-$(basename "$2").log
  bash "$E2E_REPO/tests/wpak/wpak_setup_test.sh" "$E2E_WPAK" "$E2E_RUN/builder" "$1" "$2" >"$out" 2>&1 ||
    e2e_fail "wpak setup $1 on $(basename "$2"): $(grep FAIL "$out" | head -3 | tr '\n' ' ')"
}

test_builder_on_both_stubs() {
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  local stub
  for stub in "$E2E_SETUP_EXE" "$(dirname "$E2E_SETUP_EXE")/setup-x86.exe"; do
    [ -f "$stub" ] || e2e_fail "no stub $stub"
    builder_script build "$stub"
    builder_script refused "$stub"
  done
}
E2E_TESTS+=(builder_on_both_stubs)

# The product: the sample's files and programs, and 300 more data files in nested folders,
# so that the setup carries a few hundred files; then its setup, built on the stub.
acme_build() {
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  builder_stage_product "$E2E_SETUP_EXE" "$E2E_WPAK" "$ACME_PRODUCT" || e2e_fail "cannot lay out the product"
  mkdir -p "$ACME_PRODUCT/data/maps/world" "$ACME_PRODUCT/data/styles"
  local i
  for i in $(seq 1 200); do printf 'tile %d\n%s\n' "$i" "$(seq "$i" $((i + 40)))" >"$ACME_PRODUCT/data/maps/world/tile$i.dat"; done
  for i in $(seq 1 100); do printf 'style %d\n' "$i" >"$ACME_PRODUCT/data/styles/style $i.css"; done
  [ "$(find "$ACME_PRODUCT" -type f | wc -l)" -ge 300 ] || e2e_fail "the product has fewer than 300 files"
  "$E2E_WPAK" setup -c "$BUILDER_CONFIG" -o "$ACME_SETUP" --stub "$E2E_SETUP_EXE" "$ACME_PRODUCT" >&2 ||
    e2e_fail "wpak setup failed"
}

# The prefix's files (without Wine's caches and the uninstallers left for the next restart)
# and the registry keys the setup touches.
acme_snapshot() {  # name
  unw_listing | grep -vx "./windows/$ACME_UNINSTALLER" >"$E2E_RUN/$1.files"
  local key
  for key in "$ACME_UNINSTALL_KEY" "$ACME_APP_PATHS_KEY" 'HKCR\ftp'; do
    echo "[$key]"
    unw_wine reg query "$key" /s 2>/dev/null | tr -d '\r' | grep -v '^$'
  done >"$E2E_RUN/$1.reg"
}

# The configuration's Programs-menu folder as a Windows path ("...\Programs\Acme Viewer").
acme_programs_folder() {
  local folder
  folder=$(builder_config_value ProgramsFolder)
  echo "$(unw_shell_folder "${folder%%\\*}")\\${folder#*\\}"
}

# The shortcuts the configuration asks for (SendTo and the Programs-menu folder, no Desktop) in
# the order the installation makes them, one a line: the file, a TAB, what lnkread reads back.
acme_expected_links() {  # destination
  local d=$1 programs sendto whatsnew uninstall w=$INST_WINDOWS_DIR
  programs=$(acme_programs_folder)
  sendto=$(unw_shell_folder SendTo)
  whatsnew=$(builder_config_value WhatsNewLinkName)
  uninstall=$(builder_config_value UninstallLinkName)
  local program="path=$d\\$ACME_EXE|args=|workdir=$d\\|desc=$ACME_NAME"
  printf '%s|%s\n' \
    "$sendto\\$ACME_NAME.lnk" "$program" \
    "$programs\\$ACME_NAME.lnk" "$program" \
    "$programs\\$whatsnew.lnk" "path=$d\\$(builder_config_value WhatsNewFile)|args=|workdir=$d\\|desc=$whatsnew" \
    "$programs\\$uninstall.lnk" "path=$w$ACME_UNINSTALLER|args=$d\\install.log|workdir=$w|desc=$uninstall" |
    tr '|' '\t'
}

# The install log as the configuration and the setup's archive order make it, dates as DATE.
acme_expected_log() {  # destination
  local d=$1 name
  echo "*** Install started: DATE"
  echo "AppName: $ACME_NAME"
  [ "$(builder_product_id)" = "$ACME_NAME" ] || echo "AppId: $(builder_product_id)"
  builder_archive_names "$ACME_SETUP" "$E2E_WPAK" | while IFS= read -r name; do
    [ "${name^^}" = "${ACME_UNINSTALLER^^}" ] || echo "Copy: $d\\$name"
  done
  echo "RegKey: Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\$ACME_EXE"
  acme_expected_links "$d" | cut -f1 | sed 's/^/CreateFile: /'
  builder_config_value DataFiles | tr ',' '\n' | sed 's/^ *//; s/ *$//' | while IFS= read -r name; do
    echo "CreateFile: $d\\$name"
  done
  echo "*** Install Completed: DATE"
}

# Everything an installation into the destination wrote, against the product's folder and
# configuration; the snapshot "before" is the prefix before the installation.
acme_check_installation() {  # destination
  local d=$1 dest windows
  dest=$(unix_of "$d")
  windows=$(unix_of "$INST_WINDOWS_DIR")
  # Files: the product's, but the uninstaller, which went to the Windows directory.
  cmp -s "$ACME_PRODUCT/$ACME_UNINSTALLER" "$windows/$ACME_UNINSTALLER" ||
    e2e_fail "$ACME_UNINSTALLER in the Windows directory is not the product's"
  diff -r -x "$ACME_UNINSTALLER" -x install.log "$ACME_PRODUCT" "$dest" >&2 ||
    e2e_fail "the installed files differ from the product's"
  # The log, line by line; nothing of Wendrix in it.
  local log=$E2E_RUN/acme-log.txt
  acme_expected_log "$d" >"$E2E_RUN/acme-log.expected"
  [ "$(grep -c '^Copy: ' "$E2E_RUN/acme-log.expected")" -ge 300 ] || e2e_fail "the setup's archive lists fewer than 300 files"
  inst_log_undated "$dest/install.log" >"$log"
  diff "$E2E_RUN/acme-log.expected" "$log" >"$E2E_RUN/acme-log.diff" ||
    e2e_fail "the install log differs from the expected one: $(head -c 600 "$E2E_RUN/acme-log.diff")"
  ! grep -qi wendrix "$log" || e2e_fail "the log names Wendrix: $(grep -i wendrix "$log" | head -2)"
  # Registry: the uninstall entry and App Paths of the product; the ftp keys untouched.
  inst_expect_value "$ACME_UNINSTALL_KEY" DisplayName "$ACME_NAME"
  inst_expect_value "$ACME_UNINSTALL_KEY" UninstallString "\"$INST_WINDOWS_DIR$ACME_UNINSTALLER\" \"$d\\install.log\""
  inst_expect_value "$ACME_APP_PATHS_KEY" "(Default)" "$d\\$ACME_EXE"
  inst_expect_value "$ACME_APP_PATHS_KEY" Path "$d"
  acme_snapshot installed
  diff <(sed -n '/^\[HKCR\\ftp\]/,$p' "$E2E_RUN/before.reg") <(sed -n '/^\[HKCR\\ftp\]/,$p' "$E2E_RUN/installed.reg") >&2 ||
    e2e_fail "the ftp keys changed with RegisterExt off"
  # Shortcuts, each read back through the shell; none on the Desktop.
  local link want got
  while IFS=$'\t' read -r link want; do
    [ -f "$(unix_of "$link")" ] || e2e_fail "no shortcut file $link"
    got=$(inst_read_link "$link")
    [ "${got,,}" = "${want,,}" ] || e2e_fail "$link reads '$got', expected '$want'"
  done < <(acme_expected_links "$d")
  [ ! -e "$(unix_of "$(unw_shell_folder Desktop)\\$ACME_NAME.lnk")" ] ||
    e2e_fail "a Desktop shortcut although ShortcutDesktop is off"
}

# The uninstaller's quiet mode leaves the prefix as it was before the installation.
acme_remove_quietly() {  # destination
  e2e_start_app "$E2E_RUN/acme-remove.out" "$(unix_of "$INST_WINDOWS_DIR")/$ACME_UNINSTALLER" /S "$1\\install.log"
  e2e_wait_app_exit 120 || e2e_fail "$ACME_UNINSTALLER /S did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] ||
    e2e_fail "$ACME_UNINSTALLER /S ended with $E2E_APP_STATUS: $(tr -d '\r' <"$E2E_RUN/acme-remove.out" | tail -3)"
  acme_snapshot after
  diff "$E2E_RUN/before.files" "$E2E_RUN/after.files" >&2 || e2e_fail "files differ after the removal"
  diff "$E2E_RUN/before.reg" "$E2E_RUN/after.reg" >&2 || e2e_fail "registry differs after the removal"
}

test_builder_product_quiet_install_and_removal() {
  acme_build
  local dest
  dest=$(unix_of "$ACME_QUIET_DEST")
  # The folder above the destination is the user's; the destination itself is created.
  rm -rf "$dest"
  mkdir -p "$(dirname "$dest")"
  acme_snapshot before

  # A bad command line installs nothing.
  e2e_start_app "$E2E_RUN/acme-bad.out" "$ACME_SETUP" /S /X
  e2e_wait_app_exit 60 || e2e_fail "Setup /S /X did not end"
  [ "$E2E_APP_STATUS" -eq 2 ] || e2e_fail "Setup /S /X ended with $E2E_APP_STATUS, expected 2"
  [ ! -e "$dest" ] || e2e_fail "a bad command line created the destination"

  # A damaged configuration (a key misspelt in place) installs nothing either.
  python3 - "$ACME_SETUP" "$E2E_RUN/Acme-Damaged.exe" "ProgramName=$ACME_NAME" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
good = sys.argv[3].encode()
assert data.count(good) == 1
open(sys.argv[2], "wb").write(data.replace(good, good.replace(b"ProgramName", b"ProgramNamx")))
PY
  e2e_start_app "$E2E_RUN/acme-damaged.out" "$E2E_RUN/Acme-Damaged.exe" /S "/D=$ACME_QUIET_DEST"
  e2e_wait_app_exit 60 || e2e_fail "Setup /S with a damaged configuration did not end"
  [ "$E2E_APP_STATUS" -eq 1 ] || e2e_fail "a damaged configuration ended with $E2E_APP_STATUS, expected 1"
  [ ! -e "$dest" ] || e2e_fail "a damaged configuration created the destination"

  e2e_start_app "$E2E_RUN/acme-quiet.out" "$ACME_SETUP" /S "/D=$ACME_QUIET_DEST"
  e2e_wait_app_exit 180 || e2e_fail "the quiet install did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the quiet install ended with $E2E_APP_STATUS"
  acme_check_installation "$ACME_QUIET_DEST"
  acme_remove_quietly "$ACME_QUIET_DEST"
}
E2E_TESTS+=(builder_product_quiet_install_and_removal)

# The page speaks of the product: no control text of the setup's windows names Wendrix, the
# page paints no "Wendrix", and each text given shows in its region of the page (as stored).
acme_expect_page() {  # screenshot-name [region text]...
  local wendrix shot cl ct cr cb
  # Texts only: the window classes are the program's own and never shown.
  wendrix=$(awk -F'\t' 'tolower($NF) ~ /wendrix/ { print $NF }' <<<"$SETUP_TREE" | head -3)
  [ -z "$wendrix" ] || e2e_fail "the $(setup_page) page names Wendrix: $wendrix"
  shot=$(e2e_screenshot "$1")
  shift
  read -r cl ct cr cb <<<"$(e2e_rect "$SETUP_WIZARD" client)"
  ! e2e_find_text "$shot" "$cl $ct $((cr - cl)) $((cb - ct))" Wendrix >/dev/null ||
    e2e_fail "the $(setup_page) page shows Wendrix (screen: ${shot#"$E2E_REPO"/})"
  while [ $# -ge 2 ]; do
    setup_page_shows "$shot" "$1" "$2" ||
      e2e_fail "the $(setup_page) page does not show '$2' (screen: ${shot#"$E2E_REPO"/})"
    shift 2
  done
}

# Through the wizard into the default destination, answered as most users would: the creation
# question Yes, backups No, shortcuts Yes, Finish with nothing to start.
test_builder_product_wizard_install_and_removal() {
  acme_build
  local target
  target=$(builder_config_value TargetPath)
  local SETUP_CAPTION RUN_CHECK DEFAULT_DESTINATION="C:\\Program Files${target#?}"
  SETUP_CAPTION="$(builder_config_value CaptionName) Setup"
  RUN_CHECK=$(builder_config_value RunProgramCaption)
  local SETUP_SCRATCH_DIRS=("$DEFAULT_DESTINATION")
  rm -rf "$(unix_of "$DEFAULT_DESTINATION")"
  acme_snapshot before

  # Both windows carry the configuration's caption: setup_start waits for them by it.
  setup_start "$ACME_SETUP" "$E2E_LOGS/acme-wizard.out"
  setup_wait_page 10 welcome
  # The welcome text wraps onto a second line within its label.
  acme_expect_page 85-acme-welcome "16 16 281 33" "Welcome to the $ACME_NAME Setup program." \
    "16 16 281 33" "install $ACME_NAME on your computer."
  e2e_key Return
  setup_wait_page 10 destination
  acme_expect_page 85-acme-destination "$DESTINATION_GROUP" "$DEFAULT_DESTINATION"
  e2e_key alt+n
  inst_answer_first_install_questions "$DEFAULT_DESTINATION"
  setup_wait_page 60 finish
  acme_expect_page 85-acme-finish "16 16 305 33" "$ACME_NAME has been successfully installed"
  setup_control_visible "$SETUP_WIZARD" "$RUN_CHECK" || e2e_fail "no \"$RUN_CHECK\" box: $(setup_texts "$SETUP_WIZARD")"
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the setup ended with $E2E_APP_STATUS"

  acme_check_installation "$DEFAULT_DESTINATION"
  acme_remove_quietly "$DEFAULT_DESTINATION"
}
E2E_TESTS+=(builder_product_wizard_install_and_removal)
