# A vendor's product ("Zorbit") built by "wpak setup" from a configuration that names only the
# product, its version and publisher and its program: the setup brings its own uninstaller
# into the destination, names nothing of Wendrix, fills the uninstall entry's details, upgrades
# 1.0 to 1.1 in place (one file dropped, one added) with and without /D=, and its uninstaller,
# run from the entry's QuietUninstallString, leaves the prefix as it was.
readonly VEND_NAME=Zorbit
readonly VEND_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$VEND_NAME"
readonly VEND_DEST='C:\Apps\Zorbit'
readonly VEND_UNINSTALLER="Uninstall $VEND_NAME.exe"

# vend_build VERSION FILE...: Zorbit-VERSION.exe with the program and the named text files.
vend_build() {
  local version=$1 dir=$E2E_RUN/zorbit-$1 name
  shift
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  rm -rf "$dir" && mkdir -p "$dir/product" || e2e_fail "cannot make $dir"
  builder_unpack_setup "$E2E_SETUP_EXE" "$E2E_WPAK" "$dir/stub" || e2e_fail "cannot unpack the stub's archive"
  cp "$dir/stub/files/Wendrix.exe" "$dir/product/zorbit.exe"
  for name in "$@"; do echo "$name of Zorbit $version" >"$dir/product/$name"; done
  printf '[Setup]\r\nProgramName=%s\r\nProgramVersion=%s\r\nPublisher=Zorbit Works\r\nPublisherURL=https://zorbit.example/\r\nExeName=zorbit.exe\r\n' \
    "$VEND_NAME" "$version" >"$dir/zorbit.ini"
  "$E2E_WPAK" setup -c "$dir/zorbit.ini" -o "$E2E_RUN/Zorbit-$version.exe" --stub "$E2E_SETUP_EXE" "$dir/product" >&2 ||
    e2e_fail "wpak setup of Zorbit $version failed"
}

# Every value of the key itself as "name<TAB>value", DWORDs as dword:XXXXXXXX (reg export).
vend_reg_values() {
  local file=$E2E_RUN/vend-export.reg
  rm -f "$file"
  e2e_wine_env timeout 30 "$E2E_WINE" reg export "$1" "Z:${file//\//\\}" /y >/dev/null 2>&1 || return 1
  python3 - "$file" <<'PY'
import re, sys
text = open(sys.argv[1], encoding="utf-16").read().replace("\r", "")
sections = re.split(r"^\[.*\]$", text, flags=re.M)
for line in (sections[1] if len(sections) > 1 else "").split("\n"):
    m = re.match(r'^"((?:[^"\\]|\\.)*)"=(?:"((?:[^"\\]|\\.)*)"|(dword:[0-9a-f]{8}))$', line)
    if m:
        unescape = lambda s: re.sub(r"\\(.)", r"\1", s)
        print(unescape(m.group(1)) + "\t" + (unescape(m.group(2)) if m.group(2) is not None else m.group(3)))
PY
}

