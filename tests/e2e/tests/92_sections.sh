# A vendor's product ("Zorbex") whose configuration uses every section after [Setup]: tasks,
# a settings file placed in the application data (kept by onlyifdoesntexist), shortcuts with
# every field, registry values of each type, a file type and a Path entry. Installed through
# the wizard (its tasks page, measured and photographed) and quietly with /TASKS=, for the
# machine and for one user; upgraded with another choice of tasks; removed by its uninstaller,
# after which files, registry and environment are as before, the user's own Path entries and
# file type included. A setup whose registry step fails half-way leaves the machine as before.
readonly SECT_NAME=Zorbex
readonly SECT_ENTRY='Software\Microsoft\Windows\CurrentVersion\Uninstall\Zorbex Works/Zorbex'  # the derived id
readonly SECT_KEY='Software\Zorbex Works\Zorbex'
readonly SECT_PROGID=ZorbexWorks.Zorbex.Document
readonly SECT_MACHINE_ENV='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
readonly SECT_USER_ENV='HKCU\Environment'
readonly SECT_MARKER='C:\zorbex-opened.txt'
readonly SECT_TASK_TEXTS=("Create a &desktop shortcut" "Add Zorbex to the &Path" "&Open .zrb files with Zorbex")

# sect_build VERSION [EXTRA-REGISTRY-LINE]: Zorbex-VERSION.exe.
sect_build() {
  local version=$1 dir=$E2E_RUN/zorbex-$1 out=$E2E_TOOLS/zorbex.exe
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  if [ ! -f "$out" ] || [ "$E2E_SOURCES/zorbex/zorbex.cpp" -nt "$out" ]; then
    x86_64-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -Werror -static -mwindows -municode -o "$out" \
      "$E2E_SOURCES/zorbex/zorbex.cpp" || e2e_fail "cannot build zorbex.exe"
  fi
  rm -rf "$dir" && mkdir -p "$dir/product/defaults" "$dir/product/bin" || e2e_fail "cannot make $dir"
  cp "$out" "$dir/product/zorbex.exe"
  echo "manual of Zorbex $version" >"$dir/product/manual.txt"
  echo "sample" >"$dir/product/sample.zrb"
  echo "tool $version" >"$dir/product/bin/ztool.txt"
  echo "{\"version\": \"$version\"}" >"$dir/product/defaults/settings.json"
  sed 's/$/\r/' >"$dir/zorbex.ini" <<EOF
[Setup]
ProgramName=$SECT_NAME
ProgramVersion=$version
Publisher=Zorbex Works
ExeName=zorbex.exe
ShortcutDesktop=False

[Tasks]
Name: desktopicon; Description: "${SECT_TASK_TEXTS[0]}"
Name: addtopath; Description: "${SECT_TASK_TEXTS[1]}"
Name: assoc; Description: "${SECT_TASK_TEXTS[2]}"; Flags: unchecked

[Files]
Source: "defaults\\settings.json"; DestDir: "{autoappdata}\\Zorbex Works"; Flags: onlyifdoesntexist

[Icons]
Name: "{group}\\Zorbex Manual"; Filename: "{app}\\manual.txt"; Comment: "The manual"
Name: "{userdesktop}\\Zorbex"; Filename: "{app}\\zorbex.exe"; Parameters: "--start"; WorkingDir: "{app}\\bin"; Comment: "Starts Zorbex"; Tasks: desktopicon

[Registry]
Root: HKA; Subkey: "$SECT_KEY"; ValueType: string; ValueName: "Path"; ValueData: "{app}"; Flags: uninsdeletekey
Root: HKA; Subkey: "$SECT_KEY"; ValueType: dword; ValueName: "Runs"; ValueData: 0x10
Root: HKA; Subkey: "$SECT_KEY"; ValueType: qword; ValueName: "Big"; ValueData: 4294967296
Root: HKA; Subkey: "$SECT_KEY"; ValueType: multisz; ValueName: "Plugins"; ValueData: "{app}\\a{break}b"
Root: HKA; Subkey: "$SECT_KEY"; ValueType: binary; ValueName: "Blob"; ValueData: "01 a2 ff"
Root: HKA; Subkey: "$SECT_KEY"; ValueType: expandsz; ValueName: "Home"; ValueData: "%USERPROFILE%\\Zorbex"
${2:-}
[FileTypes]
Extension: .zrb; ProgId: $SECT_PROGID; Description: "Zorbex document"; Command: """{app}\\zorbex.exe"" ""%1"""; Icon: "{app}\\zorbex.exe,0"; Tasks: assoc
Extension: .zrk; ProgId: ZorbexWorks.Zorbex.Kit; Description: "Zorbex kit"; Command: """{app}\\zorbex.exe"" /kit ""%1"""

[Environment]
Name: Path; Append: "{app}\\bin"; Tasks: addtopath
Name: ZORBEX_HOME; Value: "{app}"
EOF
  "$E2E_WPAK" setup -c "$dir/zorbex.ini" -o "$E2E_RUN/Zorbex-$version.exe" --stub "$E2E_SETUP_EXE" "$dir/product" >&2 ||
    e2e_fail "wpak setup of Zorbex $version failed"
}

