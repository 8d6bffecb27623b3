# No text is cut: at every step of an installation, each control that is shown (labels,
# check boxes, buttons, group box captions, edits, the drive list) holds its whole text, measured
# by the probe with the control's own font the way the control draws it, and lies within its
# parent. The copy dialog, gone again by the finish page, is measured while hidden as well.

readonly BACKGROUND_TEXT="Wendrix 2.71"
readonly WELCOME_TEXT="Welcome to the Wendrix Setup program.  This program will install Wendrix on your computer."
readonly FINISH_FULL_TEXT="Wendrix has been successfully installed on your computer.  You can run it by double-clicking on its icon."
readonly SHORTCUT_QUESTION="Create shortcuts on the Desktop and Programs menu ?"
readonly COPY_STATUS_LAST="Creating Registry Entries..."

# What "probe.exe fit" says now, one line per control (see text_fit.cpp).
fit_report() {
  e2e_wine_env timeout 30 "$E2E_WINE" "$E2E_TOOLS/probe.exe" fit 2>/dev/null | tr -d '\r'
}

# expect_texts_fit STEP TEXT...: every control shown fits; each TEXT was among those measured
# (so that the step cannot pass by measuring nothing).
expect_texts_fit() {
  local step=$1; shift
  local report cut
  report=$(fit_report)
  echo "--- $step" >&2
  echo "$report" >&2
  cut=$(awk -F'\t' '$5 == "vis=1" && ($6 != "fit=1" || $7 != "inside=1")' <<<"$report")
  [ -z "$cut" ] || e2e_fail "$step: cut texts: $(fit_summary "$cut")"
  local text
  for text in "$@"; do
    # Through the environment: awk -v would undo the escapes.
    E2E_WANT="text=$(e2e_escape "$text")" awk -F'\t' '$5 == "vis=1" && $NF == ENVIRON["E2E_WANT"] { found = 1 }
      END { exit !found }' <<<"$report" || e2e_fail "$step: \"$text\" was not measured among the controls shown"
  done
}

# expect_hidden_form_fits STEP CAPTION TEXT: every control of the hidden form CAPTION fits,
# and TEXT is among them.
expect_hidden_form_fits() {
  local report lines cut
  report=$(fit_report)
  lines=$(E2E_WANT="caption=$(e2e_escape "$2")" awk -F'\t' '$2 == ENVIRON["E2E_WANT"]' <<<"$report")
  echo "--- $1" >&2
  echo "$lines" >&2
  grep -qF "text=$(e2e_escape "$3")" <<<"$lines" || e2e_fail "$1: \"$3\" was not measured in \"$2\""
  cut=$(awk -F'\t' '$6 != "fit=1" || $7 != "inside=1"' <<<"$lines")
  [ -z "$cut" ] || e2e_fail "$1: cut texts: $(fit_summary "$cut")"
}

fit_summary() {  # report lines: "[kind have need text]" each
  awk -F'\t' '{ printf "[%s %s %s %s] ", substr($3, 6), $8, $9, substr($NF, 6) }' <<<"$1"
}

