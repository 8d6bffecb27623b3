# A vendor's product ("Quillo") installed for the machine or for one user: the configuration's
# Scope and the switches /CURRENTUSER and /ALLUSERS decide the destination, the hive of every
# registry value (none in the other), the shortcuts' folders and the uninstaller's place; each
# installation is removed by the quiet command of its own entry, leaving the prefix as before.
# Wine runs everything as an administrator unless a program is started on a limited token
# (scope/limited.exe does that), and its "runas" raises nothing: a restart taken there finds
# itself without rights again, which must end it rather than restart it once more. When the
# restart is taken is tested natively.
readonly SCOPE_NAME=Quillo
readonly SCOPE_ENTRY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillo Labs/Quillo'  # the derived id
readonly SCOPE_APP_PATHS='Software\Microsoft\Windows\CurrentVersion\App Paths\quillo.exe'

# scope_build SCOPE [LINES]: Quillo-SCOPE.exe, a product whose configuration says Scope=SCOPE
# and holds the further configuration LINES (each ending in CR LF).
scope_build() {
  local dir=$E2E_RUN/quillo-$1
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  rm -rf "$dir" && mkdir -p "$dir/product" || e2e_fail "cannot make $dir"
  builder_unpack_setup "$E2E_SETUP_EXE" "$E2E_WPAK" "$dir/stub" || e2e_fail "cannot unpack the stub's archive"
  cp "$dir/stub/files/Wendrix.exe" "$dir/product/quillo.exe"
  echo "notes of Quillo" >"$dir/product/notes.txt"
  printf '[Setup]\r\nProgramName=%s\r\nProgramVersion=2.0\r\nPublisher=Quillo Labs\r\nExeName=quillo.exe\r\nScope=%s\r\n%s' \
    "$SCOPE_NAME" "$1" "${2:-}" >"$dir/quillo.ini"
  "$E2E_WPAK" setup -c "$dir/quillo.ini" -o "$E2E_RUN/Quillo-$1.exe" --stub "$E2E_SETUP_EXE" "$dir/product" >&2 ||
    e2e_fail "wpak setup of Quillo ($1) failed"
  # Its uninstaller as the archive holds it: ours with the product's version information, the
  # same for either scope.
  builder_unpack_setup "$E2E_RUN/Quillo-$1.exe" "$E2E_WPAK" "$dir/built" &&
    cp "$dir/built/files/Uninstall $SCOPE_NAME.exe" "$E2E_RUN/quillo-uninstaller.exe" || e2e_fail "cannot unpack Quillo ($1)"
}

# The key's values as "name<TAB>value" lines, in both hives' reg export form.
scope_values() {  # HKLM|HKCU key
  vend_reg_values "$1\\$2"
}

# The prefix's files (the uninstallers moved out to the temporary folder aside) and both hives'
# keys of the product.
scope_snapshot() {  # name
  unw_listing | grep -Ev '^\./users/[^/]+/Temp/unw[0-9a-fA-F]+\.tmp$' >"$E2E_RUN/scope-$1.files"
  local hive key
  for hive in HKLM HKCU; do
    for key in "$SCOPE_ENTRY" "$SCOPE_APP_PATHS" 'Software\Classes\ftp'; do
      echo "[$hive\\$key]"
      scope_reg_listing "$hive\\$key"
    done
  done >"$E2E_RUN/scope-$1.reg"
}

# The prefix's files and the scope's keys as they were at the "before" snapshot; WHEN names the
# moment in the failure.
scope_expect_as_before() {  # when
  scope_snapshot after
  diff "$E2E_RUN/scope-before.files" "$E2E_RUN/scope-after.files" >&2 || e2e_fail "files differ $1"
  diff "$E2E_RUN/scope-before.reg" "$E2E_RUN/scope-after.reg" >&2 || e2e_fail "registry differs $1"
}

