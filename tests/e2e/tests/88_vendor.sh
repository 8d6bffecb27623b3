# A vendor's product ("Zorbit") built by "wpak setup" from a configuration that names only the
# product, its version and publisher and its program: the setup brings its own uninstaller
# into the destination, names nothing of Wendrix, fills the uninstall entry's details, upgrades
# 1.0 to 1.1 in place (one file dropped, one added, and the what's-new shortcut that only 1.0
# makes) with and without /D=, and its uninstaller, run from the entry's QuietUninstallString,
# leaves the prefix as it was. Through the wizard: no text of the setup's windows names Wendrix
# (the screenshots are kept for a person), and the uninstaller started as its Programs-menu
# shortcut starts it removes everything.
readonly VEND_NAME=Zorbit
readonly VEND_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zorbit Works/$VEND_NAME"  # the derived id
readonly VEND_DEST='C:\Apps\Zorbit'
readonly VEND_UNINSTALLER="Uninstall $VEND_NAME.exe"

# vend_build VERSION FILE...: Zorbit-VERSION.exe with the program and the named text files;
# VEND_MORE_KEYS, when set, adds its lines (CR LF ended) to the configuration.
vend_build() {
  local version=$1 dir=$E2E_RUN/zorbit-$1 name
  shift
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  rm -rf "$dir" && mkdir -p "$dir/product" || e2e_fail "cannot make $dir"
  builder_unpack_setup "$E2E_SETUP_EXE" "$E2E_WPAK" "$dir/stub" || e2e_fail "cannot unpack the stub's archive"
  cp "$dir/stub/files/Wendrix.exe" "$dir/product/zorbit.exe"
  for name in "$@"; do echo "$name of Zorbit $version" >"$dir/product/$name"; done
  printf '[Setup]\r\nProgramName=%s\r\nProgramVersion=%s\r\nPublisher=Zorbit Works\r\nPublisherURL=https://zorbit.example/\r\nExeName=zorbit.exe\r\n%s' \
    "$VEND_NAME" "$version" "${VEND_MORE_KEYS:-}" >"$dir/zorbit.ini"
  "$E2E_WPAK" setup -c "$dir/zorbit.ini" -o "$E2E_RUN/Zorbit-$version.exe" --stub "$E2E_SETUP_EXE" "$dir/product" >&2 ||
    e2e_fail "wpak setup of Zorbit $version failed"
  # Its uninstaller as the archive holds it: ours with the product's version information.
  builder_unpack_setup "$E2E_RUN/Zorbit-$version.exe" "$E2E_WPAK" "$dir/built" || e2e_fail "cannot unpack Zorbit $version"
}

# Every value of the key itself as "name<TAB>value", DWORDs as dword:XXXXXXXX (reg export).
vend_reg_values() {
  local file=$E2E_RUN/vend-export.reg
  rm -f "$file"
  e2e_wine_env timeout 30 "$E2E_WINE" reg export "$1" "Z:${file//\//\\}" /y >/dev/null 2>&1 || return 1
  python3 - "$file" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-16").read().replace("\r", "")
sections = re.split(r"^\[.*\]$", text, flags=re.M)
for line in (sections[1] if len(sections) > 1 else "").split("\n"):
    m = re.match(r'^"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|(dword:[0-9a-f]{8}))$', line)
    if m:
        unescape = lambda s: re.sub(r"\\(.)", r"\1", s)
        print(unescape(m.group(1)) + "\t" + (unescape(m.group(2)) if m.group(2) is not None else m.group(3)))
PY
}