test_texts_fit_every_step() {
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/texts-fit.out"
  setup_wait_page 10 welcome
  expect_texts_fit welcome "$BACKGROUND_TEXT" "$WELCOME_TEXT" \
    "It is recommended that you close all other Windows programs before proceeding.  Select Cancel to exit and close any programs that are running." \
    "Click Next to continue" "$NEXT_CAPTION" "&Cancel"

  # The confirmation box of Cancel; No keeps the wizard.
  e2e_key alt+c
  setup_expect_confirm "$CANCEL_QUESTION"
  expect_texts_fit "cancel question" "$CANCEL_QUESTION" "&Yes" "&No"
  e2e_key alt+n
  e2e_wait 10 setup_confirm_gone || e2e_fail "No did not close the cancel question"

  # Next by its Alt key: Cancel keeps the focus, and Enter would press it.
  e2e_key alt+n
  setup_wait_page 10 destination
  expect_texts_fit destination \
    "Select a directory for the program to be installed in.  It is recommended that you use the default path." \
    "To change the directory, click on Browse and select a new directory." \
    " Destination Pathname " "$DEFAULT_DESTINATION" "&Browse"
  e2e_screenshot 15-destination >/dev/null

  e2e_key alt+b
  e2e_wait 10 setup_browse_up || e2e_fail "Alt+B opened no \"$BROWSE_CAPTION\" dialog"
  expect_texts_fit browse "Select Destination Directory" "&Path:" "&Directories:" "Dri&ves:" "&OK" "Ca&ncel" \
    "$DEFAULT_DESTINATION"
  e2e_screenshot 15-browse >/dev/null
  e2e_key Escape
  e2e_wait 10 setup_browse_gone || e2e_fail "Escape did not close the browse dialog"
  setup_wait_page 10 destination

  e2e_key alt+n
  setup_expect_confirm "$(creation_question "$DEFAULT_DESTINATION")"
  expect_texts_fit "creation question" "$(creation_question "$DEFAULT_DESTINATION")"
  local box
  box=$(e2e_field "$SETUP_CONFIRM" hwnd)
  e2e_key alt+y
  e2e_wait 10 setup_confirm_replaced "$box" || e2e_fail "Yes did not close the creation question"
  setup_expect_confirm "$BACKUP_QUESTION"
  box=$(e2e_field "$SETUP_CONFIRM" hwnd)
  e2e_key alt+n
  e2e_wait 10 setup_confirm_replaced "$box" || e2e_fail "No did not close the backup question"

  # A shortcut question, when the installation asks one, comes up above the copy dialog.
  e2e_wait 60 shortcut_question_or_finish || e2e_fail "neither the shortcut question nor the finish page came"
  if [ -n "$SETUP_CONFIRM" ]; then
    expect_texts_fit "shortcut question" "$SHORTCUT_QUESTION" "$COPY_STATUS_LAST"
    e2e_key alt+n
  fi
  setup_wait_page 60 finish
  expect_texts_fit finish \
    "$FINISH_FULL_TEXT" \
    "$README_CHECK" "$RUN_CHECK" "Click Finish to complete Setup." "$FINISH_CAPTION"
  expect_hidden_form_fits "copy dialog" "Setup" "$COPY_STATUS_LAST"
  e2e_screenshot 15-finish >/dev/null

  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the program within 15 s"
}
E2E_TESTS+=(texts_fit_every_step)

# The shortcut question is up (SETUP_CONFIRM set), or the wizard shows its finish page.
shortcut_question_or_finish() {
  setup_snapshot
  if [ -n "$SETUP_CONFIRM" ]; then
    setup_window_says "$SETUP_CONFIRM" "$SHORTCUT_QUESTION"
    return
  fi
  [ "$(setup_page)" = finish ]
}

# A product whose caption is wider than the stored caption label and whose name wraps the
# welcome text onto a third line: both show whole (background caption and welcome page).
readonly LONG_CAPTION="Zoë Café 1.0 -"
readonly LONG_PRODUCT="Zoë Café Professional Studio Edition"

test_texts_fit_long_names() {
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  local dir=$E2E_RUN/long-names
  builder_unpack_setup "$E2E_SETUP_EXE" "$E2E_WPAK" "$dir" || e2e_fail "cannot unpack the archive of $E2E_SETUP_EXE"
  printf '[Setup]\r\nProgramName=%s\r\nCaptionName=%s\r\nExeName=Wendrix.exe\r\n' "$LONG_PRODUCT" "$LONG_CAPTION" \
    >"$dir/long.ini"
  "$E2E_WPAK" setup -c "$dir/long.ini" -o "$dir/Long-Setup.exe" --stub "$E2E_SETUP_EXE" "$dir/files" >&2 ||
    e2e_fail "wpak setup failed"
  local SETUP_CAPTION="$LONG_CAPTION Setup"
  setup_start "$dir/Long-Setup.exe" "$E2E_LOGS/long-names.out"
  setup_wait_page 10 welcome
  expect_texts_fit "welcome of a long name" "$LONG_CAPTION" \
    "Welcome to the $LONG_PRODUCT Setup program.  This program will install $LONG_PRODUCT on your computer."
  e2e_screenshot 15-long-names >/dev/null
}
E2E_TESTS+=(texts_fit_long_names)
