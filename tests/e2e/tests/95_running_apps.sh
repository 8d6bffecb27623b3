# Running copies of the product during an upgrade. The product "Zorbit" is a small program of
# our own (tests/e2e/apps/runner.c): one window, and a line in C:\zorbit-runs.txt when it
# starts ("start VERSION [ARG]...") and when it gets WM_CLOSE ("close VERSION"). A quiet upgrade
# closes it, replaces its files and starts it again with its command line; with
# /NOCLOSEAPPLICATIONS the file in use fails the upgrade and nothing changes; a copy that ignores
# WM_CLOSE has its program file replaced at the next restart (restartreplace), exit 3010.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"
source "$E2E_SOURCES/install_app.sh"

readonly APPS_DEST='C:\Program Files\Zorbit'
readonly APPS_RUNS='C:\zorbit-runs.txt'
readonly APPS_SESSION='HKLM\System\CurrentControlSet\Control\Session Manager'

# apps_build VERSION [SETUP-LINES] [FILES-LINES]: Zorbit-VERSION.exe, whose zorbit.exe writes VERSION.
apps_build() {
  local version=$1 dir=$E2E_RUN/zorbit-$1
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  rm -rf "$dir" && mkdir -p "$dir/product" || e2e_fail "cannot make $dir"
  x86_64-w64-mingw32-gcc -O1 -Wall -Wextra -Werror -municode -mwindows -DRUNNER_VERSION="L\"$version\"" \
    -o "$dir/product/zorbit.exe" "$E2E_SOURCES/apps/runner.c" -lshell32 || e2e_fail "cannot build zorbit.exe $version"
  echo "Zorbit $version" >"$dir/product/readme.txt"
  { printf '[Setup]\nProgramName=Zorbit\nProgramVersion=%s\nExeName=zorbit.exe\n' "$version"
    printf 'ShortcutDesktop=False\nShortcutStartMenu=False\n%s\n' "${2:-}"
    [ -z "${3:-}" ] || printf '[Files]\n%s\n' "$3"; } | sed 's/$/\r/' >"$dir/zorbit.ini"
  "$E2E_WPAK" setup -c "$dir/zorbit.ini" -o "$E2E_RUN/Zorbit-$version.exe" --stub "$E2E_SETUP_EXE" "$dir/product" >&2 ||
    e2e_fail "wpak setup of Zorbit $version failed"
}

apps_stop_runners() { inst_kill_windows_program zorbit.exe; }

apps_clean_slate() {
  apps_stop_runners
  unw_wine reg delete 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorbit' /f >/dev/null 2>&1
  unw_wine reg delete "$APPS_SESSION" /v PendingFileRenameOperations /f >/dev/null 2>&1
  rm -rf "$(unix_of "$APPS_DEST")" "$(unix_of "$APPS_RUNS")"
}

# apps_setup VERSION SWITCH...: the quiet setup's exit code in E2E_APP_STATUS (its output in the log).
apps_setup() {
  e2e_start_app "$E2E_RUN/apps-setup-$1.out" "$E2E_RUN/Zorbit-$1.exe" /S "${@:2}"
  e2e_wait_app_exit 120 || e2e_fail "the quiet setup of Zorbit $1 did not end"
  e2e_log "Zorbit-$1.exe /S ${*:2}: exit $E2E_APP_STATUS; $(tr -d '\r' <"$E2E_RUN/apps-setup-$1.out" | tail -3)"
}

apps_runs() { [ ! -f "$(unix_of "$APPS_RUNS")" ] || tr -d '\r' <"$(unix_of "$APPS_RUNS")"; }
apps_runs_has() { apps_runs | grep -qxF -- "$1"; }
apps_start_line() {  # version args...: the line the program writes when it starts so
  local line="start $1" arg
  for arg in "${@:2}"; do line+=" [$arg]"; done
  echo "$line"
}

# apps_start ARGS...: the installed program started as the user would, waited for until it runs.
apps_start() {
  e2e_start_app "$E2E_RUN/apps-runner.out" "$APPS_DEST\\zorbit.exe" "$@"
  local version
  version=$(grep -ao 'Zorbit [0-9]*' "$(unix_of "$APPS_DEST\\readme.txt")" | cut -d' ' -f2)
  e2e_wait 30 apps_runs_has "$(apps_start_line "$version" "$@")" || e2e_fail "zorbit.exe $version did not start: $(apps_runs)"
  e2e_wait 30 inst_top_containing "Zorbit $version" || e2e_fail "zorbit.exe $version shows no window"
}

