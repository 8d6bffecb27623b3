# [Run] and [UninstallRun] with a product of their own ("Runex"), whose programs are the probe
# tests/e2e/runprobe/runprobe.c: it writes a line to C:\runex-marks.txt (saying whether the
# product's file is there at that moment) and exits with the code it is given. A quiet install
# whose programs exit 0 and 3010 ends with 3010 and skips the entry whose OnlyIfFileMissing file
# is present; /POSTINSTALL runs the checked postinstall program; the uninstaller runs its program
# before it removes anything. A program that exits 5 takes the whole installation back and is
# named. The wizard's finish page shows the postinstall check boxes (photographed) and Finish
# runs the checked one.
readonly RUN_NAME=Runex
readonly RUN_ENTRY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Runex Works/Runex'
readonly RUN_DEST='C:\Program Files\Runex'
readonly RUN_MARKS='C:\runex-marks.txt'
# Wine hands the Unix parent the low 8 bits of a Windows exit code: 3010 arrives as 194.
readonly RUN_RESTART_STATUS=$((3010 % 256))

# run_build NAME: Runex-NAME.exe, its [Run] and [UninstallRun] lines read from stdin.
run_build() {
  local dir=$E2E_RUN/runex-$1 probe=$E2E_TOOLS/runprobe.exe
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  if [ ! -f "$probe" ] || [ "$E2E_SOURCES/runprobe/runprobe.c" -nt "$probe" ]; then
    x86_64-w64-mingw32-gcc -O1 -Wall -Wextra -Werror -static -municode -o "$probe" "$E2E_SOURCES/runprobe/runprobe.c" ||
      e2e_fail "cannot build runprobe.exe"
  fi
  rm -rf "$dir" && mkdir -p "$dir/product" || e2e_fail "cannot make $dir"
  cp "$probe" "$dir/product/runprobe.exe"
  echo "Runex" >"$dir/product/runex.txt"
  { printf '[Setup]\nProgramName=%s\nProgramVersion=1.0\nPublisher=Runex Works\nExeName=runprobe.exe\nShortcutDesktop=False\n\n' \
      "$RUN_NAME"
    cat; } | sed 's/$/\r/' >"$dir/runex.ini"
  "$E2E_WPAK" setup -c "$dir/runex.ini" -o "$E2E_RUN/Runex-$1.exe" --stub "$E2E_SETUP_EXE" "$dir/product" >&2 ||
    e2e_fail "wpak setup of Runex $1 failed"
}

run_marks() { tr -d '\r' <"$(unix_of "$RUN_MARKS")" 2>/dev/null | paste -sd, -; }
run_marks_are() { [ "$(run_marks)" = "$1" ]; }

