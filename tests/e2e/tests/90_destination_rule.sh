# The destination rule under Wine: "/D=" forms that name no folder of the product's own end the
# quiet install with exit 2 and its reason on the console, and write nothing anywhere; the
# wizard refuses the same folders chosen in the browse dialog with an error box and stays on
# its page; a folder that holds files of something else is asked about once, and the later
# uninstall leaves those files alone. Runs last: it installs and removes the product itself.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"
source "$E2E_SOURCES/install_app.sh"

readonly RULE_FOREIGN='C:\Foreign Data'
readonly RULE_CWD='C:\Rule Work'
SETUP_SCRATCH_DIRS+=("$RULE_FOREIGN")

# Runs the setup quietly from the current directory; sets RULE_STATUS and RULE_OUTPUT.
rule_quiet() {  # log-name args...
  local out=$E2E_RUN/$1.out
  shift
  e2e_start_app "$out" "$E2E_SETUP_EXE" "$@"
  e2e_wait_app_exit 120 || e2e_fail "Setup $* did not end"
  RULE_STATUS=$E2E_APP_STATUS
  RULE_OUTPUT=$(tr -d '\r' <"$out" | grep -v '^[0-9a-f]*:\(err\|fixme\|warn\):' || true)
}

# The current directory's files, and the prefix's files and registry keys.
rule_snapshot() {  # name
  unw_snapshot "$1"
  (cd "$(unix_of "$RULE_CWD")" && find . | LC_ALL=C sort) >"$E2E_RUN/$1.cwd"
}

