# Cancel asks "Are you sure you want to cancel Setup?"; No leaves everything as it was,
# Yes ends the program.

# Asks to cancel, answers with KEY and checks that the wizard is still on PAGE, where
# it was, over the full-screen background, with the program running.
cancel_and_refuse() {  # key page
  local before
  before=$(e2e_rect "$SETUP_WIZARD")
  e2e_key alt+c
  setup_expect_confirm "$CANCEL_QUESTION"
  e2e_key "$1"
  e2e_wait 10 setup_confirm_gone || e2e_fail "$1 did not close the \"$CONFIRM_CAPTION\" box"
  e2e_process_alive "$E2E_APP_PID" || e2e_fail "the program ended after $1"
  setup_wait_page 10 "$2"
  [ "$(e2e_rect "$SETUP_WIZARD")" = "$before" ] || e2e_fail "the wizard moved after $1"
  [ "$(e2e_rect "$SETUP_BACKGROUND")" = "0 0 $E2E_SCREEN_WIDTH $E2E_SCREEN_HEIGHT" ] ||
    e2e_fail "the background window changed after $1"
}

test_cancel_no_keeps_wizard() {
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/cancel-no.out"
  setup_wait_page 10 welcome
  e2e_key alt+c
  setup_expect_confirm "$CANCEL_QUESTION"
  e2e_screenshot 04-cancel-question >/dev/null
  e2e_key Escape
  e2e_wait 10 setup_confirm_gone || e2e_fail "Escape did not close the \"$CONFIRM_CAPTION\" box"
  setup_wait_page 10 welcome

  # Alt+N is also the wizard's Next: with the box up it must answer the box only.
  cancel_and_refuse alt+n welcome
  # Alt+C left the focus on Cancel, so Enter would ask again: Next by its Alt key.
  e2e_key alt+n
  setup_wait_page 10 destination
  cancel_and_refuse Escape destination
  cancel_and_refuse alt+n destination
}
E2E_TESTS+=(cancel_no_keeps_wizard)

test_cancel_yes_ends_program() {
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/cancel-yes.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key alt+c
  setup_expect_confirm "$CANCEL_QUESTION"
  e2e_key alt+y
  e2e_wait_app_exit 15 || e2e_fail "the program did not end within 15 s of Yes"
  # Exit 2: cancelled (README, "Exit codes").
  [ "$E2E_APP_STATUS" -eq 2 ] || e2e_fail "the program ended with status $E2E_APP_STATUS, expected 2 (cancelled)"
  [ ! -e "$(unix_path "$DEFAULT_DESTINATION")" ] || e2e_fail "cancelling created the destination"
}
E2E_TESTS+=(cancel_yes_ends_program)
