# The uninstaller on an installation made by the setup itself.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"

# The real thing: the setup installs, the uninstall shortcut that it made is opened as the
# user would (through the shell), Yes; afterwards the prefix is as before the installation.
test_uninstall_after_setup() {
  unw_clean_slate
  unw_snapshot before
  unw_install_with_setup
  unw_snapshot installed
  ! diff -q "$E2E_RUN/before.files" "$E2E_RUN/installed.files" >/dev/null || e2e_fail "the setup installed no file"
  ! diff -q "$E2E_RUN/before.reg" "$E2E_RUN/installed.reg" >/dev/null || e2e_fail "the setup wrote no registry entry"
  local link
  link="$(unw_programs_folder)\\Wendrix\\Uninstall Wendrix.lnk"
  grep -qxF "CreateFile: $link" < <(tr -d '\r' <"$(unix_of "$UNW_LOG")") || e2e_fail "the log names no uninstall shortcut"
  [ -f "$(unix_of "$link")" ] || e2e_fail "no uninstall shortcut at $link"
  # start.exe opens the shortcut through the shell and waits for what it started.
  e2e_park_pointer
  e2e_start_app "$E2E_LOGS/unw-shortcut.out" start /wait "$link"
  e2e_wait "$E2E_WINDOW_TIMEOUT" unw_confirm_up || e2e_fail "the uninstall shortcut asked nothing"
  e2e_key alt+y
  e2e_wait 60 unw_finished || e2e_fail "the uninstaller's window did not finish"
  e2e_screenshot 72-uninstall-after-setup >/dev/null
  local report
  report=$(unw_report)
  [[ "$report" == "$UNW_PRODUCT was removed from this computer."* ]] || e2e_fail "the report says: $report"
  e2e_key Return
  e2e_wait_app_exit 20 || e2e_fail "Close did not end the uninstaller"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the uninstaller ended with status $E2E_APP_STATUS"
  unw_snapshot after
  unw_expect_same before after "after installing and uninstalling"
}
E2E_TESTS+=(uninstall_after_setup)
