# Leaving the destination page: a destination that does not exist (the default one in a
# fresh prefix) is created only on Yes; then the backup question, the installation with its
# shortcut question, then the finish page.

readonly FINISH_TEXT="16 16 305 33"
readonly FINISH_START="Wendrix has been successfully installed"
readonly FINISH_BOTTOM="16 256 300 16"

test_missing_destination_no_keeps_page() {
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/create-no.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key Return
  setup_expect_confirm "$(creation_question "$DEFAULT_DESTINATION")"
  e2e_screenshot 06-create-question >/dev/null
  e2e_key alt+n
  e2e_wait 10 setup_confirm_gone || e2e_fail "No did not close the creation question"
  setup_wait_page 10 destination
  local next
  next=$(setup_control "$SETUP_WIZARD" "$NEXT_CAPTION")
  [ -n "$next" ] && [ "$(e2e_field "$next" en)" = 1 ] || e2e_fail "Next is not enabled after No"
  [ ! -e "$(unix_path "$DEFAULT_DESTINATION")" ] || e2e_fail "No created $DEFAULT_DESTINATION"

  # The page still works: Next asks again, and Escape answers No.
  setup_expect_destination "$DEFAULT_DESTINATION"
  e2e_key Return
  setup_expect_confirm "$(creation_question "$DEFAULT_DESTINATION")"
  e2e_key Escape
  e2e_wait 10 setup_confirm_gone || e2e_fail "Escape did not close the creation question"
  setup_wait_page 10 destination
  [ ! -e "$(unix_path "$DEFAULT_DESTINATION")" ] || e2e_fail "Escape created $DEFAULT_DESTINATION"
}
E2E_TESTS+=(missing_destination_no_keeps_page)

destination_created() { [ -d "$(unix_path "$DEFAULT_DESTINATION")" ]; }

test_missing_destination_yes_to_finish() {
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/create-yes.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key Return
  setup_expect_confirm "$(creation_question "$DEFAULT_DESTINATION")"
  local creation_box
  creation_box=$(e2e_field "$SETUP_CONFIRM" hwnd)
  e2e_key alt+y
  e2e_wait 10 setup_confirm_replaced "$creation_box" || e2e_fail "Yes did not close the creation question"
  # The installation makes the folder (and takes it away again if it fails), not the question.
  ! destination_created || e2e_fail "the question made $DEFAULT_DESTINATION before the installation"

  # The wizard hides while the installation asks about backups.
  setup_expect_confirm "$BACKUP_QUESTION"
  [ "$(setup_page)" = hidden ] || e2e_fail "the wizard is still shown during the backup question"
  e2e_screenshot 07-backup-question >/dev/null
  local backup_box
  backup_box=$(e2e_field "$SETUP_CONFIRM" hwnd)
  e2e_key alt+n
  e2e_wait 10 setup_confirm_replaced "$backup_box" || e2e_fail "No did not close the backup question"
  setup_expect_confirm "Create shortcuts on the Desktop and Programs menu ?"
  e2e_key alt+n
  e2e_wait 10 setup_confirm_gone || e2e_fail "No did not close the shortcut question"

  setup_wait_page 60 finish
  destination_created || e2e_fail "the installation did not make $DEFAULT_DESTINATION"
  local next
  next=$(setup_control "$SETUP_WIZARD" "$FINISH_CAPTION")
  [ -n "$next" ] && [ "$(e2e_field "$next" en)" = 1 ] || e2e_fail "no enabled \"$FINISH_CAPTION\" button"
  local box
  for box in "$README_CHECK" "$RUN_CHECK"; do
    [ "$(e2e_field "$(setup_control "$SETUP_WIZARD" "$box")" check)" = 0 ] || e2e_fail "\"$box\" is not an unchecked box"
  done
  [ ! -e "$(unix_path "$DEFAULT_DESTINATION")/Backup" ] || e2e_fail "No to the backup question created Backup"
  local shot
  shot=$(e2e_screenshot 08-finish)
  setup_page_shows "$shot" "$FINISH_TEXT" "$FINISH_START" || e2e_fail "\"$FINISH_START\" does not show"
  setup_page_shows "$shot" "$FINISH_BOTTOM" "Click Finish to complete Setup." ||
    e2e_fail "\"Click Finish to complete Setup.\" does not show"

  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the program within 15 s"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the program ended with status $E2E_APP_STATUS"
}
E2E_TESTS+=(missing_destination_yes_to_finish)
