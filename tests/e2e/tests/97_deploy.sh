# Deployment: the administrator's log (/LOG) of a quiet install and of its removal, read back
# (default names in the temporary folder, the first free number taken; named files; every line
# timed, UTF-8; the steps and the exit code), and one setup of a product at a time: a quiet
# second copy waits for the first and goes on when it ends, or gives up after its bounded wait
# with 1618 and changes nothing.
readonly DEPLOY_NAME=Dexo
readonly DEPLOY_ENTRY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Dexo Works/Dexo'

# Dexo.exe: a product for the current user (no rights needed), with a README so that the
# wizard's finish page is known.
deploy_build() {
  local dir=$E2E_RUN/dexo
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  rm -rf "$dir" && mkdir -p "$dir/product" || e2e_fail "cannot make $dir"
  builder_unpack_setup "$E2E_SETUP_EXE" "$E2E_WPAK" "$dir/stub" || e2e_fail "cannot unpack the stub's archive"
  cp "$dir/stub/files/Wendrix.exe" "$dir/product/dexo.exe"
  echo "notes of Dexo" >"$dir/product/notes.txt"
  printf '[Setup]\r\nProgramName=%s\r\nProgramVersion=3.1\r\nPublisher=Dexo Works\r\nExeName=dexo.exe\r\nScope=user\r\nReadmeFile=notes.txt\r\n' \
    "$DEPLOY_NAME" >"$dir/dexo.ini"
  "$E2E_WPAK" setup -c "$dir/dexo.ini" -o "$E2E_RUN/Dexo.exe" --stub "$E2E_SETUP_EXE" "$dir/product" >&2 ||
    e2e_fail "wpak setup of Dexo failed"
}

# The user's temporary folder, where Wine keeps it (C:\users\NAME\Temp) or Windows does.
deploy_temp() {
  local dir
  for dir in "$E2E_PREFIX"/drive_c/users/*/Temp "$E2E_PREFIX"/drive_c/users/*/AppData/Local/Temp; do
    [ -d "$dir" ] && { echo "$dir"; return 0; }
  done
  e2e_fail "no temporary folder in the prefix"
}

deploy_default_logs() {  # kind: the default logs in the temporary folder, oldest name first
  find "$(deploy_temp)" -maxdepth 1 -name "$1 ????-??-?? #???.txt" | LC_ALL=C sort
}

