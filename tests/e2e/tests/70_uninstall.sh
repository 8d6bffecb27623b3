# The uninstaller "unwend.exe" on an installation laid out in the prefix as the setup lays it
# out: it removes exactly what the install log names and the folders and registry entries of
# the installation, asks first (No changes nothing), keeps what the user added, reports a file
# in use and goes on, refuses a missing or hostile log, and in quiet mode tells by its exit code.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"

# Installs by hand, then uninstalls with the window as the uninstall shortcut starts it (the
# log's path bare, blanks included): the prefix is as before the installation, but for the
# uninstaller itself, which goes at the next restart.
test_uninstall_window_yes_restores_prefix() {
  unw_clean_slate
  unw_snapshot before
  unw_install_by_hand
  unw_snapshot installed
  ! diff -q "$E2E_RUN/before.reg" "$E2E_RUN/installed.reg" >/dev/null || e2e_fail "the installation wrote no registry entry"

  # Unquoted, the path's words reach the program as the shortcut passes them: one blank apart.
  # shellcheck disable=SC2086
  unw_start_window $UNW_LOG
  e2e_screenshot 70-uninstall-question >/dev/null
  e2e_key alt+y
  e2e_wait 60 unw_finished || e2e_fail "the uninstaller's window did not finish"
  e2e_screenshot 71-uninstall-done >/dev/null
  local report
  report=$(unw_report)
  [[ "$report" == "$UNW_PRODUCT was removed from this computer."* ]] || e2e_fail "the report says: $report"
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Close did not end the uninstaller"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the uninstaller ended with status $E2E_APP_STATUS"

  unw_snapshot after
  unw_expect_same before after "after uninstalling"
  # The uninstaller stays until the next restart, which the system is told about.
  [ -f "$(unix_of "$UNW_EXE")" ] || e2e_fail "unwend.exe deleted itself while running"
  unw_wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations |
    tr -d '\r' | grep -qi 'windows\\unwend.exe' || e2e_fail "unwend.exe is not marked for deletion at restart"
}
E2E_TESTS+=(uninstall_window_yes_restores_prefix)

# No at the question (Escape) removes nothing; the uninstall entry's form of the command line
# (the log's path quoted) is read as well.
test_uninstall_window_no_changes_nothing() {
  unw_install_by_hand
  unw_snapshot installed
  # One argument with blanks: Wine quotes it, as the uninstall entry does.
  unw_start_window "$UNW_LOG"
  e2e_key Escape
  e2e_wait_app_exit 15 || e2e_fail "No did not end the uninstaller"
  unw_snapshot after
  unw_expect_same installed after "after No"
  # Clean up for the tests after this one.
  unw_run_quiet /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "the quiet removal after No ended with $UNW_STATUS"
}
E2E_TESTS+=(uninstall_window_no_changes_nothing)

# Quiet mode: a file the user added stays and keeps the destination; a file held open is
# named on the console, set to go at the next restart and the rest removed (exit code 3010); a
# second run removes the leftover once it is free, then exit code 0.
test_uninstall_quiet_leftovers_and_user_files() {
  unw_build_tools
  unw_install_by_hand
  local user_file="$UNW_DEST\\my sites.txt" held="$UNW_DEST\\Wendrix.hlp"
  echo "mine" >"$(unix_of "$user_file")"
  # Keep a copy of the log: the first run removes it.
  cp "$(unix_of "$UNW_LOG")" "$E2E_RUN/install.log.copy"
  e2e_start_app "$E2E_LOGS/hold.out" "$E2E_TOOLS/hold.exe" "$held"
  local holder=$E2E_APP_PID
  e2e_wait 20 grep -q held "$E2E_LOGS/hold.out" || e2e_fail "hold.exe could not open $held"

  unw_run_quiet /S "$UNW_LOG"
  # The file in use goes at the next restart (an administrator's request, which Wine's prefix
  # takes): 3010, of which Wine hands on the low byte.
  [ "$UNW_STATUS" -eq $((3010 % 256)) ] || e2e_fail "exit code $UNW_STATUS with a file in use, expected 3010"
  grep -qF "Removed: $held (at the next restart)" <<<"$UNW_OUTPUT" ||
    e2e_fail "the console does not name the file in use: $UNW_OUTPUT"
  grep -qF "Removed: $UNW_DEST\\Wendrix.exe" <<<"$UNW_OUTPUT" || e2e_fail "the console does not list what was removed"
  [ -f "$(unix_of "$held")" ] || e2e_fail "the file in use is gone"
  [ -f "$(unix_of "$user_file")" ] || e2e_fail "the user's file was deleted"
  local name
  for name in Wendrix.exe README.TXT SITES.INI whatsnew.txt wendrix.ini install.log; do
    [ ! -e "$(unix_of "$UNW_DEST\\$name")" ] || e2e_fail "$name was not removed"
  done
  [ ! -e "$(unix_of "$UNW_DEST\\Backup")" ] || e2e_fail "the empty Backup folder was not removed"
  for name in "${UNW_SHORTCUTS[@]}"; do [ ! -e "$(unix_of "$name")" ] || e2e_fail "$name was not removed"; done
  [ ! -e "$(unix_of "$(unw_programs_folder)\\Wendrix")" ] || e2e_fail "the Programs-menu folder was not removed"
  [ -d "$(unix_of "$(unw_programs_folder)")" ] || e2e_fail "the Programs folder itself was removed"
  ! unw_wine reg query "$UNW_UNINSTALL_KEY\\$UNW_PRODUCT" >/dev/null 2>&1 || e2e_fail "the uninstall entry is still there"

  e2e_kill_pid "$holder"
  cp "$E2E_RUN/install.log.copy" "$(unix_of "$UNW_LOG")"
  unw_run_quiet /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "exit code $UNW_STATUS once the file is free, expected 0"
  [ ! -e "$(unix_of "$held")" ] || e2e_fail "the freed file was not removed"
  [ -f "$(unix_of "$user_file")" ] || e2e_fail "the user's file was deleted on the second run"
  grep -qF "Kept: $UNW_DEST (" <<<"$UNW_OUTPUT" || e2e_fail "the console does not say why the destination stays"
  rm -rf "$(unix_of "$UNW_DEST")"
}
E2E_TESTS+=(uninstall_quiet_leftovers_and_user_files)

