# What the uninstaller's end-to-end tests need: an installation laid out by hand in the prefix
# exactly as the setup lays it out (files, install log, shortcuts, registry entries), listings
# of the prefix and exports of the registry keys the installation touches, and the window and
# exit code of "unwend.exe". Sourced by tests/70_uninstall.sh.

UNW_PRODUCT="Wendrix"
UNW_DEST='C:\Program Files\Wendrix'
UNW_LOG="$UNW_DEST\\install.log"
UNW_WINDOWS='C:\windows'
UNW_EXE="$UNW_WINDOWS\\unwend.exe"
UNW_CAPTION="Uninstall $UNW_PRODUCT"
UNW_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
UNW_APP_PATHS_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths'
UNW_FTP_KEY='HKCR\ftp'
UNW_BUILT_EXE=${E2E_UNWEND_EXE:-$(dirname "$E2E_SETUP_EXE")/../win64/bin/unwend.exe}

unw_wine() {  # runs a Wine command of our prefix in the foreground, bounded
  e2e_wine_env timeout 60 "$E2E_WINE" "$@"
}

# Builds hold.exe next to the harness's tools.
unw_build_tools() {
  local src=$E2E_SOURCES/unwend/hold.cpp out=$E2E_TOOLS/hold.exe
  if [ ! -f "$out" ] || [ "$src" -nt "$out" ]; then
    x86_64-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -Werror -static -mconsole -o "$out" "$src" ||
      e2e_fail "cannot build hold.exe"
  fi
}

# The Programs menu folder of the prefix's user, as the Shell Folders key names it.
unw_programs_folder() { unw_shell_folder Programs; }

# A listing of every file and folder of the prefix's drive C, one path per line, sorted. The
# user's temporary folder and Wine's own caches change by themselves and are left out, and so
# is the uninstaller in the Windows directory, which only a restart removes (checked apart).
unw_listing() {
  (cd "$E2E_PREFIX/drive_c" && find . -path './users/*/AppData/Local/Temp' -prune -o \
    -path './windows/temp' -prune -o -path './windows/Installer' -prune -o -print) |
    grep -vx './windows/unwend.exe' | LC_ALL=C sort
}

# Folders of the current user's shell-folder list by name.
unw_shell_folder() {
  unw_wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders' /v "$1" |
    tr -d '\r' | sed -n "s/^ *$1 *REG_SZ *//p"
}

