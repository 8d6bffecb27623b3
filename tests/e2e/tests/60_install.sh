# The installation under Wine: what a real run writes (files, install log, registry values,
# shortcuts), the finish page's starts, reinstalls with and without backups, a destination
# that cannot be created, and Cancel confirmed during the copy. The tests build on each other
# in this order, in the one prefix of the run.

source "$E2E_SOURCES/install_app.sh"

# ---------------------------------------------------------------- tests

# A destination that cannot be created (a file stands in its place): the error box names the
# folder and says that nothing was changed; nothing is written; OK ends the setup.
test_install_destination_cannot_be_created() {
  local before after
  before=$(inst_reg_query "$INST_UNINSTALL_KEY" 2>/dev/null)
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/install-cannot-create.out"
  mkdir -p "$(dirname "$(inst_dest)")"
  echo "in the way" >"$(inst_dest)"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key alt+n
  setup_expect_confirm "$(creation_question "$DEFAULT_DESTINATION")"
  inst_answer alt+y
  setup_expect_confirm "$BACKUP_QUESTION"
  e2e_key alt+n

  local box=
  find_error_box() {
    setup_snapshot
    box=$(e2e_tops "$SETUP_TREE" "Setup" | awk -F'\t' '$5 == "class=#32770"' | head -1)
    [ -n "$box" ]
  }
  e2e_wait 30 find_error_box || e2e_fail "no error box came"
  setup_window_says "$box" "Unable to create directory $DEFAULT_DESTINATION" ||
    e2e_fail "the error box does not name the folder: $(setup_texts "$box")"
  setup_window_says "$box" "Nothing was changed on this computer." ||
    e2e_fail "the error box does not say that nothing was changed: $(setup_texts "$box")"
  e2e_screenshot 60-cannot-create-error >/dev/null
  [ "$(setup_page)" = hidden ] || e2e_fail "the wizard came back after the error"

  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "the setup did not end after the error"

  [ -f "$(inst_dest)" ] || e2e_fail "the file in the destination's place is gone"
  after=$(inst_reg_query "$INST_UNINSTALL_KEY" 2>/dev/null)
  [ "$before" = "$after" ] || e2e_fail "the uninstall key changed"
  rm -f "$(inst_dest)"
}
E2E_TESTS+=(install_destination_cannot_be_created)

