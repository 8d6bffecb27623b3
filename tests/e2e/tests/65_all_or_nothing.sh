# All or nothing under Wine: a setup whose payload is damaged (several offsets) refuses before
# writing anything, on a clean prefix and over a working earlier version; a drive too small is
# refused up front, and one filled by another writer half-way through is given back as it was;
# the program held open during a reinstall, and Cancel during a reinstall's copy (with and
# without backups), leave the earlier installation byte for byte; the user's own site list
# stays through install and uninstall. The small drive is a tmpfs given to the prefix as K:.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"
source "$E2E_SOURCES/install_app.sh"
source "$E2E_SOURCES/builder_app.sh"

AON_WPAK=${E2E_WPAK:-$E2E_REPO/build/bin/wpak}
AON_SMALL=$E2E_RUN/aon-small-drive
AON_DRIVE=$E2E_PREFIX/dosdevices/k:

# aon_snapshot NAME: every file name of drive C, the bytes of what an installation touches
# (destination, Windows directory's uninstaller, the user's shortcut folders), and the
# registry keys of the product.
aon_snapshot() {
  {
    unw_listing
    (cd "$E2E_PREFIX/drive_c" && find "./Program Files/Wendrix" ./windows/unwend.exe ./users \
      -path '*/AppData/Local' -prune -o -path '*/Temp' -prune -o -type f -print0 2>/dev/null | LC_ALL=C sort -z |
      xargs -0 -r sha256sum)
  } >"$E2E_RUN/$1.files"
  unw_registry >"$E2E_RUN/$1.reg"
}

# aon_quiet EXE NAME ARGS...: runs "EXE /S ARGS" and waits; sets AON_STATUS and AON_OUTPUT.
aon_quiet() {
  local exe=$1 out=$E2E_RUN/$2.out
  shift 2
  e2e_start_app "$out" "$exe" /S "$@"
  e2e_wait_app_exit 180 || e2e_fail "$(basename "$exe") /S $* did not end"
  AON_STATUS=$E2E_APP_STATUS
  AON_OUTPUT=$(tr -d '\r' <"$out")
  echo "$(basename "$exe") /S $* -> $AON_STATUS: $AON_OUTPUT" >&2
}