apps_same_file() {  # windows-path version: the installed file is that version's build
  cmp -s "$(unix_of "$1")" "$E2E_RUN/zorbit-$2/product/zorbit.exe"
}

apps_listing() {  # the destination's files with their contents' sums
  (cd "$(unix_of "$APPS_DEST")" && find . -type f -exec md5sum {} + | LC_ALL=C sort -k2)
}

test_running_app_closed_replaced_and_started_again() {
  apps_clean_slate
  apps_build 1
  apps_build 2
  apps_build 3
  apps_setup 1
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the first install ended with $E2E_APP_STATUS"
  local args=(--log "$APPS_RUNS" --mode "two words")
  apps_start "${args[@]}"

  apps_setup 2
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the upgrade over the running program ended with $E2E_APP_STATUS"
  apps_same_file "$APPS_DEST\\zorbit.exe" 2 || e2e_fail "zorbit.exe was not replaced"
  apps_runs_has "close 1" || e2e_fail "the program was not asked to close: $(apps_runs)"
  # Started again by the setup, the new version, with the arguments it had.
  e2e_wait 30 apps_runs_has "$(apps_start_line 2 "${args[@]}")" || e2e_fail "the program was not started again as before: $(apps_runs)"
  [ "$(apps_runs | wc -l)" -eq 3 ] || e2e_fail "the runs are not start, close, start: $(apps_runs)"
  e2e_wait 30 inst_top_containing "Zorbit 2" || e2e_fail "the restarted program shows no window"

  # Told not to close it: the file in use fails the upgrade, taken back, the program untouched.
  local before runsBefore
  before=$(apps_listing)
  runsBefore=$(apps_runs)
  apps_setup 3 /NOCLOSEAPPLICATIONS
  [ "$E2E_APP_STATUS" -eq 1 ] || e2e_fail "the upgrade with /NOCLOSEAPPLICATIONS ended with $E2E_APP_STATUS"
  grep -qi "zorbit.exe is in use" "$E2E_RUN/apps-setup-3.out" || e2e_fail "the file in use is not named"
  [ "$(apps_listing)" = "$before" ] || e2e_fail "the destination changed: $(diff <(echo "$before") <(apps_listing))"
  [ "$(apps_runs)" = "$runsBefore" ] || e2e_fail "the program was closed or started: $(apps_runs)"
  inst_top_containing "Zorbit 2" || e2e_fail "the running program is gone"
  apps_stop_runners
}
E2E_TESTS+=(running_app_closed_replaced_and_started_again)

# A copy that ignores WM_CLOSE keeps its file; with restartreplace the new file waits beside it,
# the move is recorded for the restart, the setup ends with 3010 and nothing is started again.
test_running_app_that_stays_is_replaced_at_restart() {
  apps_clean_slate
  apps_build 1
  apps_build 2 'CloseApplicationsTimeout=2' 'Source: "zorbit.exe"; DestDir: "{app}"; Flags: restartreplace'
  apps_setup 1
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the first install ended with $E2E_APP_STATUS"
  apps_start --log "$APPS_RUNS" --ignore-close

  apps_setup 2
  # Wine hands the exit code to Linux, which keeps its low byte: 3010 arrives as 194.
  [ "$E2E_APP_STATUS" -eq $((3010 % 256)) ] || e2e_fail "the upgrade ended with $E2E_APP_STATUS, not 3010 (194 here)"
  apps_runs_has "close 1" || e2e_fail "the program was not asked to close: $(apps_runs)"
  inst_top_containing "Zorbit 1" || e2e_fail "the program that ignores WM_CLOSE was ended"
  apps_same_file "$APPS_DEST\\zorbit.exe" 1 || e2e_fail "zorbit.exe in use was changed"
  apps_same_file "$APPS_DEST\\zorbit.exe.~new" 2 || e2e_fail "the new zorbit.exe is not beside the old one"
  grep -qx 'Zorbit 2' "$(unix_of "$APPS_DEST\\readme.txt")" || e2e_fail "the other files were not replaced"
  # The move as the system keeps it for the restart: the new file, then the one it replaces.
  local pending
  pending=$(unw_wine reg query "$APPS_SESSION" /v PendingFileRenameOperations 2>/dev/null | tr -d '\r')
  grep -qiF 'Zorbit\zorbit.exe.~new' <<<"$pending" || e2e_fail "no move recorded for the restart: $pending"
  grep -qxF "CreateFile: $APPS_DEST\\zorbit.exe.~new"$'\r' "$(unix_of "$APPS_DEST\\install.log")" ||
    e2e_fail "the install log does not name the new file for the uninstaller"
  [ "$(apps_runs | grep -c '^start')" -eq 1 ] || e2e_fail "a program was started again: $(apps_runs)"
  apps_stop_runners
  unw_wine reg delete "$APPS_SESSION" /v PendingFileRenameOperations /f >/dev/null 2>&1
}
E2E_TESTS+=(running_app_that_stays_is_replaced_at_restart)