# What an earlier test left of the product goes first, through its own uninstaller.
vend_clean_slate() {
  local command
  command=$(vend_reg_values "$VEND_KEY" 2>/dev/null | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
  [ -n "$command" ] || return 0
  e2e_start_app "$E2E_RUN/vend-clean.out" "$(unix_of "$(sed -E 's/^"([^"]+)".*$/\1/' <<<"$command")")" /S \
    "$(sed -E 's/^.* "([^"]+)"$/\1/' <<<"$command")"
  e2e_wait_app_exit 120
  unw_wine reg delete "$VEND_KEY" /f >/dev/null 2>&1
  rm -rf "$(unix_of "$VEND_DEST")" "$(unix_of 'C:\Program Files\Zorbit')"
}

# The prefix's files but the uninstallers that moved out of their destinations into the user's
# temporary folder, where they go at the next restart (vend_expect_same checks that).
vend_snapshot() {  # name
  unw_listing | grep -Ev '^\./users/[^/]+/Temp/unw[0-9a-fA-F]+\.tmp$' >"$E2E_RUN/vend-$1.files"
  (cd "$E2E_PREFIX/drive_c" && find ./users/*/Temp -maxdepth 1 -name 'unw*.tmp' 2>/dev/null | LC_ALL=C sort) \
    >"$E2E_RUN/vend-$1.moved"
  { echo "[$VEND_KEY]"; unw_wine reg query "$VEND_KEY" /s 2>/dev/null | tr -d '\r' | grep -v '^$'
    echo "[App Paths]"; unw_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\zorbit.exe' /s 2>/dev/null |
      tr -d '\r' | grep -v '^$'; } >"$E2E_RUN/vend-$1.reg"
}

vend_install() {  # version [/D=...]
  e2e_start_app "$E2E_RUN/vend-install-$1.out" "$E2E_RUN/Zorbit-$1.exe" /S "${@:2}"
  e2e_wait_app_exit 180 || e2e_fail "the quiet install of Zorbit $1 did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the quiet install of Zorbit $1 ended with $E2E_APP_STATUS: $(tail -3 "$E2E_RUN/vend-install-$1.out")"
}

# The entry, the files, the log and the shortcuts of version VERSION installed in DEST; the
# Programs-menu folder also holds the named shortcuts of an older version.
vend_check() {  # version dest [older-shortcut-name...]
  local version=$1 d=$2 dest values want
  local older=("${@:3}")
  dest=$(unix_of "$d")
  values=$(vend_reg_values "$VEND_KEY") || e2e_fail "no uninstall entry $VEND_KEY"
  printf '%s\n' "$values" >"$E2E_RUN/vend-entry-$version.txt"
  local size
  size=$(( ($(find "$E2E_RUN/zorbit-$version/product" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }') +
            $(stat -c %s "$E2E_RUN/zorbit-$version/built/files/$VEND_UNINSTALLER") + 1023) / 1024 ))
  want=$(printf '%s\n' \
    "DisplayName	$VEND_NAME" \
    "UninstallString	\"$d\\$VEND_UNINSTALLER\" \"$d\\install.log\"" \
    "QuietUninstallString	\"$d\\$VEND_UNINSTALLER\" /S \"$d\\install.log\"" \
    "DisplayVersion	$version" \
    "Publisher	Zorbit Works" \
    "URLInfoAbout	https://zorbit.example/" \
    "InstallLocation	$d" \
    "DisplayIcon	$d\\zorbit.exe" \
    "InstallDate	$(date +%Y%m%d)" \
    "EstimatedSize	dword:$(printf '%08x' "$size")" \
    "NoModify	dword:00000001" \
    "NoRepair	dword:00000001" | LC_ALL=C sort)
  [ "$(LC_ALL=C sort <<<"$values")" = "$want" ] ||
    e2e_fail "the entry of $version differs: $(diff <(echo "$want") <(LC_ALL=C sort <<<"$values") | tr '\n' ' ')"
  local entries
  entries=$(unw_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | tr -d '\r' | grep -ci 'zorbit')
  [ "$entries" -eq 1 ] || e2e_fail "$entries uninstall entries of Zorbit"
  cmp -s "$E2E_RUN/zorbit-$version/built/files/$VEND_UNINSTALLER" "$dest/$VEND_UNINSTALLER" ||
    e2e_fail "no uninstaller of ours at $d\\$VEND_UNINSTALLER"
  [ ! -e "$(unix_of "$INST_WINDOWS_DIR")/$VEND_UNINSTALLER" ] || e2e_fail "an uninstaller in the Windows directory"
  # Nothing of Wendrix anywhere: log, entry, shortcuts' names and targets.
  local programs desktop links link
  programs=$(unw_shell_folder Programs)
  desktop=$(unw_shell_folder Desktop)
  links=$(printf '%s\n' "$desktop\\$VEND_NAME.lnk" "$programs\\$VEND_NAME\\$VEND_NAME.lnk" \
    "$programs\\$VEND_NAME\\Uninstall $VEND_NAME.lnk"
    for link in "${older[@]}"; do echo "$programs\\$VEND_NAME\\$link.lnk"; done)
  [ "$(ls "$(unix_of "$programs")/$VEND_NAME" | LC_ALL=C sort)" = \
    "$(printf '%s\n' "Uninstall $VEND_NAME.lnk" "$VEND_NAME.lnk" "${older[@]/%/.lnk}" | grep -v '^$' | LC_ALL=C sort)" ] ||
    e2e_fail "the Programs folder holds: $(ls "$(unix_of "$programs")/$VEND_NAME" | tr '\n' ' ')"
  # Every shortcut is in the log, the older version's too, so that the uninstaller removes it.
  for link in "${older[@]}"; do
    grep -qxF "CreateFile: $programs\\$VEND_NAME\\$link.lnk"$'\r' "$dest/install.log" ||
      e2e_fail "the log of $version does not name the shortcut $link"
  done
  local read all=
  while IFS= read -r link; do
    [ -f "$(unix_of "$link")" ] || e2e_fail "no shortcut $link"
    read=$(inst_read_link "$link")
    all+="$link $read"$'\n'
  done <<<"$links"
  grep -qF "path=$d\\$VEND_UNINSTALLER"$'\t'"args=$d\\install.log" <<<"$all" ||
    e2e_fail "the uninstall shortcut does not run our uninstaller: $all"
  ! grep -qi wendrix <<<"$all$values$(cat "$dest/install.log")" ||
    e2e_fail "Wendrix named: $(grep -i wendrix <<<"$all$values$(cat "$dest/install.log")" | head -2)"
  # Nor in any path the installation added to the prefix (what earlier tests left does not count).
  local added
  added=$(unw_listing | LC_ALL=C comm -13 "$E2E_RUN/vend-before.files" - | grep -i wendrix | head -3)
  [ -z "$added" ] || e2e_fail "the installation added paths that name Wendrix: $added"
}

# The prefix as before the installation; the uninstaller, moved out of the destination, is
# marked for deletion at the next restart.
vend_expect_same() {
  vend_snapshot after
  diff "$E2E_RUN/vend-before.files" "$E2E_RUN/vend-after.files" >&2 || e2e_fail "files differ after the removal"
  diff "$E2E_RUN/vend-before.reg" "$E2E_RUN/vend-after.reg" >&2 || e2e_fail "registry differs after the removal"
  local moved
  moved=$(comm -13 "$E2E_RUN/vend-before.moved" "$E2E_RUN/vend-after.moved" | head -1)
  [ -n "$moved" ] || e2e_fail "the uninstaller did not move to the temporary folder"
  unw_wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations |
    tr -d '\r' | grep -qiF "$(basename "$moved")" || e2e_fail "$moved is not marked for deletion at restart"
}

# The uninstaller as the entry's QuietUninstallString runs it; the prefix as before.
vend_remove_quietly() {
  local command exe log
  command=$(vend_reg_values "$VEND_KEY" | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
  exe=$(sed -E 's/^"([^"]+)" \/S "([^"]+)"$/\1/' <<<"$command")
  log=$(sed -E 's/^"([^"]+)" \/S "([^"]+)"$/\2/' <<<"$command")
  [ "$exe" != "$command" ] || e2e_fail "QuietUninstallString reads '$command'"
  e2e_start_app "$E2E_RUN/vend-remove.out" "$(unix_of "$exe")" /S "$log"
  e2e_wait_app_exit 120 || e2e_fail "the quiet uninstaller did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] ||
    e2e_fail "the quiet uninstaller ended with $E2E_APP_STATUS: $(tr -d '\r' <"$E2E_RUN/vend-remove.out" | tail -3)"
  vend_expect_same
}

vend_upgrade_and_remove() {  # first-install-arguments...
  # Only 1.0 has a what's-new text, and with it a shortcut that 1.1 does not make.
  VEND_MORE_KEYS=$'WhatsNewFile=old.txt\r\n' vend_build 1.0 common.txt old.txt
  vend_build 1.1 common.txt new.txt
  vend_clean_slate
  mkdir -p "$(unix_of 'C:\Apps')"
  vend_snapshot before
  local d=${1:+$VEND_DEST}
  d=${d:-C:\\Program Files\\Zorbit}
  vend_install 1.0 "$@"
  vend_check 1.0 "$d" "What's New"
  # The upgrade goes where 1.0 is, without /D=, and keeps its entry.
  vend_install 1.1
  vend_check 1.1 "$d" "What's New"
  local dest
  dest=$(unix_of "$d")
  grep -q "of Zorbit 1.1" "$dest/common.txt" && [ -f "$dest/new.txt" ] || e2e_fail "1.1's files are not installed"
  grep -qxF "Copy: $d\\old.txt"$'\r' "$dest/install.log" || e2e_fail "the upgrade's log lost the file of 1.0"
  vend_remove_quietly
}

test_vendor_product_upgrade_and_removal() {
  vend_upgrade_and_remove "/D=$VEND_DEST"
}
E2E_TESTS+=(vendor_product_upgrade_and_removal)

test_vendor_product_default_destination() {
  vend_upgrade_and_remove
}
E2E_TESTS+=(vendor_product_default_destination)


# Every text the process of the window TOPLINE holds, one a line as "vis=0|1<TAB>text" (escaped
# as the probe escapes): the captions and control texts of all its windows (other programs'
# windows, such as one an earlier test left, do not count), and, for a form of ours, the texts
# it paints itself (labels), as the form describes them; hidden pages' texts included.
vend_process_texts() {  # tree topline
  local pid
  pid=$(e2e_field "$2" pid)
  [ -n "$pid" ] || e2e_fail "no window to read the texts of"
  { awk -F'\t' -v pid="pid=$pid" '$4 == pid' <<<"$1"
    e2e_wine_env timeout 30 "$E2E_WINE" "$E2E_TOOLS/probe.exe" fit 2>/dev/null | tr -d '\r' |
      awk -F'\t' -v top="top=$(e2e_field "$2" hwnd)" '$1 == top'; } |
    awk -F'\t' '{ vis = ""; for (i = 1; i < NF; i++) if ($i ~ /^vis=/) vis = $i; print vis "\t" substr($NF, 6) }'
}

# vend_expect_no_wendrix NAME TREE TOPLINE: no text of the window's process names Wendrix, and
# none is painted in the window in the dialog font; the texts and a screenshot are kept under
# NAME for a person to look at.
vend_expect_no_wendrix() {
  local texts=$E2E_SHOTS/$1.txt shot cl ct cr cb
  vend_process_texts "$2" "$3" >"$texts"
  [ -s "$texts" ] || e2e_fail "$1: no texts read"
  ! grep -qi wendrix "$texts" || e2e_fail "$1 names Wendrix: $(grep -i wendrix "$texts" | head -2 | tr '\n' '|')"
  shot=$(e2e_screenshot "$1")
  read -r cl ct cr cb <<<"$(e2e_rect "$3" client)"
  ! e2e_find_text "$shot" "$cl $ct $((cr - cl)) $((cb - ct))" Wendrix >/dev/null ||
    e2e_fail "$1 shows Wendrix (screen: ${shot#"$E2E_REPO"/})"
}

vend_wizard_shows() {  # text: one of the wizard's shown texts, labels included
  vend_process_texts "$SETUP_TREE" "$SETUP_WIZARD" | grep '^vis=1'$'\t' | cut -f2- | grep -qF -- "$(e2e_escape "$1")"
}

# The finish page, known by what every product's finish page has whatever it configures (no
# README box needed): the Next button now reads Finish, and the page's text says the product
# was installed.
vend_finish_up() {
  setup_snapshot
  [ -n "$SETUP_WIZARD" ] && setup_control_visible "$SETUP_WIZARD" "$FINISH_CAPTION" &&
    vend_wizard_shows "$VEND_NAME has been successfully installed"
}

# Through the wizard into the default destination, answered as most users would; then the
# uninstaller as its Programs-menu shortcut starts it, with its window. Independent of the tests
# before: what they left of Zorbit goes first, and only the setup's own windows are read.
test_vendor_product_wizard_and_shortcut_removal() {
  vend_build 1.0 common.txt
  local DEFAULT_DESTINATION='C:\Program Files\Zorbit' SETUP_CAPTION="$VEND_NAME 1.0 Setup"
  local SETUP_SCRATCH_DIRS=("$DEFAULT_DESTINATION")
  vend_clean_slate
  vend_snapshot before
  setup_start "$E2E_RUN/Zorbit-1.0.exe" "$E2E_LOGS/vend-wizard.out"
  setup_wait_page 10 welcome
  vend_expect_no_wendrix 88-vendor-welcome "$SETUP_TREE" "$SETUP_WIZARD"
  vend_wizard_shows "Welcome to the $VEND_NAME Setup program." || e2e_fail "no welcome to $VEND_NAME"
  e2e_key Return
  setup_wait_page 10 destination
  vend_expect_no_wendrix 88-vendor-destination "$SETUP_TREE" "$SETUP_WIZARD"
  vend_wizard_shows "$DEFAULT_DESTINATION" || e2e_fail "the destination page does not offer $DEFAULT_DESTINATION"
  # The browser appends the product's folder to the folder chosen, not another product's.
  e2e_key alt+b
  e2e_wait 10 setup_browse_up || e2e_fail "Browse opened nothing"
  vend_expect_no_wendrix 88-vendor-browse "$SETUP_TREE" "$SETUP_BROWSE"
  e2e_wait 10 browse_path_reads "$DEFAULT_DESTINATION" ||
    e2e_fail "the browser's path field reads '$(e2e_field "$(browse_path_field)" text)', not $DEFAULT_DESTINATION"
  e2e_key Escape
  e2e_wait 10 setup_browse_gone || e2e_fail "Escape did not close the browser"
  setup_wait_page 10 destination
  e2e_key alt+n
  setup_expect_confirm "$(creation_question "$DEFAULT_DESTINATION")"
  inst_answer alt+y
  setup_expect_confirm "$BACKUP_QUESTION"
  inst_answer alt+n
  setup_expect_confirm "$INST_SHORTCUT_QUESTION"
  vend_expect_no_wendrix 88-vendor-shortcut-question "$SETUP_TREE" "$SETUP_CONFIRM"
  inst_answer alt+y
  e2e_wait 60 vend_finish_up || { setup_expect_no_error_box; e2e_fail "no finish page: $(setup_texts "$SETUP_WIZARD")"; }
  vend_expect_no_wendrix 88-vendor-finish "$SETUP_TREE" "$SETUP_WIZARD"
  setup_control_visible "$SETUP_WIZARD" "Run $VEND_NAME now" || e2e_fail "no \"Run $VEND_NAME now\" box"
  ! setup_control_visible "$SETUP_WIZARD" "$README_CHECK" || e2e_fail "a README box without a README"
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the setup ended with $E2E_APP_STATUS"
  vend_check 1.0 "$DEFAULT_DESTINATION"

  local link read path args
  link="$(unw_shell_folder Programs)\\$VEND_NAME\\Uninstall $VEND_NAME.lnk"
  read=$(inst_read_link "$link")
  path=$(tr '\t' '\n' <<<"$read" | sed -n 's/^path=//p')
  args=$(tr '\t' '\n' <<<"$read" | sed -n 's/^args=//p')
  [ -n "$path" ] && [ -n "$args" ] || e2e_fail "the uninstall shortcut reads '$read'"
  local UNW_CAPTION="Uninstall $VEND_NAME"
  e2e_park_pointer
  e2e_start_app "$E2E_LOGS/vend-uninstall-window.out" "$(unix_of "$path")" "$args"
  e2e_wait "$E2E_WINDOW_TIMEOUT" unw_confirm_up || e2e_fail "the uninstaller asked nothing"
  vend_expect_no_wendrix 88-vendor-uninstall-question "$UNW_TREE" "$UNW_CONFIRM"
  grep -qF "$VEND_NAME will be removed from this computer." "$E2E_SHOTS/88-vendor-uninstall-question.txt" ||
    e2e_fail "the uninstaller's question does not name $VEND_NAME"
  e2e_key alt+y
  e2e_wait 60 unw_finished || e2e_fail "the uninstaller's window did not finish"
  vend_expect_no_wendrix 88-vendor-uninstalled "$UNW_TREE" "$UNW_WINDOW"
  [[ "$(unw_report)" == "$VEND_NAME was removed from this computer."* ]] || e2e_fail "the report says: $(unw_report)"
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Close did not end the uninstaller"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the uninstaller ended with status $E2E_APP_STATUS"
  vend_expect_same
}
E2E_TESTS+=(vendor_product_wizard_and_shortcut_removal)