deploy_entry_value() {  # name
  unw_wine reg query "$DEPLOY_ENTRY" /v "$1" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

# Removes an earlier Dexo with its own quiet command and the logs of earlier runs.
deploy_clean_slate() {
  local command
  command=$(deploy_entry_value QuietUninstallString)
  if [ -n "$command" ]; then
    e2e_start_app "$E2E_RUN/deploy-clean.out" "$(unix_of "$(sed -E 's/^"([^"]+)".*$/\1/' <<<"$command")")" /S \
      "$(sed -E 's/^.* "([^"]+)"$/\1/' <<<"$command")"
    e2e_wait_app_exit 120
  fi
  unw_wine reg delete "$DEPLOY_ENTRY" /f >/dev/null 2>&1
  rm -f "$(deploy_temp)"/Setup\ Log\ *.txt "$(deploy_temp)"/Uninstall\ Log\ *.txt "$E2E_PREFIX"/drive_c/dexo-*.txt
}

# The log's lines without their times; fails unless every line has a time and the whole is UTF-8
# with CR LF line ends.
deploy_log_text() {  # unix path
  python3 - "$1" <<'PY'
import re, sys
data = open(sys.argv[1], "rb").read()
text = data.decode("utf-8")
assert text.endswith("\r\n"), "the log does not end with CR LF"
for line in text[:-2].split("\r\n"):
    m = re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}   (.*)", line)
    assert m, "a line without its time: %r" % line
    print(m.group(1))
PY
}

deploy_expect_lines() {  # file what pattern...: each pattern (grep -E) matches a line
  local file=$1 what=$2 text pattern
  text=$(deploy_log_text "$file") || e2e_fail "the $what log is not well formed: $file"
  shift 2
  for pattern in "$@"; do
    grep -qE -- "$pattern" <<<"$text" || { echo "$text" >&2; e2e_fail "the $what log lacks a line like: $pattern"; }
  done
}

deploy_quiet() {  # expected-status name switch...
  local expected=$1 name=$2
  shift 2
  e2e_start_app "$E2E_RUN/deploy-$name.out" "$E2E_RUN/Dexo.exe" "$@"
  e2e_wait_app_exit 120 || e2e_fail "the $name setup did not end"
  [ "$E2E_APP_STATUS" -eq "$expected" ] ||
    e2e_fail "the $name setup ended with $E2E_APP_STATUS, expected $expected: $(tr -d '\r' <"$E2E_RUN/deploy-$name.out" | tail -3)"
}

test_deploy_logs_of_install_and_removal() {
  deploy_build
  deploy_clean_slate
  deploy_quiet 0 first /VERYSILENT /LOG
  local logs dest
  mapfile -t logs < <(deploy_default_logs "Setup Log")
  [ "${#logs[@]}" -eq 1 ] || e2e_fail "expected one setup log in the temporary folder, found: ${logs[*]}"
  [[ "${logs[0]}" == *"Setup Log $(date +%Y-%m-%d) #001.txt" ]] || e2e_fail "the log's name: ${logs[0]}"
  dest=$(deploy_entry_value InstallLocation)
  [ -n "$dest" ] || e2e_fail "Dexo was not installed"
  local d=${dest//\\/\\\\}
  deploy_expect_lines "${logs[0]}" install '^Setup of Dexo 3\.1$' '^Setup program: [A-Z]:\\.*Dexo\.exe$' \
    '^Command line: /VERYSILENT /LOG$' '^Windows: [0-9]+\.[0-9]+ build [0-9]+, 64-bit$' '^Scope: the current user$' \
    '^Rights: (administrator|standard user)$' "^Installing into $d$" "^File written: $d\\\\dexo\\.exe$" \
    "^File written: $d\\\\install\\.log$" \
    "^Registry value: HKCU\\\\Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\Dexo Works/Dexo \\[DisplayName\\] = \"Dexo\"$" \
    '^Shortcut: .*\.lnk to .*dexo\.exe$' '^Installation complete$' '^Exit code: 0 \(installed\)$'
  [ "$(deploy_log_text "${logs[0]}" | tail -1)" = "Exit code: 0 (installed)" ] || e2e_fail "the exit code is not the last line"

  # Again over the installation: the next free name, the first log left as it was; the files
  # replaced are set aside and dropped.
  cp "${logs[0]}" "$E2E_RUN/deploy-first.txt"
  deploy_quiet 0 second /S /LOG
  mapfile -t logs < <(deploy_default_logs "Setup Log")
  [ "${#logs[@]}" -eq 2 ] && [[ "${logs[1]}" == *" #002.txt" ]] || e2e_fail "the second log's name: ${logs[*]}"
  cmp -s "${logs[0]}" "$E2E_RUN/deploy-first.txt" || e2e_fail "the second setup changed the first one's log"
  deploy_expect_lines "${logs[1]}" reinstall "^Set aside: $d\\\\dexo\\.exe as $d\\\\dexo\\.exe\\.~old$" \
    "^Replaced file dropped: $d\\\\dexo\\.exe\\.~old$"

  # A named file is written where it is named, a file already there replaced.
  echo "an older log" >"$E2E_PREFIX/drive_c/dexo-setup.txt"
  deploy_quiet 0 named /S '/LOG=C:\dexo-setup.txt'
  deploy_expect_lines "$E2E_PREFIX/drive_c/dexo-setup.txt" named '^Command line: /S /LOG=C:\\dexo-setup\.txt$' \
    '^Exit code: 0 \(installed\)$'
  ! grep -q 'an older log' "$E2E_PREFIX/drive_c/dexo-setup.txt" || e2e_fail "the named log was appended to"

  # The removal's own log, by the entry's quiet command with /LOG added.
  local command program
  command=$(deploy_entry_value QuietUninstallString)
  program=$(sed -E 's/^"([^"]+)".*$/\1/' <<<"$command")

  # An uninstaller whose log cannot be made says so and removes nothing.
  e2e_start_app "$E2E_RUN/deploy-badlog.out" "$(unix_of "$program")" /S '/LOG=C:\nosuchfolder\x.txt' "$dest\\install.log"
  e2e_wait_app_exit 60 || e2e_fail "the uninstaller with a bad /LOG did not end"
  [ "$E2E_APP_STATUS" -eq 2 ] || e2e_fail "a log that cannot be made ended with $E2E_APP_STATUS"
  grep -q 'Cannot write the log' "$E2E_RUN/deploy-badlog.out" || e2e_fail "no reason: $(tr -d '\r' <"$E2E_RUN/deploy-badlog.out")"
  [ "$(deploy_entry_value DisplayName)" = Dexo ] || e2e_fail "the uninstaller without its log removed the entry"

  e2e_start_app "$E2E_RUN/deploy-remove.out" "$(unix_of "$program")" /S '/LOG=C:\dexo-removal.txt' "$dest\\install.log"
  e2e_wait_app_exit 120 || e2e_fail "the uninstaller did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the uninstaller ended with $E2E_APP_STATUS: $(tr -d '\r' <"$E2E_RUN/deploy-remove.out")"
  deploy_expect_lines "$E2E_PREFIX/drive_c/dexo-removal.txt" removal '^Uninstaller: .*Uninstall Dexo\.exe$' \
    "^Command line: /S /LOG=C:\\\\dexo-removal\\.txt \"?$d\\\\install\\.log\"?$" '^Rights: ' "^Removing Dexo from $d$" \
    '^Scope: the current user$' "^Removed: $d\\\\dexo\\.exe$" '^Exit code: 0 \(everything removed\)$'
  [ -z "$(deploy_entry_value DisplayName)" ] || e2e_fail "the uninstall entry stayed"
}
E2E_TESTS+=(deploy_logs_of_install_and_removal)

deploy_expect_waiting() {  # pid name
  e2e_process_alive "$1" || e2e_fail "the $2 setup did not wait for the first: $(tr -d '\r' <"$E2E_RUN/deploy-$2.out")"
}

test_deploy_one_setup_at_a_time() {
  deploy_build
  deploy_clean_slate
  local SETUP_CAPTION="$DEPLOY_NAME 3.1 Setup" wizard second
  e2e_park_pointer
  e2e_start_app "$E2E_RUN/deploy-wizard.out" "$E2E_RUN/Dexo.exe"
  wizard=$E2E_APP_PID
  e2e_wait "$E2E_WINDOW_TIMEOUT" setup_up || e2e_fail "the first setup's wizard did not appear"

  # The wizard stays open: a quiet copy waits its bounded time, then ends with 1618, nothing done.
  e2e_start_app "$E2E_RUN/deploy-refused.out" "$E2E_RUN/Dexo.exe" /S '/LOG=C:\dexo-refused.txt'
  second=$E2E_APP_PID
  sleep 3
  deploy_expect_waiting "$second" refused
  e2e_wait_app_exit 40 || e2e_fail "the second setup did not give up"
  # Wine hands a Linux parent the code's low byte (1618 & 255 = 82); the log has it whole.
  [ "$E2E_APP_STATUS" -eq $((1618 % 256)) ] || e2e_fail "the second setup ended with $E2E_APP_STATUS, expected 1618"
  grep -q 'Another setup of Dexo is running' "$E2E_RUN/deploy-refused.out" || e2e_fail "no reason on the console"
  deploy_expect_lines "$E2E_PREFIX/drive_c/dexo-refused.txt" refused '^Another setup of Dexo is running$' \
    '^Exit code: 1618 \(another setup of the product is running\)$'
  ! deploy_log_text "$E2E_PREFIX/drive_c/dexo-refused.txt" | grep -q '^Installing' || e2e_fail "the refused setup installed"
  [ -z "$(deploy_entry_value DisplayName)" ] || e2e_fail "the refused setup made the uninstall entry"
  e2e_process_alive "$wizard" || e2e_fail "the first setup ended"

  # Another quiet copy waits; when the first setup ends (here: it is killed, leaving its lock
  # abandoned), it goes on and installs.
  e2e_start_app "$E2E_RUN/deploy-waited.out" "$E2E_RUN/Dexo.exe" /S '/LOG=C:\dexo-waited.txt'
  second=$E2E_APP_PID
  sleep 3
  deploy_expect_waiting "$second" waited
  e2e_kill_pid "$wizard"
  E2E_APP_PID=$second
  e2e_wait_app_exit 60 || e2e_fail "the waiting setup did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the waiting setup ended with $E2E_APP_STATUS: $(tr -d '\r' <"$E2E_RUN/deploy-waited.out")"
  deploy_expect_lines "$E2E_PREFIX/drive_c/dexo-waited.txt" waited '^Another setup of Dexo is running$' \
    '^The other setup has finished; this one goes on$' '^Installation complete$' '^Exit code: 0 \(installed\)$'
  [ "$(deploy_entry_value DisplayName)" = Dexo ] || e2e_fail "the waiting setup did not install"
  deploy_clean_slate
}
E2E_TESTS+=(deploy_one_setup_at_a_time)