# What an earlier test left of the product goes first, through its own uninstaller.
vend_clean_slate() {
  local command
  command=$(vend_reg_values "$VEND_KEY" 2>/dev/null | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
  [ -n "$command" ] || return 0
  e2e_start_app "$E2E_RUN/vend-clean.out" "$(unix_of "$(sed -E 's/^"([^"]+)".*$/\1/' <<<"$command")")" /S \
    "$(sed -E 's/^.* "([^"]+)"$/\1/' <<<"$command")"
  e2e_wait_app_exit 120
  unw_wine reg delete "$VEND_KEY" /f >/dev/null 2>&1
  rm -rf "$(unix_of "$VEND_DEST")" "$(unix_of 'C:\Program Files\Zorbit')"
}

# The prefix's files but the uninstallers that moved out of their destinations into the user's
# temporary folder, where they go at the next restart (vend_expect_same checks that).
vend_snapshot() {  # name
  unw_listing | grep -Ev '^\./users/[^/]+/Temp/unw[0-9a-fA-F]+\.tmp$' >"$E2E_RUN/vend-$1.files"
  (cd "$E2E_PREFIX/drive_c" && find ./users/*/Temp -maxdepth 1 -name 'unw*.tmp' 2>/dev/null | LC_ALL=C sort) \
    >"$E2E_RUN/vend-$1.moved"
  { echo "[$VEND_KEY]"; unw_wine reg query "$VEND_KEY" /s 2>/dev/null | tr -d '\r' | grep -v '^$'
    echo "[App Paths]"; unw_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\App Paths\zorbit.exe' /s 2>/dev/null |
      tr -d '\r' | grep -v '^$'; } >"$E2E_RUN/vend-$1.reg"
}

vend_install() {  # version [/D=...]
  e2e_start_app "$E2E_RUN/vend-install-$1.out" "$E2E_RUN/Zorbit-$1.exe" /S "${@:2}"
  e2e_wait_app_exit 180 || e2e_fail "the quiet install of Zorbit $1 did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the quiet install of Zorbit $1 ended with $E2E_APP_STATUS: $(tail -3 "$E2E_RUN/vend-install-$1.out")"
}

# The entry, the files, the log and the shortcuts of version VERSION installed in DEST.
vend_check() {  # version dest
  local version=$1 d=$2 dest values want
  dest=$(unix_of "$d")
  values=$(vend_reg_values "$VEND_KEY") || e2e_fail "no uninstall entry $VEND_KEY"
  printf '%s\n' "$values" >"$E2E_RUN/vend-entry-$version.txt"
  local size
  size=$(( ($(find "$E2E_RUN/zorbit-$version/product" -type f -printf '%s\n' | awk '{ s += $1 } END { print s }') +
            $(stat -c %s "$(dirname "$E2E_SETUP_EXE")/unwend-x64.exe") + 1023) / 1024 ))
  want=$(printf '%s\n' \
    "DisplayName	$VEND_NAME" \
    "UninstallString	\"$d\\$VEND_UNINSTALLER\" \"$d\\install.log\"" \
    "QuietUninstallString	\"$d\\$VEND_UNINSTALLER\" /S \"$d\\install.log\"" \
    "DisplayVersion	$version" \
    "Publisher	Zorbit Works" \
    "URLInfoAbout	https://zorbit.example/" \
    "InstallLocation	$d" \
    "DisplayIcon	$d\\zorbit.exe" \
    "InstallDate	$(date +%Y%m%d)" \
    "EstimatedSize	dword:$(printf '%08x' "$size")" \
    "NoModify	dword:00000001" \
    "NoRepair	dword:00000001" | LC_ALL=C sort)
  [ "$(LC_ALL=C sort <<<"$values")" = "$want" ] ||
    e2e_fail "the entry of $version differs: $(diff <(echo "$want") <(LC_ALL=C sort <<<"$values") | tr '\n' ' ')"
  local entries
  entries=$(unw_wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' | tr -d '\r' | grep -ci 'zorbit')
  [ "$entries" -eq 1 ] || e2e_fail "$entries uninstall entries of Zorbit"
  cmp -s "$(dirname "$E2E_SETUP_EXE")/unwend-x64.exe" "$dest/$VEND_UNINSTALLER" ||
    e2e_fail "no uninstaller of ours at $d\\$VEND_UNINSTALLER"
  [ ! -e "$(unix_of "$INST_WINDOWS_DIR")/$VEND_UNINSTALLER" ] || e2e_fail "an uninstaller in the Windows directory"
  # Nothing of Wendrix anywhere: log, entry, shortcuts' names and targets.
  local programs desktop links
  programs=$(unw_shell_folder Programs)
  desktop=$(unw_shell_folder Desktop)
  links=$(printf '%s\n' "$desktop\\$VEND_NAME.lnk" "$programs\\$VEND_NAME\\$VEND_NAME.lnk" \
    "$programs\\$VEND_NAME\\Uninstall $VEND_NAME.lnk")
  [ "$(ls "$(unix_of "$programs")/$VEND_NAME" | LC_ALL=C sort)" = "$(printf '%s\n' "Uninstall $VEND_NAME.lnk" "$VEND_NAME.lnk")" ] ||
    e2e_fail "the Programs folder holds: $(ls "$(unix_of "$programs")/$VEND_NAME" | tr '\n' ' ')"
  local link read all=
  while IFS= read -r link; do
    [ -f "$(unix_of "$link")" ] || e2e_fail "no shortcut $link"
    read=$(inst_read_link "$link")
    all+="$link $read"$'\n'
  done <<<"$links"
  grep -qF "path=$d\\$VEND_UNINSTALLER"$'\t'"args=$d\\install.log" <<<"$all" ||
    e2e_fail "the uninstall shortcut does not run our uninstaller: $all"
  ! grep -qi wendrix <<<"$all$values$(cat "$dest/install.log")" ||
    e2e_fail "Wendrix named: $(grep -i wendrix <<<"$all$values$(cat "$dest/install.log")" | head -2)"
  [ "$(ls "$(unix_of "$programs")" | grep -ci wendrix)" -eq 0 ] || e2e_fail "a Programs folder of Wendrix"
}

# The prefix as before the installation; the uninstaller, moved out of the destination, is
# marked for deletion at the next restart.
vend_expect_same() {
  vend_snapshot after
  diff "$E2E_RUN/vend-before.files" "$E2E_RUN/vend-after.files" >&2 || e2e_fail "files differ after the removal"
  diff "$E2E_RUN/vend-before.reg" "$E2E_RUN/vend-after.reg" >&2 || e2e_fail "registry differs after the removal"
  local moved
  moved=$(comm -13 "$E2E_RUN/vend-before.moved" "$E2E_RUN/vend-after.moved" | head -1)
  [ -n "$moved" ] || e2e_fail "the uninstaller did not move to the temporary folder"
  unw_wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations |
    tr -d '\r' | grep -qiF "$(basename "$moved")" || e2e_fail "$moved is not marked for deletion at restart"
}

# The uninstaller as the entry's QuietUninstallString runs it; the prefix as before.
vend_remove_quietly() {
  local command exe log
  command=$(vend_reg_values "$VEND_KEY" | awk -F'\t' '$1 == "QuietUninstallString" { print $2 }')
  exe=$(sed -E 's/^"([^"]+)" \/S "([^"]+)"$/\1/' <<<"$command")
  log=$(sed -E 's/^"([^"]+)" \/S "([^"]+)"$/\2/' <<<"$command")
  [ "$exe" != "$command" ] || e2e_fail "QuietUninstallString reads '$command'"
  e2e_start_app "$E2E_RUN/vend-remove.out" "$(unix_of "$exe")" /S "$log"
  e2e_wait_app_exit 120 || e2e_fail "the quiet uninstaller did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] ||
    e2e_fail "the quiet uninstaller ended with $E2E_APP_STATUS: $(tr -d '\r' <"$E2E_RUN/vend-remove.out" | tail -3)"
  vend_expect_same
}

vend_upgrade_and_remove() {  # first-install-arguments...
  vend_build 1.0 common.txt old.txt
  vend_build 1.1 common.txt new.txt
  vend_clean_slate
  mkdir -p "$(unix_of 'C:\Apps')"
  vend_snapshot before
  local d=${1:+$VEND_DEST}
  d=${d:-C:\\Program Files\\Zorbit}
  vend_install 1.0 "$@"
  vend_check 1.0 "$d"
  # The upgrade goes where 1.0 is, without /D=, and keeps its entry.
  vend_install 1.1
  vend_check 1.1 "$d"
  local dest
  dest=$(unix_of "$d")
  grep -q "of Zorbit 1.1" "$dest/common.txt" && [ -f "$dest/new.txt" ] || e2e_fail "1.1's files are not installed"
  grep -qxF "Copy: $d\\old.txt"$'\r' "$dest/install.log" || e2e_fail "the upgrade's log lost the file of 1.0"
  vend_remove_quietly
}

test_vendor_product_upgrade_and_removal() {
  vend_upgrade_and_remove "/D=$VEND_DEST"
}
E2E_TESTS+=(vendor_product_upgrade_and_removal)

test_vendor_product_default_destination() {
  vend_upgrade_and_remove
}
E2E_TESTS+=(vendor_product_default_destination)

