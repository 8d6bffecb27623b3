#!/usr/bin/env bash
# Runs the setup program (build/bin/setup-x64.exe; build it first with
# scripts/build-windows.sh) under Wine, in a Wine prefix created new under build/run-setup/.
#
# With DISPLAY set, the setup opens on that display and this script waits until it ends.
# Without one, it runs on a virtual display and walks through the pages as a user would:
# welcome, destination, the browse dialog and its Cancel, Next with the creation question
# answered Yes, the backup question answered No, the shortcut question answered Yes, the
# finish page with both boxes checked and Finish, which starts the program and the README. It
# saves a screenshot of each step under build/run-setup/screenshots/ and prints where they
# are, then prints what the installation wrote: the files, the install log, the registry
# values and the shortcuts. Last it removes the installation with the uninstaller's quiet mode
# and prints what it removed. The walk stops at the first step that does not come, and says which.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export E2E_OUT=${RUN_SETUP_OUT:-$ROOT/build/run-setup}
source "$ROOT/tests/e2e/lib.sh"
source "$ROOT/tests/e2e/setup_app.sh"
source "$ROOT/tests/e2e/install_app.sh"

EXE=${SETUP_EXE:-$ROOT/build/bin/setup-x64.exe}
E2E_SETUP_EXE=$EXE
source "$ROOT/tests/e2e/unwend/uninstall_lib.sh"
if [ ! -f "$EXE" ]; then
  echo "no setup executable at $EXE: build it first (bash scripts/build-windows.sh)" >&2
  exit 1
fi

rm -rf "$E2E_SHOTS" "$E2E_LOGS"
e2e_prepare || exit 1

if [ -n "${DISPLAY:-}" ]; then
  E2E_DISPLAY=$DISPLAY
  DISPLAY=$E2E_DISPLAY xwininfo -root >/dev/null 2>&1 || { echo "cannot open the display $DISPLAY" >&2; exit 1; }
  e2e_create_prefix || exit 1
  echo "running $EXE on $DISPLAY; the script ends when the setup does"
  e2e_start_app "$E2E_LOGS/setup.out" "$EXE"
  wait "$E2E_APP_PID"
  status=$?
  echo "the setup ended with status $status"
  exit "$status"
fi

e2e_build_tools && e2e_start_display && e2e_create_prefix && e2e_configure_prefix_for_xvfb || exit 1

step() {  # screenshot name, description
  echo "  $(e2e_screenshot "$1" | sed "s|^$ROOT/||")  $2"
}

walk() {
  setup_start "$EXE" "$E2E_LOGS/setup.out"
  setup_wait_page 10 welcome
  step 01-welcome "background window with the wizard's welcome page"

  e2e_key Return
  setup_wait_page 10 destination
  step 02-destination "destination page"

  e2e_key alt+b
  e2e_wait 10 setup_browse_up || e2e_fail "Browse opened no dialog"
  step 03-browse "browse dialog"

  e2e_key Escape
  e2e_wait 10 setup_browse_gone || e2e_fail "Cancel did not close the browse dialog"
  setup_wait_page 10 destination
  step 04-browse-cancelled "destination page after Cancel in the browse dialog"

  # Next by its Alt key: Enter would press Browse, which has the focus since Alt+B.
  e2e_key alt+n
  e2e_wait 10 setup_confirm_up || e2e_fail "Next on the destination page asked nothing"
  step 05-create-question "question whether to create the destination"

  local creation_box
  creation_box=$(e2e_field "$SETUP_CONFIRM" hwnd)
  e2e_key alt+y
  # The backup question comes up in a box of the same caption.
  e2e_wait 10 setup_confirm_replaced "$creation_box" || e2e_fail "Yes did not close the creation question"
  e2e_wait 10 setup_confirm_up || e2e_fail "no backup question came"
  step 06-backup-question "backup question"

  inst_answer alt+n
  setup_expect_confirm "$INST_SHORTCUT_QUESTION"
  step 07-shortcut-question "shortcut question above the copy dialog"

  inst_answer alt+y
  setup_wait_page 60 finish
  step 08-finish "finish page"

  inst_click_control "$SETUP_WIZARD" "$RUN_CHECK"
  inst_click_control "$SETUP_WIZARD" "$README_CHECK"
  step 09-finish-checked "finish page with both boxes checked"

  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  echo "  the setup ended with status $E2E_APP_STATUS"
  e2e_wait 30 e2e_has_top "$INST_PROGRAM_TITLE" || e2e_fail "the program's window did not come"
  e2e_wait 30 inst_top_containing "readme.txt" || e2e_fail "Notepad did not open the README"
  step 10-program-and-readme "the program and the README in Notepad"
  print_installation
  uninstall
}

# The uninstaller's quiet mode, as an administrator would run it; the program and Notepad are
# closed first, since Windows keeps a running program's file.
uninstall() {
  e2e_wine_env "$E2E_WINESERVER" -k 2>/dev/null
  echo
  echo "uninstalling: $UNW_EXE /S \"$UNW_LOG\""
  unw_run_quiet /S "$UNW_LOG" 2>/dev/null
  sed 's/^/  /' <<<"$UNW_OUTPUT"
  echo "  the uninstaller ended with status $UNW_STATUS"
  if [ -e "$(inst_dest)" ]; then
    echo "  $DEFAULT_DESTINATION is still there"
  else
    echo "  $DEFAULT_DESTINATION is gone"
  fi
}

print_installation() {
  local dest
  dest=$(inst_dest)
  echo
  echo "installed files ($DEFAULT_DESTINATION, and the uninstaller in the Windows directory):"
  (cd "$dest" && ls -l --time-style=+ -- * | sed 's/^/  /')
  echo "  $(stat -c %s "$(inst_windows)/unwend.exe") bytes  C:\\windows\\unwend.exe"
  echo
  inst_print_record "$DEFAULT_DESTINATION" "$INST_UNINSTALL_KEY" "$INST_APP_PATHS_KEY" "$INST_FTP_COMMAND_KEY"
}

echo "walking through the setup on a virtual display:"
( walk )
status=$?
if [ "$status" -ne 0 ]; then
  reason="exit status $status"
  [ -s "$E2E_RUN/reason" ] && reason=$(cat "$E2E_RUN/reason")
  echo "  the walk stopped: $reason"
  echo "  $(e2e_screenshot 99-stopped | sed "s|^$ROOT/||")  the screen where it stopped"
fi
echo "screenshots: ${E2E_SHOTS#"$ROOT"/}/"
exit "$status"
