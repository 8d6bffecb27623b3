# A setup for a product of our own that is not Wendrix, made by "wpak setup" on the Windows
# build's stub: installed quietly ("/S /D=...") and checked against its configuration (files,
# install log, registry, shortcuts), then removed by its uninstaller's quiet mode, which leaves
# the prefix as it was. Also the builder's own checks on both real stubs (no Wine needed).
source "$E2E_SOURCES/unwend/uninstall_lib.sh"
E2E_WPAK=${E2E_WPAK:-$E2E_REPO/build/bin/wpak}
readonly ACME_DEST='C:\Apps\Acme Viewer'
readonly ACME_UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Acme Viewer'
readonly ACME_APP_PATHS_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\acme.exe'

# Runs the builder's script on a stub; fails the test with its last lines.
builder_script() {  # case stub
  local out=$E2E_RUN/builder-$1-$(basename "$2").log
  bash "$E2E_REPO/tests/wpak/wpak_setup_test.sh" "$E2E_WPAK" "$E2E_RUN/builder" "$1" "$2" >"$out" 2>&1 ||
    e2e_fail "wpak setup $1 on $(basename "$2"): $(grep FAIL "$out" | head -3 | tr '\n' ' ')"
}

test_builder_on_both_stubs() {
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  local stub
  for stub in "$E2E_SETUP_EXE" "$(dirname "$E2E_SETUP_EXE")/setup-x86.exe"; do
    [ -f "$stub" ] || e2e_fail "no stub $stub"
    builder_script build "$stub"
    builder_script refused "$stub"
  done
}
E2E_TESTS+=(builder_on_both_stubs)

# The product: the stand-in program and the uninstaller from the setup's own archive under
# names of their own, a readme, a what's-new text and 300 data files in nested folders.
acme_product() {  # dir
  local dir=$1 wendrix=$E2E_RUN/wendrix i
  rm -rf "$dir" "$wendrix" && mkdir -p "$dir/data/maps/world" "$dir/data/styles" "$wendrix"
  python3 "$E2E_REPO/tests/wpak/pe_resources.py" "$E2E_SETUP_EXE" WPAK DATA "$wendrix/data.wpk" ||
    e2e_fail "the setup carries no archive"
  "$E2E_WPAK" extract -C "$wendrix" "$wendrix/data.wpk" >/dev/null || e2e_fail "the setup's archive does not extract"
  cp "$wendrix/Wendrix.exe" "$dir/acme.exe"
  cp "$wendrix/unwend.exe" "$dir/unacme.exe"
  echo "Acme Viewer: read me" >"$dir/readme.txt"
  echo "Acme Viewer 1.0: first release" >"$dir/news.txt"
  for i in $(seq 1 200); do printf 'tile %d\n%s\n' "$i" "$(seq "$i" $((i + 40)))" >"$dir/data/maps/world/tile$i.dat"; done
  for i in $(seq 1 100); do printf 'style %d\n' "$i" >"$dir/data/styles/style $i.css"; done
}

acme_config() {  # file
  cat >"$1" <<'INI'
[Setup]
ProgramName=Acme Viewer
CaptionName=Acme Viewer 1.0
TargetPath=%\Acme Viewer
ExeName=acme.exe
HelpFile=acme.chm
Uninstaller=unacme.exe
RegisterExt=False
ShortcutDesktop=False
ProgramsFolder=Programs\Acme Viewer
UninstallLinkName=Uninstall Acme Viewer
WhatsNewLinkName=Acme news
WhatsNewFile=news.txt
DataFiles=acme.ini, acme.log
KeptFile=PROFILES.INI
ReadmeFile=readme.txt
RunProgramCaption=Run Acme Viewer now
INI
}

# The prefix's files (without Wine's caches and the uninstallers left for the next restart)
# and the registry keys the setup touches.
acme_snapshot() {  # name
  unw_listing | grep -vx './windows/unacme.exe' >"$E2E_RUN/$1.files"
  local key
  for key in "$ACME_UNINSTALL_KEY" "$ACME_APP_PATHS_KEY" 'HKCR\ftp'; do
    echo "[$key]"
    unw_wine reg query "$key" /s 2>/dev/null | tr -d '\r' | grep -v '^$'
  done >"$E2E_RUN/$1.reg"
}

acme_value() {  # key value
  unw_wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | sed -n "s/^ *$2 *REG_SZ *//p"
}

acme_lnk() {  # shell-folder relative-name: the .lnk file's path on this machine
  echo "$(unix_of "$(unw_shell_folder "$1")")/$2.lnk"
}