run_clean_slate() {
  local command
  command=$(vend_reg_values "HKLM\\$RUN_ENTRY" 2>/dev/null | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
  if [ -n "$command" ]; then
    e2e_start_app "$E2E_RUN/run-clean.out" "$(unix_of "$(sed -E 's/^"([^"]+)".*$/\1/' <<<"$command")")" /S \
      "$(sed -E 's/^.* "([^"]+)"$/\1/' <<<"$command")"
    e2e_wait_app_exit 60
  fi
  unw_wine reg delete "HKLM\\$RUN_ENTRY" /f >/dev/null 2>&1
  rm -rf "$(unix_of "$RUN_DEST")" "$(unix_of "$RUN_MARKS")"
}

run_quiet() {  # name expected-status switch...
  e2e_start_app "$E2E_RUN/run-$1.out" "$E2E_RUN/Runex-$1.exe" /S "${@:3}"
  e2e_wait_app_exit 120 || e2e_fail "the quiet install of Runex-$1 did not end"
  [ "$E2E_APP_STATUS" -eq "$2" ] ||
    e2e_fail "the quiet install of Runex-$1 ended with $E2E_APP_STATUS, not $2: $(tr -d '\r' <"$E2E_RUN/run-$1.out" | tail -3)"
}

run_remove() {  # expected-status
  local command
  command=$(vend_reg_values "HKLM\\$RUN_ENTRY" | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
  [ -n "$command" ] || e2e_fail "no uninstall entry"
  e2e_start_app "$E2E_RUN/run-remove.out" "$(unix_of "$(sed -E 's/^"([^"]+)".*$/\1/' <<<"$command")")" /S \
    "$(sed -E 's/^.* "([^"]+)"$/\1/' <<<"$command")"
  e2e_wait_app_exit 60 || e2e_fail "the uninstaller did not end"
  [ "$E2E_APP_STATUS" -eq "$1" ] ||
    e2e_fail "the uninstaller ended with $E2E_APP_STATUS, not $1: $(tr -d '\r' <"$E2E_RUN/run-remove.out" | tail -3)"
}

test_run_programs_exit_codes_and_removal() {
  run_build ok <<'EOF'
[Run]
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt first ""{app}\runex.txt"""; StatusMsg: "Installing the runtime..."
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt skipped"; OnlyIfFileMissing: "{sys}\kernel32.dll"
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt missing"; OnlyIfFileMissing: "{sys}\runex-none.dll"
Filename: "{app}\runprobe.exe"; Parameters: "3010 C:\runex-marks.txt second"; Flags: runhidden
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt post"; Description: "Post"; Flags: postinstall
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt unchecked"; Description: "Not this"; Flags: postinstall unchecked

[UninstallRun]
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt uninstall ""{app}\runex.txt"""; Flags: runhidden
EOF
  run_clean_slate
  run_quiet ok "$RUN_RESTART_STATUS"
  [ "$(run_marks)" = "first present,missing,second" ] || e2e_fail "the programs wrote: $(run_marks)"
  grep -qxF "UninstallRun: H|$RUN_DEST\\runprobe.exe||0 C:\\runex-marks.txt uninstall \"$RUN_DEST\\runex.txt\""$'\r' \
    "$(unix_of "$RUN_DEST")/install.log" || e2e_fail "the log's UninstallRun lines: $(grep '^UninstallRun' "$(unix_of "$RUN_DEST")/install.log")"

  # The uninstaller's program runs while the product's files are still there.
  rm -f "$(unix_of "$RUN_MARKS")"
  run_remove 0
  [ "$(run_marks)" = "uninstall present" ] || e2e_fail "the uninstaller's program wrote: $(run_marks)"
  [ ! -e "$(unix_of "$RUN_DEST")" ] || e2e_fail "the product was not removed"

  # /POSTINSTALL: the postinstall program that would be checked, after the others.
  rm -f "$(unix_of "$RUN_MARKS")"
  run_quiet ok "$RUN_RESTART_STATUS" /POSTINSTALL
  [ "$(run_marks)" = "first present,missing,second,post" ] || e2e_fail "with /POSTINSTALL the programs wrote: $(run_marks)"
  run_remove 0
}
E2E_TESTS+=(run_programs_exit_codes_and_removal)

test_run_failing_program_takes_everything_back() {
  run_build fail <<'EOF'
[Run]
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt first"
Filename: "{app}\runprobe.exe"; Parameters: "5 C:\runex-marks.txt failing ""{app}\runex.txt"""
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt never"
EOF
  run_clean_slate
  run_quiet fail 1
  [ "$(run_marks)" = "first,failing present" ] || e2e_fail "the programs wrote: $(run_marks)"
  grep -qF "The program $RUN_DEST\\runprobe.exe ended with exit code 5" "$E2E_RUN/run-fail.out" ||
    e2e_fail "the failure says: $(tr -d '\r' <"$E2E_RUN/run-fail.out")"
  grep -qF "Nothing was changed on this computer." "$E2E_RUN/run-fail.out" ||
    e2e_fail "no word of the rollback: $(tr -d '\r' <"$E2E_RUN/run-fail.out")"
  [ ! -e "$(unix_of "$RUN_DEST")" ] || e2e_fail "the failed installation left $RUN_DEST: $(ls "$(unix_of "$RUN_DEST")")"
  ! unw_wine reg query "HKLM\\$RUN_ENTRY" >/dev/null 2>&1 || e2e_fail "the failed installation left its uninstall entry"
}
E2E_TESTS+=(run_failing_program_takes_everything_back)

run_finish_up() {
  setup_snapshot
  [ -n "$SETUP_WIZARD" ] && setup_control_visible "$SETUP_WIZARD" "$FINISH_CAPTION"
}

run_checked() {  # text: "1" checked, "0" not, "" no such box shown
  setup_snapshot
  local line
  line=$(setup_control "$SETUP_WIZARD" "$1")
  [ "$(e2e_field "$line" vis)" = 1 ] && e2e_field "$line" check
}

test_run_postinstall_on_the_finish_page() {
  run_build post <<'EOF'
[Run]
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt inside"
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt launched"; Description: "&Launch the Runex probe"; Flags: postinstall runasoriginaluser
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt notes"; Description: "Open the Runex &notes"; Flags: postinstall unchecked
Filename: "{app}\runprobe.exe"; Parameters: "0 C:\runex-marks.txt hidden"; Description: "Never shown"; Flags: postinstall; OnlyIfFileMissing: "{app}\runex.txt"
EOF
  run_clean_slate
  local SETUP_CAPTION="$RUN_NAME 1.0 Setup" DEFAULT_DESTINATION=$RUN_DEST
  setup_start "$E2E_RUN/Runex-post.exe" "$E2E_LOGS/run-post.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key alt+n
  setup_expect_confirm "$(creation_question "$RUN_DEST")"
  inst_answer alt+y
  setup_expect_confirm "$BACKUP_QUESTION"
  inst_answer alt+n
  setup_expect_confirm "$INST_SHORTCUT_QUESTION"
  inst_answer alt+n
  e2e_wait 60 run_finish_up || { setup_expect_no_error_box; e2e_fail "no finish page"; }
  [ "$(run_marks)" = "inside" ] || e2e_fail "during the installation the programs wrote: $(run_marks)"
  [ "$(run_checked "&Launch the Runex probe")" = 1 ] || e2e_fail "the launch box: $(setup_control "$SETUP_WIZARD" "&Launch the Runex probe")"
  [ "$(run_checked "Open the Runex &notes")" = 0 ] || e2e_fail "the notes box: $(setup_control "$SETUP_WIZARD" "Open the Runex &notes")"
  [ -z "$(run_checked "Never shown")" ] || e2e_fail "the box of an entry whose file is present shows"
  e2e_screenshot 93-finish-postinstall >/dev/null
  # The program's own box would start runprobe.exe without arguments; only the postinstall ones count.
  inst_click_control "$SETUP_WIZARD" "$FINISH_CAPTION"
  e2e_wait_app_exit 30 || { e2e_screenshot 93-after-finish >/dev/null; e2e_fail "Finish did not end the setup"; }
  e2e_wait 10 run_marks_are "inside,launched" || e2e_fail "after Finish the programs wrote: $(run_marks)"
  run_remove 0
}
E2E_TESTS+=(run_postinstall_on_the_finish_page)