sect_hive() { if [ "$1" = user ]; then echo HKCU; else echo HKLM; fi; }
sect_env_key() { if [ "$1" = user ]; then echo "$SECT_USER_ENV"; else echo "$SECT_MACHINE_ENV"; fi; }
sect_dest() { if [ "$1" = user ]; then echo "$(unw_shell_folder 'Local AppData')\\Programs\\$SECT_NAME"; else echo "C:\\Program Files\\$SECT_NAME"; fi; }
sect_appdata() { if [ "$1" = user ]; then unw_shell_folder AppData; else echo 'C:\ProgramData'; fi; }

# "TYPE<TAB>DATA" of a value as reg query prints it; empty when it is missing.
sect_value() {  # key name
  unw_wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    awk -v n="$2" '{ line = $0; sub(/^ +/, "", line) } index(tolower(line), tolower(n) " ") == 1 {
      rest = substr(line, length(n) + 1); sub(/^ +/, "", rest); type = rest; sub(/ .*/, "", type)
      data = substr(rest, length(type) + 1); sub(/^ +/, "", data); print type "\t" data; exit }'
}

sect_default() {  # key: its default value's text
  unw_wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_[A-Z_]* *//p'
}

# A multisz value's strings joined by "|", read from reg export (reg query shows them its own way).
sect_multisz() {  # key name
  local file=$E2E_RUN/sect-export.reg
  rm -f "$file"
  e2e_wine_env timeout 30 "$E2E_WINE" reg export "$1" "Z:${file//\//\\}" /y >/dev/null 2>&1 || return 1
  python3 - "$file" "$2" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-16").read().replace("\r", "").replace("\\\n", "")
m = re.search(r'^"' + re.escape(sys.argv[2]) + r'"=hex\(7\):([0-9a-f,\s]*)$', text, re.M)
data = bytes(int(x, 16) for x in re.findall(r"[0-9a-f]{2}", m.group(1))) if m else b""
print("|".join(data.decode("utf-16-le").rstrip("\0").split("\0")))
PY
}

# What the product may change, both hives: its keys, the classes it touches, the environment.
sect_snapshot() {  # name
  unw_listing | grep -Ev '^\./users/[^/]+/Temp/unw[0-9a-fA-F]+\.tmp$' >"$E2E_RUN/sect-$1.files"
  local hive key
  for hive in HKLM HKCU; do
    for key in "$SECT_ENTRY" 'Software\Zorbex Works' 'Software\Classes\.zrb' 'Software\Classes\.zrk' \
      "Software\\Classes\\$SECT_PROGID" 'Software\Classes\ZorbexWorks.Zorbex.Kit'; do
      echo "[$hive\\$key]"
      scope_reg_listing "$hive\\$key"
    done
  done >"$E2E_RUN/sect-$1.reg"
  { for key in "$SECT_MACHINE_ENV" "$SECT_USER_ENV"; do
      echo "[$key]"; sect_value "$key" Path; sect_value "$key" ZORBEX_HOME
    done; } >>"$E2E_RUN/sect-$1.reg"
}