# What reg prints of KEY and below. Wine's start of reg.exe fails now and then on a loaded
# machine ("ShellExecuteEx failed: Internal error"): that is tried again, not taken as the key's text.
scope_reg_listing() {  # key
  local out try
  for try in 1 2 3; do
    out=$(unw_wine reg query "$1" /s 2>/dev/null | tr -d '\r' | grep -v '^$')
    grep -q 'ShellExecuteEx failed' <<<"$out" || break
    sleep 1
  done
  printf '%s\n' "$out"
}

scope_clean_slate() {
  local hive command
  for hive in HKCU HKLM; do
    command=$(scope_values "$hive" "$SCOPE_ENTRY" 2>/dev/null | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
    if [ -n "$command" ]; then
      e2e_start_app "$E2E_RUN/scope-clean.out" "$(unix_of "$(sed -E 's/^"([^"]+)".*$/\1/' <<<"$command")")" /S \
        "$(sed -E 's/^.* "([^"]+)"$/\1/' <<<"$command")"
      e2e_wait_app_exit 120
    fi
    unw_wine reg delete "$hive\\$SCOPE_ENTRY" /f >/dev/null 2>&1
    unw_wine reg delete "$hive\\$SCOPE_APP_PATHS" /f >/dev/null 2>&1
  done
  rm -rf "$(unix_of 'C:\Program Files\Quillo')" "$(unix_of "$(scope_user_programs)\\Quillo")"
  # The user's programs folder is the system's, as Program Files is: it stays after a removal.
  mkdir -p "$(unix_of "$(scope_user_programs)")"
}

# The user's own programs folder: %LOCALAPPDATA%\Programs.
scope_user_programs() {
  local local_app_data
  local_app_data=$(unw_shell_folder 'Local AppData')
  [ -n "$local_app_data" ] || e2e_fail "no Local AppData shell folder"
  echo "$local_app_data\\Programs"
}

# The scope's default destination.
scope_destination() {  # user|machine
  if [ "$1" = user ]; then
    echo "$(scope_user_programs)\\$SCOPE_NAME"
  else
    echo "C:\\Program Files\\$SCOPE_NAME"
  fi
}

# A quiet install with the given switches, then scope_check_and_remove.
scope_install_and_check() {  # setup-scope expected-scope switch...
  local built=$1 scope=$2
  shift 2
  e2e_start_app "$E2E_RUN/scope-install.out" "$E2E_RUN/Quillo-$built.exe" /S "$@"
  e2e_wait_app_exit 180 || e2e_fail "the quiet install ($built $*) did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] ||
    e2e_fail "the quiet install ($built $*) ended with $E2E_APP_STATUS: $(tail -3 "$E2E_RUN/scope-install.out")"
  scope_check_and_remove "$scope"
}

# An installation into the scope's default destination D: the entry, App Paths, files, log line
# and shortcuts in the expected places and nothing in the other hive; then removed by its own
# entry's quiet command, leaving the prefix as the "before" snapshot.
scope_check_and_remove() {  # expected-scope
  local scope=$1 d hive other
  d=$(scope_destination "$scope")
  if [ "$scope" = user ]; then hive=HKCU other=HKLM; else hive=HKLM other=HKCU; fi
  local dest values
  dest=$(unix_of "$d")
  [ -f "$dest/quillo.exe" ] && [ -f "$dest/notes.txt" ] || e2e_fail "the product is not in $d"
  cmp -s "$E2E_RUN/quillo-uninstaller.exe" "$dest/Uninstall $SCOPE_NAME.exe" ||
    e2e_fail "no uninstaller in $d"
  [ ! -e "$(unix_of "$INST_WINDOWS_DIR")/Uninstall $SCOPE_NAME.exe" ] || e2e_fail "an uninstaller in Windows"
  if [ "$scope" = user ]; then
    [ ! -e "$(unix_of 'C:\Program Files')/$SCOPE_NAME" ] || e2e_fail "a folder below Program Files"
    grep -qxF $'Scope: user\r' "$dest/install.log" || e2e_fail "the log does not say its scope"
  else
    [ ! -e "$(unix_of "$(scope_user_programs)")/$SCOPE_NAME" ] || e2e_fail "a folder below the user's programs"
    ! grep -q '^Scope: ' "$dest/install.log" || e2e_fail "a machine-wide log with a scope line"
  fi

  values=$(scope_values "$hive" "$SCOPE_ENTRY") || e2e_fail "no uninstall entry under $hive"
  local name want
  for name in DisplayName UninstallString QuietUninstallString DisplayVersion Publisher InstallLocation \
    DisplayIcon InstallDate EstimatedSize NoModify NoRepair; do
    grep -q "^$name	" <<<"$values" || e2e_fail "the entry under $hive lacks $name"
  done
  want="QuietUninstallString	\"$d\\Uninstall $SCOPE_NAME.exe\" /S \"$d\\install.log\""
  grep -qxF "$want" <<<"$values" || e2e_fail "the entry reads: $(grep Quiet <<<"$values")"
  grep -qxF "InstallLocation	$d" <<<"$values" || e2e_fail "the entry's location: $(grep Location <<<"$values")"
  local program
  program=$(unw_wine reg query "$hive\\$SCOPE_APP_PATHS" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
  [ "$program" = "$d\\quillo.exe" ] || e2e_fail "App Paths under $hive names '$program'"
  for name in "$SCOPE_ENTRY" "$SCOPE_APP_PATHS"; do
    ! unw_wine reg query "$other\\$name" >/dev/null 2>&1 || e2e_fail "$other\\$name exists"
  done

  # The shortcuts in the user's own folders, the uninstall one running the uninstaller in place.
  local programs link read
  programs=$(unw_shell_folder Programs)
  for link in "$(unw_shell_folder Desktop)\\$SCOPE_NAME.lnk" "$programs\\$SCOPE_NAME\\$SCOPE_NAME.lnk" \
    "$programs\\$SCOPE_NAME\\Uninstall $SCOPE_NAME.lnk"; do
    [ -f "$(unix_of "$link")" ] || e2e_fail "no shortcut $link"
    grep -qxF "CreateFile: $link"$'\r' "$dest/install.log" || e2e_fail "the log does not name $link"
  done
  read=$(inst_read_link "$programs\\$SCOPE_NAME\\Uninstall $SCOPE_NAME.lnk")
  grep -qF "path=$d\\Uninstall $SCOPE_NAME.exe" <<<"$read" || e2e_fail "the uninstall shortcut reads $read"
  [ -z "${SCOPE_FTP_HANDLER:-}" ] || scope_check_ftp_handler "$hive" "$d\\quillo.exe"

  # Removed by its own entry's quiet command, found in the scope's hive.
  local command
  command=$(scope_values "$hive" "$SCOPE_ENTRY" | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
  e2e_start_app "$E2E_RUN/scope-remove.out" "$(unix_of "$(sed -E 's/^"([^"]+)" \/S "([^"]+)"$/\1/' <<<"$command")")" \
    /S "$(sed -E 's/^"([^"]+)" \/S "([^"]+)"$/\2/' <<<"$command")"
  e2e_wait_app_exit 120 || e2e_fail "the quiet uninstaller did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] ||
    e2e_fail "the quiet uninstaller ended with $E2E_APP_STATUS: $(tr -d '\r' <"$E2E_RUN/scope-remove.out" | tail -3)"
  scope_expect_as_before "after the removal"
  [ "$scope" != user ] || scope_check_copy_deleted_at_logon
}

scope_run_logon_command() {  # processor copy: true once the copy is gone
  unw_wine "$1" /d /c del /f /q "$2" >/dev/null 2>&1
  [ ! -e "$(unix_of "$2")" ]
}

# One user's uninstaller, moved out of the destination into the temporary folder, is deleted at
# the user's next logon by the user's RunOnce entry: its command is run here as the logon would.
scope_check_copy_deleted_at_logon() {
  local run_once='HKCU\Software\Microsoft\Windows\CurrentVersion\RunOnce' values line name command
  values=$(vend_reg_values "$run_once") || e2e_fail "the user has no RunOnce key"
  grep -q "^Uninstall $SCOPE_NAME (unw" <<<"$values" || e2e_fail "no RunOnce entry deletes the uninstaller's copy: $values"
  while IFS= read -r line; do
    name=${line%%$'\t'*} command=${line#*$'\t'}
    [[ "$command" =~ ^\"([^\"]+)\"\ /d\ /c\ del\ /f\ /q\ \"([^\"]+)\"$ ]] || e2e_fail "the RunOnce entry reads $command"
    local processor=${BASH_REMATCH[1]} copy=${BASH_REMATCH[2]}
    cmp -s "$E2E_RUN/quillo-uninstaller.exe" "$(unix_of "$copy")" || e2e_fail "the entry names $copy, not the copy"
    # The logon comes long after the uninstaller has ended; Wine may hold its image a moment longer.
    e2e_wait 20 scope_run_logon_command "$processor" "$copy" || e2e_fail "the entry's command left $copy"
    unw_wine reg delete "$run_once" /v "$name" /f >/dev/null 2>&1 || e2e_fail "cannot delete the RunOnce entry $name"
  done < <(grep "^Uninstall $SCOPE_NAME (unw" <<<"$values")
}

# The ftp command read from the classes of HIVE (HKLM or HKCU); empty when there is none.
scope_ftp_command() {  # hive
  unw_wine reg query "$1\\Software\\Classes\\ftp\\shell\\open\\command" /ve 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *(Default) *REG_SZ *//p'
}

# While installed with the ftp handler: the program is the handler in the scope's classes, and
# one user's installation leaves the machine's handler as it was.
scope_check_ftp_handler() {  # hive program
  local want="\"$2\" \"%1\"" got
  got=$(scope_ftp_command "$1")
  [ "$got" = "$want" ] || e2e_fail "the ftp command under $1 reads '$got', not '$want'"
  if [ "$1" = HKCU ]; then
    got=$(scope_ftp_command HKLM)
    [ "$got" = "$SCOPE_MACHINE_FTP" ] || e2e_fail "the machine's ftp command became '$got'"
  fi
}

test_scope_machine_product_for_the_current_user() {
  scope_build machine
  scope_clean_slate
  scope_snapshot before
  scope_install_and_check machine user /CURRENTUSER
}
E2E_TESTS+=(scope_machine_product_for_the_current_user)

test_scope_user_product_without_and_with_allusers() {
  scope_build user
  scope_clean_slate
  scope_snapshot before
  scope_install_and_check user user
  scope_install_and_check user machine /ALLUSERS
}
E2E_TESTS+=(scope_user_product_without_and_with_allusers)

# Both scope switches together are a bad command line: nothing is installed.
test_scope_contradictory_switches() {
  scope_build user
  scope_clean_slate
  scope_snapshot before
  e2e_start_app "$E2E_RUN/scope-both.out" "$E2E_RUN/Quillo-user.exe" /S /CURRENTUSER /ALLUSERS
  e2e_wait_app_exit 60 || e2e_fail "the setup did not end"
  [ "$E2E_APP_STATUS" -eq 2 ] || e2e_fail "the setup ended with $E2E_APP_STATUS, not 2"
  scope_expect_as_before "after the refused switches"
}
E2E_TESTS+=(scope_contradictory_switches)

# One user's installation takes over the ftp protocol in the user's own classes; its removal
# deletes what it made there (the user had no handler of their own), so the machine's handler,
# untouched throughout, is the user's again.
test_scope_user_ftp_handler() {
  scope_build user $'RegisterExt=1\r\n'
  scope_clean_slate
  SCOPE_MACHINE_FTP=$(scope_ftp_command HKLM)
  [ -n "$SCOPE_MACHINE_FTP" ] || e2e_fail "the prefix has no machine-wide ftp handler to keep"
  [ -z "$(scope_ftp_command HKCU)" ] || e2e_fail "the user has an ftp handler of their own already"
  scope_snapshot before
  SCOPE_FTP_HANDLER=1 scope_install_and_check user user
  [ "$(scope_ftp_command HKLM)" = "$SCOPE_MACHINE_FTP" ] || e2e_fail "the machine's ftp handler changed"
  ! unw_wine reg query 'HKCU\Software\Classes\ftp' >/dev/null 2>&1 || e2e_fail "HKCU\Software\Classes\ftp is left"
}
E2E_TESTS+=(scope_user_ftp_handler)

# Through the wizard with /CURRENTUSER, a product made for the machine: the destination page
# offers the user's own programs folder, the installation writes under HKCU alone, and the
# removal leaves the prefix as it was.
test_scope_wizard_for_the_current_user() {
  # A README, whose box on the finish page is how the harness knows that page.
  scope_build machine $'ReadmeFile=notes.txt\r\n'
  scope_clean_slate
  scope_snapshot before
  local d SETUP_CAPTION="$SCOPE_NAME 2.0 Setup"
  d=$(scope_destination user)
  e2e_park_pointer
  e2e_start_app "$E2E_LOGS/scope-wizard.out" "$E2E_RUN/Quillo-machine.exe" /CURRENTUSER
  e2e_wait "$E2E_WINDOW_TIMEOUT" setup_up || e2e_fail "the background window and the wizard did not appear"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key alt+n
  inst_answer_first_install_questions "$d"
  setup_wait_page 60 finish
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the setup ended with $E2E_APP_STATUS"
  scope_check_and_remove user
}
E2E_TESTS+=(scope_wizard_for_the_current_user)

# limited.exe, built next to the harness's tools: runs a program without administrator rights.
scope_build_limited() {
  local src=$E2E_SOURCES/scope/limited.cpp out=$E2E_TOOLS/limited.exe
  if [ ! -f "$out" ] || [ "$src" -nt "$out" ]; then
    x86_64-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -Werror -static -municode -mconsole -o "$out" "$src" ||
      e2e_fail "cannot build limited.exe"
  fi
}

# Started without rights: the machine-wide install restarts itself through "runas", which here
# gives no rights, so the restarted copy stops (exit 1, passed on by the first; its reason goes
# to a console the restarted copy does not have), nothing installed and no further copy
# started; with /CURRENTUSER the install asks nothing and succeeds.
test_scope_setup_without_rights() {
  scope_build machine
  scope_build_limited
  scope_clean_slate
  scope_snapshot before
  local setup="Z:${E2E_RUN//\//\\}\\Quillo-machine.exe"
  e2e_start_app "$E2E_RUN/scope-limited.out" "$E2E_TOOLS/limited.exe" "$setup" /S
  e2e_wait_app_exit 120 || e2e_fail "the setup without rights did not end"
  [ "$E2E_APP_STATUS" -eq 1 ] ||
    e2e_fail "the setup without rights ended with $E2E_APP_STATUS: $(tr -d '\r' <"$E2E_RUN/scope-limited.out" | tail -3)"
  scope_expect_as_before "after the setup without rights"

  e2e_start_app "$E2E_RUN/scope-install.out" "$E2E_TOOLS/limited.exe" "$setup" /S /CURRENTUSER
  e2e_wait_app_exit 180 || e2e_fail "the per-user install without rights did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] ||
    e2e_fail "the per-user install without rights ended with $E2E_APP_STATUS: $(tail -3 "$E2E_RUN/scope-install.out")"
  scope_check_and_remove user
}
E2E_TESTS+=(scope_setup_without_rights)