test_quiet_refused_destinations() {
  unw_clean_slate
  rm -rf "$(unix_of "$RULE_CWD")"
  mkdir -p "$(unix_of "$RULE_CWD")"
  echo "the user's file" >"$(unix_of "$RULE_CWD")/keep.txt"
  # Wine starts the program in the Windows form of the shell's directory: C:\Rule Work.
  cd "$(unix_of "$RULE_CWD")" || e2e_fail "cannot enter $RULE_CWD"
  rule_snapshot rule-before
  local long='C:\Apps'
  while [ ${#long} -lt 250 ]; do long+='\Long Folder Name'; done
  local -a forms=(
    'relative\dir|it is not a full path, and here it would mean C:\Rule Work\relative\dir'
    'C:\|it is the root of drive C:'
    'C:\windows|it is the Windows folder'
    'c:/Windows/System32/Wendrix|it lies inside the Windows folder C:\windows'
    'C:\A\..\..|it is the root of drive C:'
    'C:\Program Files|it is the Program Files folder itself'
    'C:\Apps\what?|the character ? is not allowed'
    'C:\Apps\nul|"nul" is a name Windows keeps for a device'
    '\Apps\Wendrix|it is not a full path, as it names no drive'
    "$long|it is too long"
  )
  local form folder reason
  for form in "${forms[@]}"; do
    folder=${form%%|*}
    reason=${form#*|}
    rule_quiet rule-refused /S "/D=$folder"
    [ "$RULE_STATUS" -eq 2 ] || e2e_fail "/D=$folder ended with $RULE_STATUS, expected 2 (output: $RULE_OUTPUT)"
    grep -qF "cannot be used: $reason" <<<"$RULE_OUTPUT" ||
      e2e_fail "/D=$folder: the console says '$RULE_OUTPUT', not the reason '$reason'"
    echo "/D=$folder -> $RULE_STATUS: $RULE_OUTPUT" >&2
  done
  rule_snapshot rule-after
  unw_expect_same rule-before rule-after "after the refused /D= forms"
  diff "$E2E_RUN/rule-before.cwd" "$E2E_RUN/rule-after.cwd" >&2 || e2e_fail "the current directory changed"
}
E2E_TESTS+=(quiet_refused_destinations)

# ".." resolved before anything is made or written: the log and the entry name the real folder.
# The folder above already holds a file of the user's; the quiet install goes on, and the
# uninstall removes what the installation made and nothing else.
test_quiet_resolves_dots_and_keeps_foreign_files() {
  unw_clean_slate
  local dest='C:\Rule Apps\Wendrix' dest_unix
  dest_unix=$(unix_of "$dest")
  rm -rf "$(unix_of 'C:\Rule Apps')"
  mkdir -p "$dest_unix"
  echo "the user's notes" >"$dest_unix/notes.txt"
  rule_quiet rule-dots /S '/D=C:\Rule Apps\Tools\..\.\Wendrix\'
  [ "$RULE_STATUS" -eq 0 ] || e2e_fail "the quiet install ended with $RULE_STATUS: $RULE_OUTPUT"
  [ ! -e "$(unix_of 'C:\Rule Apps\Tools')" ] || e2e_fail "the folder stepped out of by .. was made"
  local lines
  lines=$(inst_log_lines "$dest_unix/install.log")
  grep -qxF "Copy: $dest\\Wendrix.exe" <<<"$lines" || e2e_fail "the log does not name $dest: $(head -4 <<<"$lines")"
  ! grep -qF '..' <<<"$lines" || e2e_fail "the log names a path with ..: $(grep -F '..' <<<"$lines" | head -2)"
  inst_expect_value "$INST_UNINSTALL_KEY" UninstallString "\"${INST_WINDOWS_DIR}unwend.exe\" \"$dest\\install.log\""
  unw_run_quiet /S "$dest\\install.log"
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "unwend.exe /S ended with $UNW_STATUS"
  [ "$(cat "$dest_unix/notes.txt" 2>/dev/null)" = "the user's notes" ] || e2e_fail "the uninstall removed the user's notes"
  [ "$(ls -A "$dest_unix")" = notes.txt ] || e2e_fail "the uninstall left: $(ls -A "$dest_unix" | tr '\n' ' ')"
  rm -rf "$(unix_of 'C:\Rule Apps')"
}
E2E_TESTS+=(quiet_resolves_dots_and_keeps_foreign_files)

# The error box that the wizard's destination check shows.
rule_error_up() {
  setup_snapshot
  RULE_ERROR=$(e2e_tops "$SETUP_TREE" "Error" | head -1)
  [ -n "$RULE_ERROR" ]
}
rule_error_gone() { ! rule_error_up; }

# Chooses FOLDER in the browse dialog (typed into its path field, then OK).
rule_browse_to() {  # folder
  e2e_key alt+b
  e2e_wait 10 setup_browse_up || e2e_fail "Alt+B opened no browse dialog"
  browse_type_path "$1"
  e2e_key Return
  e2e_wait 10 setup_browse_gone || e2e_fail "OK did not close the browse dialog"
  setup_wait_page 10 destination
}

test_wizard_refuses_root_and_windows() {
  unw_snapshot rule-wizard-before
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/rule-wizard.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  local case folder message shot
  # The box wraps a long text: the start of its first line is looked for.
  for case in 'C:\|root|The folder C:\ cannot be used: it is the root of drive C:' \
    'C:\windows|windows|The folder C:\windows cannot be used: it is the Windows folder.'; do
    IFS='|' read -r folder shot message <<<"$case"
    rule_browse_to "$folder"
    e2e_key alt+n
    e2e_wait 10 rule_error_up || e2e_fail "Next with $folder showed no error box"
    [ -z "$SETUP_CONFIRM" ] || e2e_fail "Next with $folder asked: $(setup_texts "$SETUP_CONFIRM")"
    setup_window_says "$RULE_ERROR" "$message" ||
      e2e_fail "the error box for $folder says: $(setup_texts "$RULE_ERROR")"
    setup_control_visible "$RULE_ERROR" OK || e2e_fail "the error box has no OK: $(setup_texts "$RULE_ERROR")"
    e2e_screenshot "90-refused-$shot" >/dev/null
    e2e_key Return
    e2e_wait 10 rule_error_gone || e2e_fail "OK did not close the error box"
    setup_wait_page 10 destination
    e2e_screenshot "90-refused-$shot-page" >/dev/null
    [ ! -e "$(unix_of "$folder")/install.log" ] || e2e_fail "an install log was written into $folder"
  done
  # Still the page it was: Cancel ends the setup as ever.
  e2e_key alt+c
  setup_expect_confirm "$CANCEL_QUESTION"
  e2e_key alt+y
  e2e_wait_app_exit 15 || e2e_fail "the setup did not end after Cancel"
  unw_snapshot rule-wizard-after
  unw_expect_same rule-wizard-before rule-wizard-after "after the refused folders"
}
E2E_TESTS+=(wizard_refuses_root_and_windows)

test_wizard_asks_once_about_a_foreign_folder() {
  unw_clean_slate
  local dest_unix question
  dest_unix=$(unix_of "$RULE_FOREIGN")
  question="The folder $RULE_FOREIGN is not empty. Install into it anyway?"
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/rule-foreign.out"
  mkdir -p "$dest_unix/old project"
  # Names of its own: a file of the product's name would be replaced, as the question warns.
  echo "someone else's" >"$dest_unix/plans.txt"
  echo "a note" >"$dest_unix/old project/note.txt"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  rule_browse_to "$RULE_FOREIGN"

  # No keeps the page and writes nothing.
  e2e_key alt+n
  setup_expect_confirm "$question"
  e2e_screenshot 90-foreign-question >/dev/null
  inst_answer alt+n
  setup_wait_page 10 destination
  [ ! -e "$dest_unix/install.log" ] || e2e_fail "No to the question wrote a log"

  # Yes goes on to the backup question: the folder exists, so no creation question.
  e2e_key alt+n
  setup_expect_confirm "$question"
  inst_answer alt+y
  setup_expect_confirm "$BACKUP_QUESTION"
  inst_answer alt+n
  setup_expect_confirm "$INST_SHORTCUT_QUESTION"
  inst_answer alt+n
  setup_wait_page 60 finish
  inst_finish_plain
  [ -s "$dest_unix/Wendrix.exe" ] || e2e_fail "the product was not installed into $RULE_FOREIGN"
  grep -qxF "Copy: $RULE_FOREIGN\\Wendrix.exe" < <(inst_log_lines "$dest_unix/install.log") ||
    e2e_fail "the log does not name $RULE_FOREIGN"

  # A second setup into the same folder knows its own installation there: no question.
  local SETUP_SCRATCH_DIRS=()
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/rule-foreign-again.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  rule_browse_to "$RULE_FOREIGN"
  e2e_key alt+n
  setup_expect_confirm "$BACKUP_QUESTION"
  e2e_kill_apps

  unw_run_quiet /S "$RULE_FOREIGN\\install.log"
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "unwend.exe /S ended with $UNW_STATUS"
  [ "$(cat "$dest_unix/plans.txt" 2>/dev/null)" = "someone else's" ] || e2e_fail "the uninstall removed plans.txt"
  [ "$(cat "$dest_unix/old project/note.txt" 2>/dev/null)" = "a note" ] || e2e_fail "the uninstall removed note.txt"
  [ "$(cd "$dest_unix" && find . | LC_ALL=C sort | tr '\n' ' ')" = ". ./old project ./old project/note.txt ./plans.txt " ] ||
    e2e_fail "the uninstall left: $(cd "$dest_unix" && find . | tr '\n' ' ')"
  rm -rf "$dest_unix"
}
E2E_TESTS+=(wizard_asks_once_about_a_foreign_folder)
