# What the end-to-end tests and scripts/run-setup.sh know about an installation: where its
# files, log, registry values and shortcuts go, how to read them back under Wine, and how to
# walk the setup through an installation. Sourced after lib.sh and setup_app.sh.

INST_SHORTCUT_QUESTION="Create shortcuts on the Desktop and Programs menu ?"
INST_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Wendrix'
INST_APP_PATHS_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\Wendrix.exe'
INST_FTP_COMMAND_KEY='HKCR\ftp\shell\open\command'
INST_FTP_ICON_KEY='HKCR\ftp\DefaultIcon'
INST_SHELL_FOLDERS_KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders'
INST_PRODUCT_FILES=(Wendrix.exe Wendrix.hlp README.TXT SITES.INI whatsnew.txt)
INST_PROGRAM_TITLE="Wendrix 2.71"
INST_WINDOWS_DIR='C:\windows\'

inst_dest() { unix_path "$DEFAULT_DESTINATION"; }
inst_windows() { unix_path 'C:\windows'; }
# A copy of the first full installation, to compare later runs with.
inst_reference() { echo "$E2E_RUN/inst-reference"; }

# ---------------------------------------------------------------- reading what was written

# inst_reg_query KEY: "name<TAB>value" for each string value of the key itself (the default
# value is named "(Default)"); fails when the key does not exist. Read through "reg export",
# whose file is UTF-16: "reg query" prints names and values in the console's code page.
inst_reg_query() {
  local file=$E2E_RUN/export.reg
  rm -f "$file"
  e2e_wine_env timeout 30 "$E2E_WINE" reg export "$1" "Z:${file//\//\\}" /y >/dev/null 2>&1 || return 1
  [ "$(head -c 2 "$file" | od -An -tx1 | tr -d ' ')" = fffe ] || e2e_fail "reg export of $1 is not UTF-16"
  python3 - "$file" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-16").read().replace("\r", "")
sections = re.split(r"^\[.*\]$", text, flags=re.M)
for line in (sections[1] if len(sections) > 1 else "").split("\n"):
    m = re.match(r'^(@|"((?:[^"\\]|\\.)*)")="((?:[^"\\]|\\.)*)"$', line)
    if m:
        unescape = lambda s: re.sub(r"\\(.)", r"\1", s)
        print(("(Default)" if m.group(1) == "@" else unescape(m.group(2))) + "\t" + unescape(m.group(3)))
PY
}

inst_reg_value() {  # key name: the value's text; fails when there is none
  local values line
  values=$(inst_reg_query "$1") || return 1
  line=$(awk -F'\t' -v n="$2" '$1 == n { print; found = 1; exit } END { exit !found }' <<<"$values") || return 1
  printf '%s\n' "${line#*$'\t'}"
}

inst_expect_value() {  # key name expected
  local got
  got=$(inst_reg_value "$1" "$2") || e2e_fail "no value \"$2\" in $1"
  [ "$got" = "$3" ] || e2e_fail "$1 [$2] is '$got', expected '$3'"
}

inst_build_lnkread() {
  local src=$E2E_SOURCES/lnkread/lnkread.cpp out=$E2E_TOOLS/lnkread.exe
  if [ ! -f "$out" ] || [ "$src" -nt "$out" ]; then
    x86_64-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -Werror -static -mconsole -o "$out" "$src" -lole32 -luuid -lshell32 ||
      e2e_fail "cannot build lnkread.exe"
  fi
}

# inst_read_link WINDOWS-PATH: "path=...<TAB>args=...<TAB>workdir=...<TAB>desc=..."
inst_read_link() {
  inst_build_lnkread
  e2e_wine_env timeout 30 "$E2E_WINE" "$E2E_TOOLS/lnkread.exe" "$1" 2>/dev/null | tr -d '\r'
}