sect_expect_as_before() {  # when
  sect_snapshot after
  diff "$E2E_RUN/sect-before.files" "$E2E_RUN/sect-after.files" >&2 || e2e_fail "files differ $1"
  diff "$E2E_RUN/sect-before.reg" "$E2E_RUN/sect-after.reg" >&2 || e2e_fail "registry or environment differs $1"
}

# The machine before: no Zorbex, the user's own Path entry and a file type of their own for .zrk
# (in the scope's classes, listed in its OpenWithProgids), which the product offers itself for
# beside it.
sect_clean_slate() {  # scope
  local hive command
  for hive in HKCU HKLM; do
    command=$(vend_reg_values "$hive\\$SECT_ENTRY" 2>/dev/null | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
    if [ -n "$command" ]; then
      e2e_start_app "$E2E_RUN/sect-clean.out" "$(unix_of "$(sed -E 's/^"([^"]+)".*$/\1/' <<<"$command")")" /S \
        "$(sed -E 's/^.* "([^"]+)"$/\1/' <<<"$command")"
      e2e_wait_app_exit 120
    fi
    unw_wine reg delete "$hive\\$SECT_ENTRY" /f >/dev/null 2>&1
    unw_wine reg delete "$hive\\Software\\Zorbex Works" /f >/dev/null 2>&1
  done
  rm -rf "$(unix_of "$(sect_dest machine)")" "$(unix_of "$(sect_dest user)")" "$(unix_of "$SECT_MARKER")"
  # The user's programs folder is the system's, as Program Files is: it stays after a removal.
  mkdir -p "$(unix_of "$(unw_shell_folder 'Local AppData')\\Programs")"
  local env path
  env=$(sect_env_key "$1")
  path=$(sect_value "$env" Path | cut -f2)
  if ! grep -qiF 'C:\UserTools' <<<"$path"; then
    unw_wine reg add "$env" /v Path /t REG_EXPAND_SZ /d "${path:+$path;}C:\\UserTools" /f >/dev/null 2>&1 ||
      e2e_fail "cannot add the user's Path entry"
  fi
  unw_wine reg add "$(sect_hive "$1")\\Software\\Classes\\.zrk" /ve /d UserKit.zrk /f >/dev/null 2>&1 &&
    unw_wine reg add "$(sect_hive "$1")\\Software\\Classes\\.zrk\\OpenWithProgids" /v UserKit.zrk /t REG_NONE /f >/dev/null 2>&1 ||
    e2e_fail "cannot make the user's own .zrk type"
}

sect_quiet() {  # version switch...: a quiet install that must succeed
  e2e_start_app "$E2E_RUN/sect-install-$1.out" "$E2E_RUN/Zorbex-$1.exe" /S "${@:2}"
  e2e_wait_app_exit 180 || e2e_fail "the quiet install of Zorbex $1 did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the quiet install of Zorbex $1 ended with $E2E_APP_STATUS: $(tail -3 "$E2E_RUN/sect-install-$1.out")"
}

# sect_check SCOPE TASKS: what an installation for SCOPE with the tasks TASKS (comma-separated,
# as the log says) made.
sect_check() {
  local scope=$1 tasks=$2 hive d dest log env appdata
  hive=$(sect_hive "$scope")
  d=$(sect_dest "$scope")
  dest=$(unix_of "$d")
  log=$dest/install.log
  env=$(sect_env_key "$scope")
  appdata=$(sect_appdata "$scope")
  [ -f "$log" ] || e2e_fail "no install log in $d"
  grep -qxF "Tasks: $tasks"$'\r' "$log" || e2e_fail "the log's tasks: $(grep '^Tasks' "$log" | tr -d '\r')"
  [ -f "$(unix_of "$appdata")/Zorbex Works/settings.json" ] || e2e_fail "no settings file in $appdata\\Zorbex Works"
  grep -qxF "Folder: $appdata\\Zorbex Works"$'\r' "$log" || e2e_fail "the settings folder is not logged"
  # Each type as stored.
  local key="$hive\\$SECT_KEY"
  [ "$(sect_value "$key" Path)" = "REG_SZ	$d" ] || e2e_fail "Path: $(sect_value "$key" Path)"
  [ "$(sect_value "$key" Runs)" = "REG_DWORD	0x10" ] || e2e_fail "Runs: $(sect_value "$key" Runs)"
  [ "$(sect_value "$key" Big | cut -f1)" = REG_QWORD ] || e2e_fail "Big: $(sect_value "$key" Big)"
  [ "$(sect_value "$key" Blob)" = "REG_BINARY	01A2FF" ] || e2e_fail "Blob: $(sect_value "$key" Blob)"
  [ "$(sect_value "$key" Home)" = "REG_EXPAND_SZ	%USERPROFILE%\\Zorbex" ] || e2e_fail "Home: $(sect_value "$key" Home)"
  [ "$(sect_multisz "$key" Plugins)" = "$d\\a|b" ] || e2e_fail "Plugins: $(sect_multisz "$key" Plugins)"
  # The file types: .zrk stays the user's, ours offered beside it.
  [ "$(sect_default "$hive\\Software\\Classes\\.zrk")" = UserKit.zrk ] ||
    e2e_fail "the user's .zrk type was replaced: $(sect_default "$hive\\Software\\Classes\\.zrk")"
  unw_wine reg query "$hive\\Software\\Classes\\.zrk\\OpenWithProgids" /v ZorbexWorks.Zorbex.Kit >/dev/null 2>&1 ||
    e2e_fail "Zorbex is not offered for .zrk"
  # The Path: the entry at the end once, when chosen, the user's entries kept.
  local path
  path=$(sect_value "$env" Path)
  grep -qiF 'C:\UserTools' <<<"$path" || e2e_fail "the user's Path entry is gone: $path"
  if [[ ",$tasks," == *,addtopath,* ]]; then
    [[ "$path" == REG_EXPAND_SZ*";$d\\bin" ]] || e2e_fail "the Path does not end with $d\\bin: $path"
    [ "$(grep -o -iF "$d\\bin" <<<"$path" | wc -l)" -eq 1 ] || e2e_fail "$d\\bin more than once in the Path"
  fi
  [ "$(sect_value "$env" ZORBEX_HOME)" = "REG_SZ	$d" ] || e2e_fail "ZORBEX_HOME: $(sect_value "$env" ZORBEX_HOME)"
  # The shortcuts, with their fields.
  local programs desktop read
  programs=$(unw_shell_folder Programs)
  desktop=$(unw_shell_folder Desktop)
  read=$(inst_read_link "$programs\\$SECT_NAME\\Zorbex Manual.lnk")
  [[ "$read" == "path=$d\\manual.txt	args=	workdir=$d	desc=The manual" ]] || e2e_fail "the manual's shortcut reads: $read"
  if [[ ",$tasks," == *,desktopicon,* ]]; then
    read=$(inst_read_link "$desktop\\$SECT_NAME.lnk")
    [[ "$read" == "path=$d\\zorbex.exe	args=--start	workdir=$d\\bin	desc=Starts Zorbex" ]] ||
      e2e_fail "the desktop shortcut reads: $read"
  fi
}

# The uninstaller as the entry's quiet command runs it.
sect_remove() {  # scope
  local command
  command=$(vend_reg_values "$(sect_hive "$1")\\$SECT_ENTRY" | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
  [ -n "$command" ] || e2e_fail "no uninstall entry"
  e2e_start_app "$E2E_RUN/sect-remove.out" "$(unix_of "$(sed -E 's/^"([^"]+)".*$/\1/' <<<"$command")")" /S \
    "$(sed -E 's/^.* "([^"]+)"$/\1/' <<<"$command")"
  e2e_wait_app_exit 120 || e2e_fail "the uninstaller did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the uninstaller ended with $E2E_APP_STATUS: $(tr -d '\r' <"$E2E_RUN/sect-remove.out" | tail -3)"
}

sect_tasks_page_up() {
  setup_snapshot
  [ -n "$SETUP_WIZARD" ] && setup_control_visible "$SETUP_WIZARD" "${SECT_TASK_TEXTS[0]}"
}

# The box's check state as the probe reads it: "1" checked.
sect_checked() {  # text
  setup_snapshot
  e2e_field "$(setup_control "$SETUP_WIZARD" "$1")" check
}
sect_is_checked() { [ "$(sect_checked "$1")" = 1 ]; }

# From the welcome page to the tasks page of a new installation in the default destination.
sect_walk_to_tasks() {  # version log-name
  local DEFAULT_DESTINATION SETUP_CAPTION="$SECT_NAME $1 Setup"
  DEFAULT_DESTINATION=$(sect_dest machine)
  setup_start "$E2E_RUN/Zorbex-$1.exe" "$E2E_LOGS/$2.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key alt+n
  setup_expect_confirm "$(creation_question "$DEFAULT_DESTINATION")"
  inst_answer alt+y
  e2e_wait 10 sect_tasks_page_up || { setup_expect_no_error_box; e2e_fail "no tasks page: $(setup_texts "$SETUP_WIZARD")"; }
}

# The tasks page holds its texts at the run's DPI (scripts/test.sh runs this at 96 to 192).
test_sections_tasks_page_texts_fit() {
  sect_build 1.0
  sect_clean_slate machine
  local SETUP_CAPTION="$SECT_NAME 1.0 Setup"
  sect_walk_to_tasks 1.0 sect-fit
  expect_texts_fit "tasks page" "${SECT_TASK_TEXTS[@]}" "Click Next to continue" \
    "Select the additional tasks you would like Setup to perform while installing $SECT_NAME."
  e2e_screenshot "91-tasks-$(dpi_of_run)" >/dev/null
  e2e_key alt+c
  setup_expect_confirm "$CANCEL_QUESTION"
  e2e_key alt+y
  e2e_wait_app_exit 30 || e2e_fail "Cancel did not end the setup"
  [ ! -e "$(unix_of "$(sect_dest machine)")" ] || e2e_fail "a cancelled setup left its destination"
}
E2E_TESTS+=(sections_tasks_page_texts_fit)

# For the machine: the wizard with its tasks page, the file type opened through the shell, an
# upgrade with another choice that keeps the user's settings, removal.
test_sections_machine_wizard_upgrade_removal() {
  sect_build 1.0
  sect_build 1.1
  sect_clean_slate machine
  sect_snapshot before
  local SETUP_CAPTION="$SECT_NAME 1.0 Setup"
  sect_walk_to_tasks 1.0 sect-wizard
  [ "$(sect_checked "${SECT_TASK_TEXTS[0]}")" = 1 ] && [ "$(sect_checked "${SECT_TASK_TEXTS[2]}")" = 0 ] ||
    e2e_fail "the tasks' defaults: $(setup_control "$SETUP_WIZARD" "${SECT_TASK_TEXTS[0]}") / $(setup_control "$SETUP_WIZARD" "${SECT_TASK_TEXTS[2]}")"
  # The unchecked file type task, by its access key.
  e2e_key alt+o
  e2e_wait 5 sect_is_checked "${SECT_TASK_TEXTS[2]}" || e2e_fail "Alt+O did not check \"${SECT_TASK_TEXTS[2]}\""
  e2e_screenshot 91-tasks-page >/dev/null
  e2e_key alt+n
  setup_expect_confirm "$BACKUP_QUESTION"
  inst_answer alt+n
  setup_expect_confirm "$INST_SHORTCUT_QUESTION"
  inst_answer alt+y
  e2e_wait 60 setup_control_visible_finish || { setup_expect_no_error_box; e2e_fail "no finish page"; }
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  sect_check machine "desktopicon,addtopath,assoc"

  # The shell opens a .zrb file with the product.
  local d
  d=$(sect_dest machine)
  unw_wine cmd /c start "" "$d\\sample.zrb" >/dev/null 2>&1
  e2e_wait 20 test -f "$(unix_of "$SECT_MARKER")" || e2e_fail "opening sample.zrb started nothing"
  grep -qF "$d\\sample.zrb" "$(unix_of "$SECT_MARKER")" || e2e_fail "the product was started with: $(cat "$(unix_of "$SECT_MARKER")")"
  rm -f "$(unix_of "$SECT_MARKER")"

  # The user's settings stay; the earlier choice is the default, /TASKS= changes it.
  echo "the user's settings" >"$(unix_of 'C:\ProgramData\Zorbex Works\settings.json')"
  sect_quiet 1.1 '/TASKS=!assoc'
  sect_check machine "desktopicon,addtopath"
  [ "$(cat "$(unix_of 'C:\ProgramData\Zorbex Works\settings.json')")" = "the user's settings" ] ||
    e2e_fail "the upgrade replaced the user's settings"
  grep -qF "manual of Zorbex 1.1" "$(unix_of "$d")/manual.txt" || e2e_fail "1.1 is not installed"
  # The earlier version's file type stays the product's for the uninstaller.
  grep -qF "FileType: .zrb|$SECT_PROGID|EP|" "$(unix_of "$d")/install.log" || e2e_fail "the upgrade's log lost the .zrb type"

  sect_remove machine
  sect_expect_as_before "after the removal"
}
E2E_TESTS+=(sections_machine_wizard_upgrade_removal)

setup_control_visible_finish() {
  setup_snapshot
  [ -n "$SETUP_WIZARD" ] && setup_control_visible "$SETUP_WIZARD" "$FINISH_CAPTION"
}

# For one user, quietly: the user's hive and environment alone; an unknown task is refused
# before anything is done; removal.
test_sections_user_quiet_and_removal() {
  sect_build 1.0
  sect_clean_slate user
  sect_snapshot before
  e2e_start_app "$E2E_RUN/sect-bad-task.out" "$E2E_RUN/Zorbex-1.0.exe" /S /CURRENTUSER '/TASKS=desktopicon,quicklaunch'
  e2e_wait_app_exit 60 || e2e_fail "the setup with an unknown task did not end"
  [ "$E2E_APP_STATUS" -eq 2 ] || e2e_fail "an unknown task ended with $E2E_APP_STATUS"
  grep -qF "unknown task quicklaunch" "$E2E_RUN/sect-bad-task.out" || e2e_fail "the refusal says: $(cat "$E2E_RUN/sect-bad-task.out")"
  grep -qF "Usage:" "$E2E_RUN/sect-bad-task.out" || e2e_fail "no usage text with the refusal"
  sect_expect_as_before "after a refused task"

  sect_quiet 1.0 /CURRENTUSER '/TASKS=!desktopicon,assoc'
  sect_check user "addtopath,assoc"
  ! unw_wine reg query "HKLM\\Software\\Zorbex Works" >/dev/null 2>&1 || e2e_fail "a key of the machine's was written"
  [ "$(sect_default 'HKCU\Software\Classes\.zrb')" = "$SECT_PROGID" ] || e2e_fail ".zrb is not the user's Zorbex document"
  sect_remove user
  sect_expect_as_before "after the removal"
}
E2E_TESTS+=(sections_user_quiet_and_removal)

# The registry step fails half-way (a key whose name is longer than the registry takes, after
# other values were written): the setup fails and the machine is as before, the tree it
# deleted included.
test_sections_failed_install_leaves_machine_as_before() {
  local long
  long=$(printf 'k%.0s' $(seq 1 300))
  sect_build 1.0 "Root: HKA; Subkey: \"Software\\Zorbex Works\\$long\"; ValueType: string; ValueName: x; ValueData: y"
  sect_clean_slate machine
  # Proof that the write fails here, not only in the setup.
  ! unw_wine reg add "HKLM\\Software\\Zorbex Works\\$long" /v x /d y /f >/dev/null 2>&1 ||
    { unw_wine reg delete "HKLM\\Software\\Zorbex Works" /f >/dev/null 2>&1; e2e_fail "Wine took a key name of 300 characters"; }
  unw_wine reg delete "HKLM\\Software\\Zorbex Works" /f >/dev/null 2>&1
  sect_snapshot before
  e2e_start_app "$E2E_RUN/sect-fail.out" "$E2E_RUN/Zorbex-1.0.exe" /S
  e2e_wait_app_exit 120 || e2e_fail "the failing install did not end"
  [ "$E2E_APP_STATUS" -eq 1 ] || e2e_fail "the failing install ended with $E2E_APP_STATUS: $(cat "$E2E_RUN/sect-fail.out")"
  grep -qF "Nothing was changed" "$E2E_RUN/sect-fail.out" || e2e_fail "the failure says: $(cat "$E2E_RUN/sect-fail.out")"
  sect_expect_as_before "after the failed install"
}
E2E_TESTS+=(sections_failed_install_leaves_machine_as_before)