test_builder_product_quiet_install_and_removal() {
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  local product=$E2E_RUN/acme setup=$E2E_RUN/Acme-Setup.exe dest
  dest=$(unix_of "$ACME_DEST")
  acme_product "$product"
  acme_config "$E2E_RUN/acme.ini"
  "$E2E_WPAK" setup -c "$E2E_RUN/acme.ini" -o "$setup" --stub "$E2E_SETUP_EXE" "$product" >&2 ||
    e2e_fail "wpak setup failed"
  # The folder above the destination is the user's; the destination itself is created.
  rm -rf "$dest"
  mkdir -p "$(dirname "$dest")"
  acme_snapshot before

  # A bad command line installs nothing.
  e2e_start_app "$E2E_RUN/acme-bad.out" "$setup" /S /X
  e2e_wait_app_exit 60 || e2e_fail "Setup /S /X did not end"
  [ "$E2E_APP_STATUS" -eq 2 ] || e2e_fail "Setup /S /X ended with $E2E_APP_STATUS, expected 2"
  [ ! -e "$dest" ] || e2e_fail "a bad command line created the destination"

  # A damaged configuration (a key misspelt in place) installs nothing either.
  python3 - "$setup" "$E2E_RUN/Acme-Damaged.exe" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
assert data.count(b"ProgramName=Acme Viewer") == 1
open(sys.argv[2], "wb").write(data.replace(b"ProgramName=Acme Viewer", b"ProgramNamx=Acme Viewer"))
PY
  e2e_start_app "$E2E_RUN/acme-damaged.out" "$E2E_RUN/Acme-Damaged.exe" /S "/D=$ACME_DEST"
  e2e_wait_app_exit 60 || e2e_fail "Setup /S with a damaged configuration did not end"
  [ "$E2E_APP_STATUS" -eq 1 ] || e2e_fail "a damaged configuration ended with $E2E_APP_STATUS, expected 1"
  [ ! -e "$dest" ] || e2e_fail "a damaged configuration created the destination"

  e2e_start_app "$E2E_RUN/acme-quiet.out" "$setup" /S "/D=$ACME_DEST"
  e2e_wait_app_exit 180 || e2e_fail "the quiet install did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the quiet install ended with $E2E_APP_STATUS"

  # Files: the product's, but the uninstaller, which went to the Windows directory.
  [ -f "$E2E_PREFIX/drive_c/windows/unacme.exe" ] || e2e_fail "unacme.exe is not in the Windows directory"
  cmp -s "$product/unacme.exe" "$E2E_PREFIX/drive_c/windows/unacme.exe" || e2e_fail "unacme.exe differs"
  diff -r -x unacme.exe -x install.log "$product" "$dest" >&2 || e2e_fail "the installed files differ from the product's"
  # The log: our product's lines only, nothing of Wendrix.
  local log=$dest/install.log
  [ -f "$log" ] || e2e_fail "no install log"
  tr -d '\r' <"$log" >"$E2E_RUN/acme-log.txt"
  grep -qxF 'AppName: Acme Viewer' "$E2E_RUN/acme-log.txt" || e2e_fail "no AppName line: $(head -3 "$E2E_RUN/acme-log.txt")"
  grep -qxF "Copy: $ACME_DEST\\data\\maps\\world\\tile200.dat" "$E2E_RUN/acme-log.txt" || e2e_fail "no Copy line of a nested file"
  [ "$(grep -c '^Copy: ' "$E2E_RUN/acme-log.txt")" -eq 303 ] ||
    e2e_fail "$(grep -c '^Copy: ' "$E2E_RUN/acme-log.txt") Copy lines, expected 303 (all but the uninstaller)"
  grep -qxF 'RegKey: Software\Microsoft\Windows\CurrentVersion\App Paths\acme.exe' "$E2E_RUN/acme-log.txt" ||
    e2e_fail "no App Paths RegKey line (ftp registration is off)"
  grep -qxF "CreateFile: $ACME_DEST\\acme.log" "$E2E_RUN/acme-log.txt" || e2e_fail "no data file line"
  ! grep -qi wendrix "$E2E_RUN/acme-log.txt" || e2e_fail "the log names Wendrix: $(grep -i wendrix "$E2E_RUN/acme-log.txt" | head -2)"
  # Registry: uninstall entry and App Paths of Acme; the ftp keys untouched.
  [ "$(acme_value "$ACME_UNINSTALL_KEY" DisplayName)" = "Acme Viewer" ] || e2e_fail "no uninstall entry for Acme Viewer"
  acme_value "$ACME_UNINSTALL_KEY" UninstallString | grep -qi 'unacme.exe' || e2e_fail "the uninstall entry does not run unacme.exe"
  [ -n "$(unw_wine reg query "$ACME_APP_PATHS_KEY" 2>/dev/null)" ] || e2e_fail "no App Paths entry for acme.exe"
  acme_snapshot installed
  diff <(sed -n '/^\[HKCR\\ftp\]/,$p' "$E2E_RUN/before.reg") <(sed -n '/^\[HKCR\\ftp\]/,$p' "$E2E_RUN/installed.reg") >&2 ||
    e2e_fail "the ftp keys changed with RegisterExt off"
  # Shortcuts: SendTo and the Programs-menu folder, no Desktop.
  [ -f "$(acme_lnk SendTo 'Acme Viewer')" ] || e2e_fail "no SendTo shortcut"
  [ ! -e "$(acme_lnk Desktop 'Acme Viewer')" ] || e2e_fail "a Desktop shortcut although ShortcutDesktop is off"
  local name
  for name in 'Acme Viewer' 'Acme news' 'Uninstall Acme Viewer'; do
    [ -f "$(acme_lnk Programs "Acme Viewer/$name")" ] || e2e_fail "no Programs-menu shortcut $name"
  done

  # The uninstaller's quiet mode leaves the prefix as before.
  e2e_start_app "$E2E_RUN/acme-remove.out" "$E2E_PREFIX/drive_c/windows/unacme.exe" /S "$ACME_DEST\\install.log"
  e2e_wait_app_exit 120 || e2e_fail "unacme.exe /S did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "unacme.exe /S ended with $E2E_APP_STATUS: $(tr -d '\r' <"$E2E_RUN/acme-remove.out" | tail -3)"
  acme_snapshot after
  diff "$E2E_RUN/before.files" "$E2E_RUN/after.files" >&2 || e2e_fail "files differ after the removal"
  diff "$E2E_RUN/before.reg" "$E2E_RUN/after.reg" >&2 || e2e_fail "registry differs after the removal"
}
E2E_TESTS+=(builder_product_quiet_install_and_removal)
