# The product's own id on the machine: two products named "Viewer" from two publishers install
# side by side, each with its uninstall entry (keyed "Publisher/Viewer"), and are removed one after
# the other, each leaving the other whole. A setup older than the installed version: refused by
# the quiet install (exit 1, the reason on the console) unless /ALLOWDOWNGRADE, and asked in the
# wizard with No the default (Enter keeps the installed version).
readonly PID_UNINSTALL='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'

# The value of the entry of KEY (below Uninstall), "" without one.
pid_value() {  # key value
  unw_wine reg query "$PID_UNINSTALL\\$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v name="$2" '$1 == name { sub(/^[ \t]*[^ \t]+[ \t]+[^ \t]+[ \t]+/, ""); print; exit }'
}

pid_quiet() {  # log setup args...: runs a quiet install, its status in E2E_APP_STATUS
  e2e_start_app "$E2E_LOGS/$1.out" "${@:2}"
  e2e_wait_app_exit 120 || e2e_fail "$1 did not end"
}

pid_remove() {  # dest: the product in DEST, removed by its own quiet uninstaller
  pid_quiet pid-remove "$(unix_path "$1")/Uninstall Viewer.exe" /S "$1\\install.log"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "removing $1 ended with $E2E_APP_STATUS: $(tail -3 "$E2E_LOGS/pid-remove.out")"
  [ ! -e "$(unix_path "$1")/viewer.exe" ] || e2e_fail "$1 still holds the program"
}

test_same_name_from_two_publishers() {
  local zorbit='C:\Apps\Viewer Zorbit' quillo='C:\Apps\Viewer Quillo'
  rm -rf "$(unix_path "$zorbit")" "$(unix_path "$quillo")"
  pages_build_product Viewer 1.0 "Zorbit Works" "$E2E_RUN/Viewer-Zorbit.exe"
  pages_build_product Viewer 3.0 "Quillo Labs" "$E2E_RUN/Viewer-Quillo.exe"
  pid_quiet pid-zorbit "$E2E_RUN/Viewer-Zorbit.exe" /S "/D=$zorbit"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "Zorbit's Viewer: exit $E2E_APP_STATUS: $(tail -3 "$E2E_LOGS/pid-zorbit.out")"
  # Quillo's is newer than Zorbit's: no downgrade question between different products.
  pid_quiet pid-quillo "$E2E_RUN/Viewer-Quillo.exe" /S "/D=$quillo"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "Quillo's Viewer: exit $E2E_APP_STATUS: $(tail -3 "$E2E_LOGS/pid-quillo.out")"
  [ "$(pid_value 'Zorbit Works/Viewer' InstallLocation)" = "$zorbit" ] ||
    e2e_fail "Zorbit's entry: '$(pid_value 'Zorbit Works/Viewer' InstallLocation)'"
  [ "$(pid_value 'Quillo Labs/Viewer' InstallLocation)" = "$quillo" ] ||
    e2e_fail "Quillo's entry: '$(pid_value 'Quillo Labs/Viewer' InstallLocation)'"
  [ "$(pid_value 'Zorbit Works/Viewer' DisplayVersion)" = 1.0 ] || e2e_fail "Zorbit's entry lost its version"
  [ -z "$(pid_value Viewer DisplayName)" ] || e2e_fail "an entry keyed by the bare name"
  grep -qxF $'AppId: Quillo Labs/Viewer\r' "$(unix_path "$quillo")/install.log" || e2e_fail "Quillo's log names no id"
  pid_remove "$zorbit"
  [ -z "$(pid_value 'Zorbit Works/Viewer' DisplayName)" ] || e2e_fail "Zorbit's entry is left"
  [ "$(pid_value 'Quillo Labs/Viewer' DisplayName)" = Viewer ] || e2e_fail "removing Zorbit's Viewer took Quillo's entry"
  grep -qF 'Viewer 3.0 by Quillo Labs' "$(unix_path "$quillo")/about.txt" || e2e_fail "removing Zorbit's Viewer took Quillo's files"
  pid_remove "$quillo"
  [ -z "$(pid_value 'Quillo Labs/Viewer' DisplayName)" ] || e2e_fail "Quillo's entry is left"
}
E2E_TESTS+=(same_name_from_two_publishers)