# The install log's lines without their CR LF; fails unless every line ends with CR LF.
inst_log_lines() {
  local log=$1
  [ -f "$log" ] || e2e_fail "no install log at $log"
  local lines crlf
  lines=$(wc -l <"$log")
  crlf=$(grep -c $'\r$' "$log")
  [ "$lines" -eq "$crlf" ] && [ -z "$(tail -c 2 "$log" | od -An -c | grep -v '\\r  \\n')" ] ||
    e2e_fail "the install log's lines do not all end with CR LF"
  tr -d '\r' <"$log"
}

# The log with its two date-and-time values replaced by DATE.
inst_log_undated() {
  inst_log_lines "$1" | sed -E 's/^(\*\*\* Install (started|Completed): ).+$/\1DATE/'
}

inst_expected_log() {  # shortcut lines (one per line, may be empty)
  local d=$DEFAULT_DESTINATION name
  echo "*** Install started: DATE"
  echo "AppName: Wendrix"
  for name in "${INST_PRODUCT_FILES[@]}"; do
    [ "$name" = SITES.INI ] && [ -n "${INST_SITES_KEPT:-}" ] && continue
    echo "Copy: $d\\$name"
  done
  echo 'RegKey: ftp\shell\open\command'
  [ -z "$1" ] || printf '%s\n' "$1"
  for name in wendrix.ini wendrix.log stats.dat sites.ini; do echo "CreateFile: $d\\$name"; done
  echo "*** Install Completed: DATE"
}

inst_shell_folder() {  # name: the folder's Windows path as the Shell Folders key names it
  inst_reg_value "$INST_SHELL_FOLDERS_KEY" "$1" || e2e_fail "no shell folder \"$1\" in the registry"
}

# The five shortcut files, in the order the installation makes them.
inst_shortcut_paths() {
  local sendto desktop programs
  sendto=$(inst_shell_folder SendTo) && desktop=$(inst_shell_folder Desktop) && programs=$(inst_shell_folder Programs) ||
    return 1
  printf '%s\n' "$sendto\\Wendrix.lnk" "$desktop\\Wendrix.lnk" "$programs\\Wendrix\\Wendrix.lnk" \
    "$programs\\Wendrix\\whatsnew.lnk" "$programs\\Wendrix\\Uninstall Wendrix.lnk"
}

# ---------------------------------------------------------------- driving the setup

# From the start to the backup question; a missing destination is created on Yes.
inst_walk_to_backup_question() {  # log-name
  setup_start "$E2E_SETUP_EXE" "$E2E_LOGS/$1.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key alt+n
  e2e_wait 10 setup_confirm_up || e2e_fail "Next on the destination page asked nothing"
  if setup_window_says "$SETUP_CONFIRM" "$(creation_question "$DEFAULT_DESTINATION")"; then
    local box
    box=$(e2e_field "$SETUP_CONFIRM" hwnd)
    e2e_key alt+y
    e2e_wait 10 setup_confirm_replaced "$box" || e2e_fail "Yes did not close the creation question"
  fi
  setup_expect_confirm "$BACKUP_QUESTION"
}

inst_answer() {  # alt+y / alt+n: answers the box that is up and waits until it is replaced
  local box
  box=$(e2e_field "$SETUP_CONFIRM" hwnd)
  e2e_key "$1"
  e2e_wait 10 setup_confirm_replaced "$box" || e2e_fail "$1 did not close the box"
}

# The questions of a first installation into a new folder DEST, on Next of the destination
# page: the folder created, no backups, the shortcuts made.
inst_answer_first_install_questions() {  # DEST
  setup_expect_confirm "$(creation_question "$1")"
  inst_answer alt+y
  setup_expect_confirm "$BACKUP_QUESTION"
  inst_answer alt+n
  setup_expect_confirm "$INST_SHORTCUT_QUESTION"
  inst_answer alt+y
}