apps_later_chosen() {
  setup_snapshot
  [ "$(e2e_field "$(setup_control "$SETUP_WIZARD" "&Later (I will restart the computer myself)")" check)" = 1 ] &&
    [ "$(e2e_field "$(setup_control "$SETUP_WIZARD" "&Restart now")" check)" = 0 ]
}

apps_wizard_shows() {  # text of a control: visible on the wizard
  setup_snapshot
  [ -n "$SETUP_WIZARD" ] && setup_control_visible "$SETUP_WIZARD" "$1"
}

# The wizard over a running copy that ignores WM_CLOSE: the page of running programs after the
# destination page (photographed), "Close them automatically" chosen; the file in use replaced
# at the restart, so the finish page offers "Restart now" and "Later" in place of its check box
# (photographed); Later ends the setup without a restart.
test_running_app_wizard_page_and_restart_choice() {
  apps_clean_slate
  apps_build 1
  apps_build 2 'CloseApplicationsTimeout=2' 'Source: "zorbit.exe"; DestDir: "{app}"; Flags: restartreplace'
  apps_setup 1
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the first install ended with $E2E_APP_STATUS"
  apps_start --log "$APPS_RUNS" --ignore-close

  local SETUP_CAPTION="Zorbit 2 Setup"
  setup_start "$E2E_RUN/Zorbit-2.exe" "$E2E_LOGS/apps-wizard.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key alt+n
  e2e_wait 15 apps_wizard_shows "Close them &automatically" ||
    { setup_expect_no_error_box; e2e_fail "no page of running programs: $(setup_texts "$SETUP_WIZARD")"; }
  apps_wizard_shows "&Do not close them" || e2e_fail "no choice to leave them"
  [ "$(e2e_field "$(setup_control "$SETUP_WIZARD" "Close them &automatically")" check)" = 1 ] ||
    e2e_fail "closing is not the default"
  [ -z "$(apps_runs | grep '^close')" ] || e2e_fail "the program was closed before the page was left"
  e2e_screenshot 95-programs-page >/dev/null
  e2e_key alt+n
  setup_expect_confirm "$BACKUP_QUESTION"
  inst_answer alt+n
  e2e_wait 60 apps_wizard_shows "&Restart now" || {
    setup_snapshot
    [ -n "$SETUP_CONFIRM" ] && inst_answer alt+n
    e2e_wait 60 apps_wizard_shows "&Restart now"
  } || { setup_expect_no_error_box; e2e_fail "no restart choice on the finish page: $(setup_texts "$SETUP_WIZARD")"; }
  apps_runs_has "close 1" || e2e_fail "the program was not asked to close: $(apps_runs)"
  apps_wizard_shows "&Later (I will restart the computer myself)" || e2e_fail "no Later"
  apps_wizard_shows "Run Zorbit now" && e2e_fail "the finish page offers to run the old program"
  e2e_screenshot 95-finish-restart >/dev/null
  e2e_key alt+l
  e2e_wait 5 apps_later_chosen || e2e_fail "Alt+L did not choose Later"
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  apps_same_file "$APPS_DEST\\zorbit.exe.~new" 2 || e2e_fail "the new zorbit.exe is not beside the old one"
  apps_stop_runners
  unw_wine reg delete "$APPS_SESSION" /v PendingFileRenameOperations /f >/dev/null 2>&1
}
E2E_TESTS+=(running_app_wizard_page_and_restart_choice)