pid_version() { pid_value 'Zorbit Works/Viewer' DisplayVersion; }

pid_warning_up() { setup_snapshot; [ -n "$(e2e_tops "$SETUP_TREE" Warning | head -1)" ]; }

test_downgrade_refused_quietly_and_asked() {
  local dest='C:\Apps\Viewer' box no
  rm -rf "$(unix_path "$dest")"
  pages_build_product Viewer 2.10 "Zorbit Works" "$E2E_RUN/Viewer-2.10.exe"
  pages_build_product Viewer 2.9 "Zorbit Works" "$E2E_RUN/Viewer-2.9.exe"
  pid_quiet pid-new "$E2E_RUN/Viewer-2.10.exe" /S "/D=$dest"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "2.10: exit $E2E_APP_STATUS: $(tail -3 "$E2E_LOGS/pid-new.out")"
  # 2.9 is older than 2.10 (numbers, not text): refused quietly, nothing changed.
  pid_quiet pid-old "$E2E_RUN/Viewer-2.9.exe" /S
  [ "$E2E_APP_STATUS" -eq 1 ] || e2e_fail "the quiet downgrade ended with $E2E_APP_STATUS, not 1"
  grep -qF 'version 2.10. This setup would replace it with the older version 2.9' "$E2E_LOGS/pid-old.out" &&
    grep -qF '/ALLOWDOWNGRADE' "$E2E_LOGS/pid-old.out" || e2e_fail "the console says: $(tail -3 "$E2E_LOGS/pid-old.out")"
  [ "$(pid_version)" = 2.10 ] || e2e_fail "the refused downgrade changed the entry to '$(pid_version)'"
  grep -qF 'Viewer 2.10' "$(unix_path "$dest")/about.txt" || e2e_fail "the refused downgrade changed the files"

  # The wizard asks; No is the default: Enter ends the setup and keeps 2.10.
  local SETUP_CAPTION="Viewer 2.9 Setup"
  e2e_park_pointer
  e2e_start_app "$E2E_LOGS/pid-wizard-no.out" "$E2E_RUN/Viewer-2.9.exe"
  e2e_wait "$E2E_WINDOW_TIMEOUT" pid_warning_up || e2e_fail "the wizard asked nothing before the downgrade"
  box=$(e2e_tops "$SETUP_TREE" Warning | head -1)
  setup_window_says "$box" "Install the older version anyway?" || e2e_fail "the question reads: $(setup_texts "$box")"
  no=$(setup_control "$box" "&No")
  [ -n "$no" ] && [ -n "$(setup_control "$box" "&Yes")" ] || e2e_fail "the question lacks Yes and No"
  (( ($(e2e_field "$no" style) & 0xF) == BS_DEFPUSHBUTTON_STYLE )) || e2e_fail "No is not the default button"
  [ -z "$SETUP_WIZARD" ] || e2e_fail "the wizard shows behind the question"
  e2e_screenshot 87-downgrade-question >/dev/null
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "declining the downgrade did not end the setup"
  [ "$(pid_version)" = 2.10 ] || e2e_fail "the declined downgrade changed the entry to '$(pid_version)'"

  # Yes goes on to the wizard's welcome page.
  e2e_start_app "$E2E_LOGS/pid-wizard-yes.out" "$E2E_RUN/Viewer-2.9.exe"
  e2e_wait "$E2E_WINDOW_TIMEOUT" pid_warning_up || e2e_fail "the second start asked nothing"
  e2e_key alt+y
  setup_wait_page "$E2E_WINDOW_TIMEOUT" welcome
  e2e_kill_apps

  # /ALLOWDOWNGRADE installs the older version quietly.
  pid_quiet pid-allowed "$E2E_RUN/Viewer-2.9.exe" /S /ALLOWDOWNGRADE
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "/ALLOWDOWNGRADE: exit $E2E_APP_STATUS: $(tail -3 "$E2E_LOGS/pid-allowed.out")"
  [ "$(pid_version)" = 2.9 ] || e2e_fail "after /ALLOWDOWNGRADE the entry says '$(pid_version)'"
  grep -qF 'Viewer 2.9' "$(unix_path "$dest")/about.txt" || e2e_fail "the allowed downgrade went elsewhere"
  pid_remove "$dest"
}
E2E_TESTS+=(downgrade_refused_quietly_and_asked)