# Backup and shortcut answers, then the finish page; leaves the program there.
inst_install() {  # log-name backup-key shortcut-key
  inst_walk_to_backup_question "$1"
  inst_answer "$2"
  setup_expect_confirm "$INST_SHORTCUT_QUESTION"
  [ "$(setup_page)" = hidden ] || e2e_fail "the wizard shows during the shortcut question"
  [ -n "$(e2e_tops "$SETUP_TREE" "Setup" | awk -F'\t' '$6 == "vis=1" && $5 != "class=#32770"')" ] ||
    e2e_fail "the copy dialog is not up during the shortcut question"
  inst_answer "$3"
  setup_wait_page 60 finish
}

inst_finish_plain() {
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the program"
}

inst_click_control() {  # topline text
  local line l t r b
  line=$(setup_control "$1" "$2")
  [ -n "$line" ] || e2e_fail "no control \"$2\""
  read -r l t r b <<<"$(e2e_rect "$line")"
  DISPLAY=$E2E_DISPLAY xdotool mousemove $((l + 6)) $(((t + b) / 2)) click 1
  e2e_park_pointer
}

inst_kill_windows_program() {  # image name
  e2e_wine_env timeout 20 "$E2E_WINE" taskkill /F /IM "$1" >/dev/null 2>&1
  return 0
}

inst_top_containing() {  # text: a visible top-level window whose caption contains it
  e2e_probe | awk -F'\t' -v want="$1" '$1 == "depth=0" && index($NF, want) { found = 1 } END { exit !found }'
}

# inst_stop_when_size FILE PID BYTES SECONDS READY [ALSO]: stops PID (SIGSTOP) as soon as FILE holds at
# least BYTES (and the file ALSO exists, when given); fails when that does not happen within
# SECONDS. Creates READY once it watches.
inst_stop_when_size() {
  python3 - "$@" <<'PY'
import os, signal, sys, time
path, pid, least, seconds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
also = sys.argv[6] if len(sys.argv) > 6 else None
open(sys.argv[5], "w").close()
deadline = time.monotonic() + seconds
while time.monotonic() < deadline:
    try:
        if (also is None or os.path.exists(also)) and os.stat(path).st_size >= least:
            os.kill(pid, signal.SIGSTOP)
            sys.exit(0)
    except FileNotFoundError:
        pass
    time.sleep(0.0002)
sys.exit(1)
PY
}

# inst_hold_at_size FILE BYTES SECONDS ALSO FAILURE ACTION...: starts the watch above on the
# setup ($E2E_APP_PID) and FILE (ALSO: "" or the file that must exist too), runs ACTION once the
# watch runs, and waits until the watch has stopped the setup; fails with FAILURE when it has not.
inst_hold_at_size() {
  local file=$1 bytes=$2 seconds=$3 also=$4 failure=$5 ready=$E2E_RUN/size-watch-ready watcher
  shift 5
  rm -f "$ready"
  inst_stop_when_size "$file" "$E2E_APP_PID" "$bytes" "$seconds" "$ready" ${also:+"$also"} &
  watcher=$!
  e2e_wait 10 test -e "$ready" || e2e_fail "the size watch did not start"
  "$@"
  wait "$watcher" || e2e_fail "$failure"
}

# inst_print_record DEST KEY...: what an installation into DEST (a C: path) wrote, for a person
# to read: its install log, the values of each registry KEY, and each shortcut the log names,
# as the shell reads it back.
inst_print_record() {
  local dest_win=$1 dest key link
  shift
  dest=$(unix_path "$dest_win")
  echo "install log ($dest_win\\install.log):"
  tr -d '\r' <"$dest/install.log" | sed 's/^/  /'
  echo
  echo "registry values:"
  for key in "$@"; do
    echo "  $key"
    inst_reg_query "$key" | sed 's/\t/ = /; s/^/    /'
  done
  echo
  echo "shortcuts:"
  tr -d '\r' <"$dest/install.log" | sed -n 's/^CreateFile: \(.*\.lnk\)$/\1/p' | while IFS= read -r link; do
    echo "  $link"
    inst_read_link "$link" | tr '\t' '\n' | sed 's/^/    /'
  done
}