# Whatever an earlier test left of the product goes first: its own uninstaller removes an
# installation whose log is there, then files and keys a failed run may have left.
unw_clean_slate() {
  if [ -f "$(unix_of "$UNW_LOG")" ] && [ -f "$(unix_of "$UNW_EXE")" ]; then
    e2e_start_app "$E2E_RUN/unw-clean.out" "$(unix_of "$UNW_EXE")" /S "$UNW_LOG"
    e2e_wait_app_exit 60 || e2e_fail "the uninstaller did not end while cleaning up"
  fi
  rm -rf "$(unix_of "$UNW_DEST")" "$(unix_of "$(unw_shell_folder Programs)\\Wendrix")" \
    "$(unix_of "$(unw_shell_folder Desktop)\\Wendrix.lnk")" "$(unix_of "$(unw_shell_folder SendTo)\\Wendrix.lnk")"
  local previous
  previous=$(unw_wine reg query "$UNW_UNINSTALL_KEY\\$UNW_PRODUCT" /v PreviousFtpCommand 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *PreviousFtpCommand *REG_SZ *//p')
  [ -z "$previous" ] || unw_wine reg add 'HKCR\ftp\shell\open\command' /ve /d "$previous" /f >/dev/null 2>&1
  unw_wine reg delete "$UNW_UNINSTALL_KEY\\$UNW_PRODUCT" /f >/dev/null 2>&1
  unw_wine reg delete "$UNW_APP_PATHS_KEY\\Wendrix.exe" /f >/dev/null 2>&1
  return 0
}

# The keys the installation touches, exported to one text (empty for a missing key).
unw_registry() {
  local key out=$E2E_RUN/unw-export.reg
  for key in "$UNW_UNINSTALL_KEY" "$UNW_APP_PATHS_KEY" "$UNW_FTP_KEY"; do
    rm -f "$out"
    unw_wine reg export "$key" 'Z:'"$(tr '/' '\\' <<<"$out")" /y >/dev/null 2>&1
    echo "[$key]"
    [ -f "$out" ] && iconv -f UTF-16LE -t UTF-8 "$out" | tr -d '\r' | sed 's/^\xEF\xBB\xBF//' | grep -v '^Windows Registry Editor'
  done
}

# unw_snapshot NAME: the listing and the registry export into $E2E_RUN/NAME.files/.reg.
unw_snapshot() {
  unw_listing >"$E2E_RUN/$1.files"
  unw_registry >"$E2E_RUN/$1.reg"
}

# unw_expect_same A B WHAT: the two snapshots agree, else the test fails with the difference.
unw_expect_same() {
  local ext
  for ext in files reg; do
    if ! diff "$E2E_RUN/$1.$ext" "$E2E_RUN/$2.$ext" >"$E2E_RUN/unw-diff.txt"; then
      cat "$E2E_RUN/unw-diff.txt" >&2
      e2e_fail "$3: the prefix's ${ext/files/files} differ: $(head -c 300 "$E2E_RUN/unw-diff.txt" | tr '\n' ' ')"
    fi
  done
}

unix_of() {  # a C: path of the prefix on this machine
  local rest=${1#[Cc]:}
  echo "$E2E_PREFIX/drive_c${rest//\\//}"
}

# Writes a file with CR LF line ends from its arguments, one line each.
unw_write_crlf() {  # unix-path line...
  local file=$1; shift
  mkdir -p "$(dirname "$file")"
  printf '%s\r\n' "$@" >"$file"
}

# Lays out an installation as the setup makes one: the five product files, the uninstaller
# in the Windows directory, three shortcuts in a Programs-menu folder and one on the Desktop,
# the install log naming them, the uninstall entry (keeping the ftp command it replaced), the
# App Paths entry and the ftp command pointing at the program.
unw_install_by_hand() {
  local programs desktop
  programs=$(unw_programs_folder)
  [ -n "$programs" ] || e2e_fail "the prefix has no Programs folder in Shell Folders"
  desktop=$(unw_shell_folder Desktop)
  [ -f "$UNW_BUILT_EXE" ] || e2e_fail "no uninstaller at $UNW_BUILT_EXE"
  cp "$UNW_BUILT_EXE" "$(unix_of "$UNW_EXE")"
  local name
  for name in Wendrix.exe Wendrix.hlp README.TXT SITES.INI whatsnew.txt; do
    mkdir -p "$(unix_of "$UNW_DEST")"
    echo "stand-in $name" >"$(unix_of "$UNW_DEST\\$name")"
  done
  mkdir -p "$(unix_of "$UNW_DEST\\Backup")"
  UNW_SHORTCUTS=("$desktop\\Wendrix.lnk" "$programs\\Wendrix\\Wendrix.lnk" "$programs\\Wendrix\\whatsnew.lnk"
    "$programs\\Wendrix\\Uninstall Wendrix.lnk")
  for name in "${UNW_SHORTCUTS[@]}"; do
    mkdir -p "$(dirname "$(unix_of "$name")")"
    echo "shortcut" >"$(unix_of "$name")"
  done
  # The product's own data file, which it creates when it runs.
  echo "[Options]" >"$(unix_of "$UNW_DEST\\wendrix.ini")"
  local lines=("*** Install started: 12/16/2026 5:00:00 PM" "AppName: $UNW_PRODUCT")
  for name in Wendrix.exe Wendrix.hlp README.TXT SITES.INI whatsnew.txt; do lines+=("Copy: $UNW_DEST\\$name"); done
  lines+=("RegKey: ftp\\shell\\open\\command")
  for name in "${UNW_SHORTCUTS[@]}"; do lines+=("CreateFile: $name"); done
  for name in wendrix.ini wendrix.log stats.dat sites.ini; do lines+=("CreateFile: $UNW_DEST\\$name"); done
  lines+=("*** Install Completed: 12/16/2026 5:00:09 PM")
  unw_write_crlf "$(unix_of "$UNW_LOG")" "${lines[@]}"

  local previous
  previous=$(unw_wine reg query 'HKCR\ftp\shell\open\command' /ve | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')
  local reg=$E2E_RUN/unw-install.reg esc_dest esc_exe esc_prev
  esc_dest=${UNW_DEST//\\/\\\\}; esc_exe=${UNW_EXE//\\/\\\\}; esc_prev=${previous//\\/\\\\}; esc_prev=${esc_prev//\"/\\\"}
  {
    printf 'REGEDIT4\r\n\r\n'
    printf '[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%s]\r\n' "$UNW_PRODUCT"
    printf '"DisplayName"="%s"\r\n' "$UNW_PRODUCT"
    printf '"UninstallString"="\\"%s\\" %s\\\\install.log"\r\n' "$esc_exe" "$esc_dest"
    [ -n "$previous" ] && printf '"PreviousFtpCommand"="%s"\r\n' "$esc_prev"
    printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Wendrix.exe]\r\n'
    printf '@="%s\\\\Wendrix.exe"\r\n"Path"="%s"\r\n' "$esc_dest" "$esc_dest"
    printf '\r\n[HKEY_CLASSES_ROOT\\ftp\\shell\\open\\command]\r\n@="\\"%s\\\\Wendrix.exe\\" \\"%%1\\""\r\n' "$esc_dest"
  } >"$reg"
  unw_wine regedit /S 'Z:'"$(tr '/' '\\' <<<"$reg")" >/dev/null 2>&1 || e2e_fail "regedit could not import $reg"
  unw_wine reg query "$UNW_UNINSTALL_KEY\\$UNW_PRODUCT" /v UninstallString >/dev/null 2>&1 ||
    e2e_fail "the uninstall entry was not written"
}

# unw_run_quiet ARGS...: runs "unwend.exe ARGS" from the Windows directory and waits;
# sets UNW_STATUS and UNW_OUTPUT (its console lines, CR removed).
unw_run_quiet() {
  local out=$E2E_RUN/unw-quiet.out
  e2e_start_app "$out" "$(unix_of "$UNW_EXE")" "$@"
  e2e_wait_app_exit 60 || e2e_fail "unwend.exe $* did not end within 60 s"
  UNW_STATUS=$E2E_APP_STATUS
  UNW_OUTPUT=$(tr -d '\r' <"$out")
  echo "unwend.exe $* -> $UNW_STATUS" >&2
  echo "$UNW_OUTPUT" >&2
}

# The window tree and the uninstaller's windows in it.
unw_snapshot_windows() {
  UNW_TREE=$(e2e_probe)
  UNW_CONFIRM=$(e2e_tops "$UNW_TREE" "Confirm" | head -1)
  UNW_ERROR=$(e2e_tops "$UNW_TREE" "Error" | head -1)
  UNW_WINDOW=$(e2e_tops "$UNW_TREE" "$UNW_CAPTION" | head -1)
}
unw_confirm_up() { unw_snapshot_windows; [ -n "$UNW_CONFIRM" ]; }
unw_error_up() { unw_snapshot_windows; [ -n "$UNW_ERROR" ]; }
unw_control() {  # topline text
  e2e_child "$UNW_TREE" "$(e2e_field "$1" hwnd)" "$2"
}
# The uninstaller's window has finished: its Close button is enabled.
unw_finished() {
  unw_snapshot_windows
  [ -n "$UNW_WINDOW" ] && [ "$(e2e_field "$(unw_control "$UNW_WINDOW" Close)" en)" = 1 ]
}
# The text of the report box at the end.
unw_report() {
  e2e_descendants "$UNW_TREE" "$(e2e_field "$UNW_WINDOW" hwnd)" | awk -F'\t' '$5 == "class=Edit"' |
    head -1 | sed 's/.*\ttext=//'
}

# unw_start_window ARGS...: starts "unwend.exe ARGS" with its window and waits for the question.
unw_start_window() {
  e2e_park_pointer
  e2e_start_app "$E2E_LOGS/unwend-window.out" "$(unix_of "$UNW_EXE")" "$@"
  e2e_wait "$E2E_WINDOW_TIMEOUT" unw_confirm_up || e2e_fail "the uninstaller asked nothing"
  local yes no
  yes=$(unw_control "$UNW_CONFIRM" "&Yes")
  no=$(unw_control "$UNW_CONFIRM" "&No")
  [ -n "$yes" ] && [ -n "$no" ] || e2e_fail "the question lacks &Yes and &No"
  (( ($(e2e_field "$yes" style) & 0xF) == BS_DEFPUSHBUTTON_STYLE )) || e2e_fail "Yes is not the default button"
}

UNW_SHORTCUT_QUESTION="Create shortcuts on the Desktop and Programs menu ?"

# Installs the product with the setup into the default destination: every question answered
# Yes but the backup (No), and Finish with nothing to start.
unw_install_with_setup() {
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/unw-setup.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key Return
  local question box answer
  for question in "$(creation_question "$DEFAULT_DESTINATION")/alt+y" "$BACKUP_QUESTION/alt+n" \
    "$UNW_SHORTCUT_QUESTION/alt+y"; do
    answer=${question##*/}
    question=${question%/*}
    setup_expect_confirm "$question"
    box=$(e2e_field "$SETUP_CONFIRM" hwnd)
    e2e_key "$answer"
    e2e_wait 30 setup_confirm_replaced "$box" || e2e_fail "$answer did not close the box asking '$question'"
  done
  setup_wait_page 60 finish
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  [ -f "$(unix_of "$UNW_LOG")" ] || e2e_fail "the setup wrote no install log"
}