# A bad command line, a missing log and a log with a hostile line: exit code 2 and a message,
# and nothing changes, neither the files the log names nor anything else.
test_uninstall_refuses_bad_logs() {
  unw_install_by_hand
  cp "$(unix_of "$UNW_LOG")" "$E2E_RUN/install.log.good"
  echo "keep" >"$(unix_of "$UNW_WINDOWS\\win.keep")"
  unw_snapshot installed

  unw_run_quiet /S
  [ "$UNW_STATUS" -eq 2 ] || e2e_fail "exit code $UNW_STATUS without a log, expected 2"
  grep -q "No install log was given" <<<"$UNW_OUTPUT" || e2e_fail "no message without a log: $UNW_OUTPUT"
  unw_run_quiet /S 'C:\Program Files\Wendrix\missing.log'
  [ "$UNW_STATUS" -eq 2 ] || e2e_fail "exit code $UNW_STATUS for a missing log, expected 2"
  grep -q "Cannot read the install log" <<<"$UNW_OUTPUT" || e2e_fail "no message for a missing log: $UNW_OUTPUT"

  local hostile
  for hostile in 'Copy: C:\Program Files\Wendrix\..\..\windows\win.keep' 'CreateFile: \\server\share\x.lnk' \
    'CreateFile: windows\win.keep'; do
    { cat "$E2E_RUN/install.log.good"; printf '%s\r\n' "$hostile"; } >"$(unix_of "$UNW_LOG")"
    unw_run_quiet /S "$UNW_LOG"
    [ "$UNW_STATUS" -eq 2 ] || e2e_fail "exit code $UNW_STATUS for the line '$hostile', expected 2"
    grep -qF "line 18: " <<<"$UNW_OUTPUT" || e2e_fail "the message does not name the bad line: $UNW_OUTPUT"
  done
  cp "$E2E_RUN/install.log.good" "$(unix_of "$UNW_LOG")"
  unw_snapshot refused
  unw_expect_same installed refused "after refused logs"

  # With its window, a missing log is an error box; nothing else comes up.
  e2e_start_app "$E2E_LOGS/unwend-missing.out" "$(unix_of "$UNW_EXE")" 'C:\nowhere\install.log'
  e2e_wait "$E2E_WINDOW_TIMEOUT" unw_error_up || e2e_fail "no error box for a missing log"
  [ -n "$(unw_control "$UNW_ERROR" OK)" ] || e2e_fail "the error box has no OK button"
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "OK did not end the uninstaller"
  [ "$E2E_APP_STATUS" -eq 2 ] || e2e_fail "exit code $E2E_APP_STATUS after the error box, expected 2"

  rm -f "$(unix_of "$UNW_WINDOWS\\win.keep")"
  unw_run_quiet /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "the good log's removal ended with $UNW_STATUS"
}
E2E_TESTS+=(uninstall_refuses_bad_logs)