# aon_build_setup OUT DIR [wpak options]: a setup of Wendrix's configuration for the files of DIR
# (in the archive's order, then anything else there), made by wpak setup on the built stub.
aon_build_setup() {
  local out=$1 dir=$2 name files=()
  shift 2
  [ -x "$AON_WPAK" ] || e2e_fail "no wpak for this machine at $AON_WPAK"
  for name in "${INST_PRODUCT_FILES[@]}" unwend.exe; do [ -f "$dir/$name" ] && files+=("$dir/$name"); done
  for name in "$dir"/*; do
    case " ${INST_PRODUCT_FILES[*]} unwend.exe " in *" $(basename "$name") "*) ;; *) files=("$name" "${files[@]}") ;; esac
  done
  "$AON_WPAK" setup "$@" -c "$E2E_REPO/resources/setup.ini" -o "$out" --stub "$E2E_SETUP_EXE" "${files[@]}" >&2 ||
    e2e_fail "wpak setup $(basename "$out") failed"
}

# The product's files as the built setup carries them, in $E2E_RUN/aon-files/NAME/.
aon_product_files() {  # name
  local dir=$E2E_RUN/aon-files/$1
  builder_unpack_setup "$E2E_SETUP_EXE" "$AON_WPAK" "$dir.unpacked" || e2e_fail "cannot unpack the setup's archive"
  rm -rf "$dir" && mv "$dir.unpacked/files" "$dir" && rm -rf "$dir.unpacked"
  echo "$dir"
}

# The earlier version: the same program files, other texts.
aon_old_setup() {
  local old=$E2E_RUN/Old-Setup.exe dir
  if [ ! -f "$old" ]; then
    dir=$(aon_product_files old)
    printf 'Wendrix, the earlier version.\r\n' >"$dir/README.TXT"
    printf 'What was new before.\r\n' >"$dir/whatsnew.txt"
    aon_build_setup "$old" "$dir"
  fi
  echo "$old"
}

# A clean prefix with the earlier version installed quietly.
aon_install_old_version() {
  unw_clean_slate
  aon_quiet "$(aon_old_setup)" old-install
  [ "$AON_STATUS" -eq 0 ] || e2e_fail "the earlier version did not install: $AON_OUTPUT"
}

# aon_damaged SETUP OUT OFFSET: a copy of SETUP with one bit flipped at OFFSET of its payload
# (negative: from the payload's end).
aon_damaged() {
  python3 - "$1" "$2" "$3" "$E2E_REPO/tests/wpak/pe_resources.py" <<'PY'
import subprocess, sys, tempfile
setup, out, at, reader = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
with tempfile.NamedTemporaryFile() as payload:
    subprocess.run([sys.executable, reader, setup, "WPAK", "DATA", payload.name], check=True)
    archive = open(payload.name, "rb").read()
data = bytearray(open(setup, "rb").read())
start = data.find(archive)
assert start >= 0 and data.find(archive, start + 1) < 0
at = start + (at if at >= 0 else len(archive) + at)
data[at] ^= 0x10
open(out, "wb").write(data)
PY
}

aon_expect_damaged_refused() {  # what
  [ "$AON_STATUS" -eq 1 ] || e2e_fail "$1: the damaged setup ended with $AON_STATUS, expected 1"
  grep -qi "damaged" <<<"$AON_OUTPUT" || e2e_fail "$1: the console does not say the setup is damaged: $AON_OUTPUT"
  grep -qi "download" <<<"$AON_OUTPUT" || e2e_fail "$1: the console does not say to download it again"
}

# aon_expect_damaged_copies_refused SETUP BEFORE WHERE OFFSET...: for each OFFSET, a copy of
# SETUP damaged there (aon_damaged; the last stays as $E2E_RUN/Damaged-Setup.exe) runs quietly,
# is refused as damaged and leaves the prefix as its snapshot BEFORE; WHERE tells the failure.
aon_expect_damaged_copies_refused() {
  local setup=$1 before=$2 where=$3 offset damaged=$E2E_RUN/Damaged-Setup.exe
  shift 3
  for offset in "$@"; do
    aon_damaged "$setup" "$damaged" "$offset" || e2e_fail "cannot damage the setup at $offset"
    aon_quiet "$damaged" aon-damaged
    aon_expect_damaged_refused "$where, offset $offset"
    aon_snapshot aon-after
    unw_expect_same "$before" aon-after "a damaged setup (offset $offset) $where"
  done
}

test_aon_damaged_setup_writes_nothing() {
  unw_clean_slate
  aon_snapshot aon-clean
  aon_expect_damaged_copies_refused "$E2E_SETUP_EXE" aon-clean "on a clean prefix" 0 40 5000 70000 -1

  aon_install_old_version
  aon_snapshot aon-old
  aon_expect_damaged_copies_refused "$E2E_SETUP_EXE" aon-old "over the earlier version" 0 5000 70000 -1
  local damaged=$E2E_RUN/Damaged-Setup.exe
  # The wizard says it before the destination page is left.
  local SETUP_SCRATCH_DIRS=()
  setup_start "$damaged" "$E2E_LOGS/aon-damaged-wizard.out"
  setup_wait_page 10 welcome
  e2e_key Return
  setup_wait_page 10 destination
  e2e_key alt+n
  local box=
  find_damage_box() {
    setup_snapshot
    box=$(e2e_tops "$SETUP_TREE" "Error" | head -1)
    [ -n "$box" ]
  }
  e2e_wait 60 find_damage_box || e2e_fail "no error box for the damaged setup"
  setup_window_says "$box" "$(grep -o 'The setup program is damaged[^.]*' <<<"$AON_OUTPUT" | head -1)" ||
    e2e_fail "the box does not say the setup is damaged: $(setup_texts "$box")"
  e2e_screenshot 65-damaged-setup >/dev/null
  e2e_key Return
  e2e_wait_app_exit 20 || e2e_fail "the damaged setup did not end after its message"
  aon_snapshot aon-after
  unw_expect_same aon-old aon-after "the damaged setup's wizard"
}
E2E_TESTS+=(aon_damaged_setup_writes_nothing)

# A tmpfs of SIZE given to the prefix as drive K:, empty.
aon_small_drive() {  # size
  aon_release_drive
  mkdir -p "$AON_SMALL"
  mount -t tmpfs -o "size=$1" tmpfs "$AON_SMALL" ||
    e2e_fail "cannot mount a tmpfs here (mount needs root): the full-disk tests need one"
  ln -sfn "$AON_SMALL" "$AON_DRIVE"
}

aon_release_drive() {
  rm -f "$AON_DRIVE"
  if mountpoint -q "$AON_SMALL" 2>/dev/null; then umount "$AON_SMALL"; fi
  return 0
}

# Wendrix with 10 MB more, first in the archive: random hexadecimal digits, coded with LZH so
# that the file is written piece by piece as it expands (about a tenth of a second), not in a
# few milliseconds as a stored file would be, which a busy machine's watch can miss.
aon_big_setup() {
  local big=$E2E_RUN/Big-Setup.exe dir
  if [ ! -f "$big" ]; then
    dir=$(aon_product_files big)
    head -c 5242880 /dev/urandom | od -An -tx1 -v | tr -d ' \n' >"$dir/atlas.dat"
    aon_build_setup "$big" "$dir" -m LZH
  fi
  echo "$big"
}

test_aon_full_drive_refused_up_front() {
  local big
  big=$(aon_big_setup)
  unw_clean_slate
  aon_small_drive 4m
  aon_snapshot aon-before
  aon_quiet "$big" aon-small '/D=K:\Wendrix'
  local status=$AON_STATUS output=$AON_OUTPUT
  local left
  left=$(ls -A "$AON_SMALL")
  aon_release_drive
  [ "$status" -eq 1 ] || e2e_fail "a 10 MB product on a 4 MB drive ended with $status, expected 1"
  grep -qE 'needs 1[0-9]\.[0-9] MB, and [0-9.]+ (MB|KB) are free' <<<"$output" ||
    e2e_fail "the console does not give both figures: $output"
  [ -z "$left" ] || e2e_fail "the small drive holds $left"
  aon_snapshot aon-after
  unw_expect_same aon-before aon-after "a refused full drive"
}
E2E_TESTS+=(aon_full_drive_refused_up_front)

# The check passes; then another writer fills the drive while the big file is being written:
# the installation fails and leaves the drive and the machine as they were.
test_aon_drive_filled_midway_is_rolled_back() {
  local big
  big=$(aon_big_setup)
  unw_clean_slate
  aon_small_drive 14m
  aon_snapshot aon-before
  e2e_start_app "$E2E_RUN/aon-midway.out" "$big" /S '/D=K:\Wendrix'
  # Held until the watch runs: a quiet setup waits for nothing, and a watch that started late
  # would find the setup ended (and stop nothing).
  kill -STOP "$E2E_APP_PID"
  # Stopped at the big file's first bytes, so that most of it is still to be written.
  inst_hold_at_size "$AON_SMALL/Wendrix/atlas.dat" 1 60 "" "the copy did not reach the big file" \
    kill -CONT "$E2E_APP_PID"
  dd if=/dev/zero of="$AON_SMALL/filler" bs=64k >/dev/null 2>&1
  kill -CONT "$E2E_APP_PID"
  e2e_wait_app_exit 120 || e2e_fail "the setup did not end on the full drive"
  local status=$E2E_APP_STATUS output
  output=$(tr -d '\r' <"$E2E_RUN/aon-midway.out")
  local left
  left=$(ls -A "$AON_SMALL")
  aon_release_drive
  [ "$status" -eq 1 ] || e2e_fail "the full drive ended with $status, expected 1: $output"
  grep -qF "Nothing was changed on this computer." <<<"$output" || e2e_fail "the console does not say nothing changed: $output"
  [ "$left" = filler ] || e2e_fail "the drive holds more than the other writer's file: $left"
  aon_snapshot aon-after
  unw_expect_same aon-before aon-after "a drive filled half-way"
}
E2E_TESTS+=(aon_drive_filled_midway_is_rolled_back)

# The installed program still runs while the setup is run again, told not to close it
# (/NOCLOSEAPPLICATIONS; by default it would be closed and started again): quietly the setup
# names the file, changes nothing and ends with 1; once the program has ended the same setup
# installs.
test_aon_program_in_use_during_reinstall() {
  aon_install_old_version
  aon_snapshot aon-old
  local program='C:\Program Files\Wendrix\Wendrix.exe' runner
  e2e_start_app "$E2E_RUN/aon-program.out" "$(unix_of "$program")"
  runner=$E2E_APP_PID
  e2e_wait 20 inst_top_containing Wendrix || e2e_fail "the program did not start"
  aon_quiet "$E2E_SETUP_EXE" aon-in-use /NOCLOSEAPPLICATIONS
  local status=$AON_STATUS output=$AON_OUTPUT
  e2e_kill_pid "$runner"
  inst_kill_windows_program Wendrix.exe
  [ "$status" -eq 1 ] || e2e_fail "the reinstall over the running program ended with $status, expected 1"
  grep -qF "$program" <<<"$output" || e2e_fail "the console does not name the program: $output"
  grep -qF "Nothing was changed on this computer." <<<"$output" || e2e_fail "the console does not say nothing changed"
  aon_snapshot aon-after
  unw_expect_same aon-old aon-after "the reinstall over the running program"
  aon_quiet "$E2E_SETUP_EXE" aon-freed
  [ "$AON_STATUS" -eq 0 ] || e2e_fail "the reinstall after the program ended failed: $AON_OUTPUT"
}
E2E_TESTS+=(aon_program_in_use_during_reinstall)

# Cancel confirmed in the middle of the uninstaller's copy, during a reinstall through the
# wizard, with and without backups: the earlier version stays byte for byte, with its log,
# entry and shortcuts.
test_aon_cancel_during_reinstall() {
  local backup uninstaller
  local SETUP_SCRATCH_DIRS=()  # the earlier installation stays for the setup to find
  uninstaller=$(inst_windows)/unwend.exe
  for backup in alt+y alt+n; do
    aon_install_old_version
    aon_snapshot aon-old
    inst_walk_to_backup_question "aon-cancel-$backup"
    # The earlier uninstaller is set aside first; stop once the new one is part-written.
    inst_hold_at_size "$uninstaller" 65536 60 "$uninstaller.~old" "the copy did not reach the uninstaller ($backup)" \
      e2e_key "$backup"
    e2e_key Return
    kill -CONT "$E2E_APP_PID"
    setup_expect_confirm "$CANCEL_QUESTION"
    e2e_key alt+y
    e2e_wait_app_exit 30 || e2e_fail "the setup did not end after the confirmed Cancel ($backup)"
    aon_snapshot aon-after
    unw_expect_same aon-old aon-after "Cancel during a reinstall ($backup for backups)"
  done
}
E2E_TESTS+=(aon_cancel_during_reinstall)

# The user's site list, in the destination before the installation: neither replaced nor
# logged, so that the uninstaller leaves it.
test_aon_users_site_list_kept() {
  unw_clean_slate
  local dest sites
  dest=$(unix_of "$UNW_DEST")
  mkdir -p "$dest"
  printf '[Sites]\r\nmine=ftp.example.org\r\n' >"$dest/SITES.INI"
  sites=$(cat "$dest/SITES.INI")
  aon_quiet "$E2E_SETUP_EXE" aon-sites
  [ "$AON_STATUS" -eq 0 ] || e2e_fail "the install failed: $AON_OUTPUT"
  ! grep -qi 'sites\.ini' "$dest/install.log" || e2e_fail "the log names the user's site list: $(grep -i sites "$dest/install.log")"
  [ "$(cat "$dest/SITES.INI")" = "$sites" ] || e2e_fail "the user's site list was replaced"
  unw_run_quiet /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "the removal ended with $UNW_STATUS: $UNW_OUTPUT"
  [ "$(cat "$dest/SITES.INI" 2>/dev/null)" = "$sites" ] || e2e_fail "the uninstaller removed the user's site list"
  [ ! -e "$dest/Wendrix.exe" ] || e2e_fail "the program was not removed"
  rm -rf "$dest"
}
E2E_TESTS+=(aon_users_site_list_kept)