# A fresh installation, answered as most users would: everything lands where it belongs, the
# log reads line by line as specified, and Finish with both boxes starts the program and the
# README in Notepad.
test_install_full() {
  inst_install install-full alt+n alt+y
  local dest windows
  dest=$(inst_dest)
  windows=$(inst_windows)
  local name
  for name in "${INST_PRODUCT_FILES[@]}"; do
    [ -s "$dest/$name" ] || e2e_fail "$name is not in $DEFAULT_DESTINATION"
  done
  [ -s "$windows/unwend.exe" ] || e2e_fail "unwend.exe is not in the Windows directory"
  [ ! -e "$dest/unwend.exe" ] || e2e_fail "unwend.exe landed in the destination too"
  [ ! -e "$dest/Backup" ] || e2e_fail "No to the backup question made a Backup directory"

  local shortcuts expected
  shortcuts=$(inst_shortcut_paths) || e2e_fail "the shell folders are not in the registry"
  expected=$(inst_expected_log "$(sed 's/^/CreateFile: /' <<<"$shortcuts")")
  diff <(printf '%s\n' "$expected") <(inst_log_undated "$dest/install.log") >"$E2E_RUN/log.diff" ||
    e2e_fail "the install log differs from the expected one: $(head -c 600 "$E2E_RUN/log.diff")"
  inst_log_lines "$dest/install.log" | head -1 | grep -qE '^\*\*\* Install started: [0-9]+/[0-9]+/[0-9]+ [0-9]+:[0-9]+:[0-9]+' ||
    e2e_fail "the start line carries no date and time: $(head -1 "$dest/install.log")"

  local program="$DEFAULT_DESTINATION\\Wendrix.exe"
  inst_expect_value "$INST_UNINSTALL_KEY" DisplayName Wendrix
  inst_expect_value "$INST_UNINSTALL_KEY" UninstallString \
    "\"${INST_WINDOWS_DIR}unwend.exe\" \"$DEFAULT_DESTINATION\\install.log\""
  inst_expect_value "$INST_APP_PATHS_KEY" "(Default)" "$program"
  inst_expect_value "$INST_APP_PATHS_KEY" Path "$DEFAULT_DESTINATION"
  inst_expect_value "$INST_FTP_COMMAND_KEY" "(Default)" "\"$program\" \"%1\""
  local previous
  previous=$(inst_reg_value "$INST_UNINSTALL_KEY" PreviousFtpCommand) || e2e_fail "the former ftp command was not kept"
  [ -n "$previous" ] && [[ "$previous" != *Wendrix.exe* ]] || e2e_fail "PreviousFtpCommand is '$previous'"
  printf '%s\n' "$previous" >"$E2E_RUN/inst-previous-ftp"
  ! inst_reg_query "$INST_FTP_ICON_KEY" >/dev/null || e2e_fail "ftp\\DefaultIcon was created"

  # Each shortcut read back through the shell: target, arguments, working directory.
  local -a links
  mapfile -t links <<<"$shortcuts"
  local -a want=(
    "path=$program	args=	workdir=$DEFAULT_DESTINATION\\	desc=Wendrix"
    "path=$program	args=	workdir=$DEFAULT_DESTINATION\\	desc=Wendrix"
    "path=$program	args=	workdir=$DEFAULT_DESTINATION\\	desc=Wendrix"
    "path=$DEFAULT_DESTINATION\\whatsnew.txt	args=	workdir=$DEFAULT_DESTINATION\\	desc=whatsnew"
    "path=${INST_WINDOWS_DIR}unwend.exe	args=$DEFAULT_DESTINATION\\install.log	workdir=${INST_WINDOWS_DIR}	desc=Uninstall Wendrix"
  )
  local i got
  for i in "${!links[@]}"; do
    [ -f "$(unix_path "${links[$i]}")" ] || e2e_fail "no shortcut file ${links[$i]}"
    got=$(inst_read_link "${links[$i]}")
    [ "${got,,}" = "${want[$i],,}" ] || e2e_fail "${links[$i]} reads '$got', expected '${want[$i]}'"
  done

  # Keep what a whole installation wrote, for the later tests to compare with.
  rm -rf "$(inst_reference)" && mkdir -p "$(inst_reference)"
  cp "$dest"/* "$windows/unwend.exe" "$(inst_reference)/"

  e2e_screenshot 62-finish >/dev/null
  inst_click_control "$SETUP_WIZARD" "$RUN_CHECK"
  inst_click_control "$SETUP_WIZARD" "$README_CHECK"
  setup_snapshot
  local box
  for box in "$README_CHECK" "$RUN_CHECK"; do
    [ "$(e2e_field "$(setup_control "$SETUP_WIZARD" "$box")" check)" = 1 ] || e2e_fail "\"$box\" did not get checked"
  done
  e2e_screenshot 63-finish-checked >/dev/null
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  e2e_wait 30 e2e_has_top "$INST_PROGRAM_TITLE" || e2e_fail "no \"$INST_PROGRAM_TITLE\" window: the program did not start"
  e2e_wait 30 inst_top_containing "readme.txt" || e2e_fail "Notepad did not open readme.txt"
  e2e_screenshot 64-program-and-readme >/dev/null
  inst_kill_windows_program Wendrix.exe
  inst_kill_windows_program notepad.exe
  e2e_wait 15 e2e_no_top "$INST_PROGRAM_TITLE" || e2e_fail "the program's window stays"
}
E2E_TESTS+=(install_full)

inst_same_as_reference() {  # file in the destination
  cmp -s "$(inst_dest)/$1" "$(inst_reference)/$1"
}

# Over the first installation, with backups: the replaced files move to Backup, the user's
# site list stays as it is (neither backed up nor replaced, and not logged); shortcuts No, so
# the log names the shortcuts of the first installation last, as they stay for the uninstaller.
test_install_reinstall_with_backups() {
  [ -d "$(inst_reference)" ] || e2e_fail "needs the full installation first"
  local dest
  dest=$(inst_dest)
  local SETUP_SCRATCH_DIRS=()
  echo "the old readme" >"$dest/README.TXT"
  echo "the user's sites" >"$dest/SITES.INI"
  inst_install install-backup alt+y alt+n
  inst_finish_plain

  [ "$(cat "$dest/Backup/README.TXT" 2>/dev/null)" = "the old readme" ] || e2e_fail "the old README is not in Backup"
  local name
  for name in Wendrix.exe Wendrix.hlp whatsnew.txt README.TXT; do
    inst_same_as_reference "$name" || e2e_fail "$name was not replaced"
    [ -f "$dest/Backup/$name" ] || e2e_fail "$name was not backed up"
  done
  [ "$(cat "$dest/SITES.INI")" = "the user's sites" ] || e2e_fail "the user's site list was replaced"
  [ -z "$(find "$dest/Backup" -iname sites.ini)" ] || e2e_fail "the user's site list was backed up"
  local shortcuts
  shortcuts=$(inst_shortcut_paths)
  diff <(INST_SITES_KEPT=1 inst_expected_log "" | sed '$d'; sed 's/^/CreateFile: /' <<<"$shortcuts"
    echo "*** Install Completed: DATE") <(inst_log_undated "$dest/install.log") >"$E2E_RUN/log.diff" ||
    e2e_fail "the reinstall's log differs: $(head -c 600 "$E2E_RUN/log.diff")"
  inst_expect_value "$INST_UNINSTALL_KEY" PreviousFtpCommand "$(cat "$E2E_RUN/inst-previous-ftp")"
}
E2E_TESTS+=(install_reinstall_with_backups)

# Without backups the files are overwritten in place and Backup keeps what it had.
test_install_reinstall_without_backups() {
  [ -d "$(inst_dest)/Backup" ] || e2e_fail "needs the reinstall with backups first"
  local dest
  dest=$(inst_dest)
  local SETUP_SCRATCH_DIRS=()
  echo "the second old readme" >"$dest/README.TXT"
  inst_install install-no-backup alt+n alt+y
  inst_finish_plain
  inst_same_as_reference README.TXT || e2e_fail "README.TXT was not overwritten"
  [ "$(cat "$dest/Backup/README.TXT")" = "the old readme" ] || e2e_fail "Backup changed without backups"
  local shortcuts
  shortcuts=$(inst_shortcut_paths)
  diff <(INST_SITES_KEPT=1 inst_expected_log "$(sed 's/^/CreateFile: /' <<<"$shortcuts")") \
    <(inst_log_undated "$dest/install.log") >"$E2E_RUN/log.diff" ||
    e2e_fail "the log differs: $(head -c 600 "$E2E_RUN/log.diff")"
}
E2E_TESTS+=(install_reinstall_without_backups)

# Cancel confirmed while the files are being expanded: the program ends without the finish
# page, and what it had written is taken back: the destination it made is gone again, the
# registry and the shortcuts are untouched. (Cancel over an earlier installation: 65_all_or_nothing.sh.)
test_install_cancel_during_copy() {
  [ -d "$(inst_reference)" ] || e2e_fail "needs the full installation first"
  e2e_wine_env timeout 30 "$E2E_WINE" reg delete "$INST_UNINSTALL_KEY" /v DisplayName /f >/dev/null 2>&1
  local shortcuts link
  shortcuts=$(inst_shortcut_paths)
  while read -r link; do rm -f "$(unix_path "$link")"; done <<<"$shortcuts"

  inst_walk_to_backup_question install-cancel
  local dest uninstaller
  dest=$(inst_dest)
  # The uninstaller is the largest file: the Cancel lands inside it.
  uninstaller=$(inst_windows)/unwend.exe
  rm -f "$uninstaller"
  # Hold the program part-way through that file, press the copy dialog's Cancel (its default
  # button) and let it go on: the key is taken at its next progress report. The whole copy takes
  # milliseconds, so the watch is running before the backup question is answered and polls far
  # more often than a shell loop could.
  inst_hold_at_size "$uninstaller" 65536 30 "" "the copy did not reach the uninstaller" e2e_key alt+n
  e2e_screenshot 61-copy-dialog >/dev/null
  e2e_key Return
  kill -CONT "$E2E_APP_PID"
  setup_expect_confirm "$CANCEL_QUESTION"
  e2e_key alt+y
  e2e_wait_app_exit 20 || e2e_fail "the setup did not end after the confirmed Cancel"

  [ ! -e "$dest" ] || e2e_fail "the destination made by the cancelled installation is left: $(ls -A "$dest")"
  ! inst_reg_value "$INST_UNINSTALL_KEY" DisplayName >/dev/null || e2e_fail "the uninstall entry was written"
  while read -r link; do [ ! -e "$(unix_path "$link")" ] || e2e_fail "the shortcut $link was made"; done <<<"$shortcuts"
  [ ! -e "$uninstaller" ] || e2e_fail "the uninstaller, absent before, is left"
}
E2E_TESTS+=(install_cancel_during_copy)
