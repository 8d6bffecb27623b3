# The configuration's own install actions in a machine installation's log, laid out by hand:
# a folder of shared data, registry values and keys of the product's own, two file types (one
# made whole, one taken over from an extension the user had) and the environment (a Path entry amid the
# user's, a variable made and one changed). The uninstaller takes out exactly those, keeps the
# user's Path entries and the value types, and refuses the whole log for one hostile line.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"

SEC_ENV='HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
SEC_CLASSES='HKLM\Software\Classes'
SEC_DATA='C:\ProgramData\Wendrix Works'
SEC_BIN="$UNW_DEST\\bin"

# The data of a value as "TYPE DATA", or nothing when it is missing.
sec_value() {  # key name ("" the default value)
  local out
  if [ -z "$2" ]; then out=$(unw_wine reg query "$1" /ve 2>/dev/null); else out=$(unw_wine reg query "$1" /v "$2" 2>/dev/null); fi
  tr -d '\r' <<<"$out" | sed -n 's/^ *\(([^)]*)\|[^ ].*[^ ]\|[^ ]*\) \{2,\}\(REG_[A-Z_]*\) *\(.*\)$/\2 \3/p' | head -1
}

sec_key_exists() { unw_wine reg query "$1" >/dev/null 2>&1; }

sec_add() {  # key name type data
  if [ -z "$2" ]; then unw_wine reg add "$1" /ve /t "$3" /d "$4" /f >/dev/null; else
    unw_wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null; fi || e2e_fail "reg add $1 $2 failed"
}

# The registry keys the section lines touch, exported to one text.
sec_registry() {
  local key out=$E2E_RUN/sec-export.reg
  for key in 'HKLM\Software\Wendrix Works' "$SEC_CLASSES\\.wdx" "$SEC_CLASSES\\WendrixWorks.Doc" \
    "$SEC_CLASSES\\.wtx" "$SEC_CLASSES\\WendrixWorks.Text" "$SEC_ENV"; do
    rm -f "$out"
    unw_wine reg export "$key" 'Z:'"$(tr '/' '\\' <<<"$out")" /y >/dev/null 2>&1
    echo "[$key]"
    [ -f "$out" ] && iconv -f UTF-16LE -t UTF-8 "$out" | tr -d '\r' | sed 's/^\xEF\xBB\xBF//' | grep -v '^Windows Registry Editor'
  done
}

# A hand-made installation with every kind of section line; sets SEC_PATH_BEFORE (the
# machine's Path before it). The user had the extension .wtx, opening with txtfile.
sec_install() {
  unw_clean_slate
  unw_install_by_hand
  SEC_PATH_BEFORE=${SEC_PATH_BEFORE:-$(sec_value "$SEC_ENV" Path)}
  [[ "$SEC_PATH_BEFORE" == REG_EXPAND_SZ\ * ]] || e2e_fail "the prefix's Path is not REG_EXPAND_SZ: $SEC_PATH_BEFORE"
  local path=${SEC_PATH_BEFORE#REG_EXPAND_SZ }
  sec_add "$SEC_CLASSES\\.wtx" "Content Type" REG_SZ text/plain
  sec_add "$SEC_CLASSES\\.wtx\\OpenWithProgids" txtfile REG_SZ ""

  mkdir -p "$(unix_of "$SEC_DATA\\cache")"
  echo "index" >"$(unix_of "$SEC_DATA\\cache\\index.dat")"
  sec_add 'HKLM\Software\Wendrix Works\Wendrix' Path REG_SZ "$UNW_DEST"
  sec_add 'HKLM\Software\Wendrix Works\Wendrix\Cache\Index' a REG_DWORD 1
  sec_add 'HKLM\Software\Wendrix Works\Licence' Owner REG_SZ "the user"
  sec_add "$SEC_CLASSES\\.wdx" "" REG_SZ WendrixWorks.Doc
  sec_add "$SEC_CLASSES\\.wdx\\OpenWithProgids" WendrixWorks.Doc REG_SZ ""
  sec_add "$SEC_CLASSES\\WendrixWorks.Doc\\shell\\open\\command" "" REG_SZ "\"$UNW_DEST\\Wendrix.exe\" \"%1\""
  sec_add "$SEC_CLASSES\\.wtx" "" REG_SZ WendrixWorks.Text
  sec_add "$SEC_CLASSES\\.wtx\\OpenWithProgids" WendrixWorks.Text REG_SZ ""
  sec_add "$SEC_CLASSES\\WendrixWorks.Text" "" REG_SZ "Wendrix text"
  sec_add "$SEC_ENV" Path REG_EXPAND_SZ "$path;C:\\Users Own\\tools;$SEC_BIN;;%USERPROFILE%\\bin"
  sec_add "$SEC_ENV" WENDRIX_HOME REG_SZ "$UNW_DEST"
  sec_add "$SEC_ENV" WENDRIX_MODE REG_SZ "new"

  local log
  log=$(tr -d '\r' <"$(unix_of "$UNW_LOG")" | grep -v '^\*\*\* Install Completed')
  mapfile -t lines <<<"$log"
  lines+=("Folder: $SEC_DATA" "Folder: $SEC_DATA\\cache" "CreateFile: $SEC_DATA\\cache\\index.dat"
    'RegValue: HKLM\Software\Wendrix Works\Wendrix|Path' 'RegTree: HKLM\Software\Wendrix Works\Wendrix\Cache'
    'RegEmptyKey: HKLM\Software\Wendrix Works' 'RegEmptyKey: HKLM\Software\Wendrix Works\Wendrix'
    'FileType: .wdx|WendrixWorks.Doc|EP|' "FileType: .wtx|WendrixWorks.Text|P|txtfile"
    "EnvAppend: Path|$SEC_BIN" 'EnvValue: WENDRIX_HOME' 'EnvValue: WENDRIX_MODE|old'
    "*** Install Completed: 12/16/2026 5:00:09 PM")
  unw_write_crlf "$(unix_of "$UNW_LOG")" "${lines[@]}"
}

# Puts back what the test changed of the prefix's own (Path) and removes the rest.
sec_restore_prefix() {
  sec_add "$SEC_ENV" Path REG_EXPAND_SZ "${SEC_PATH_BEFORE#REG_EXPAND_SZ }"
  unw_wine reg delete "$SEC_CLASSES\\.wtx" /f >/dev/null 2>&1
  unw_wine reg delete 'HKLM\Software\Wendrix Works' /f >/dev/null 2>&1
  unw_wine reg delete "$SEC_ENV" /v WENDRIX_MODE /f >/dev/null 2>&1
  rm -rf "$(unix_of "$SEC_DATA")"
  return 0
}

test_uninstall_removes_section_actions() {
  sec_install
  local path=${SEC_PATH_BEFORE#REG_EXPAND_SZ }
  unw_run_quiet /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 0 ] || { sec_restore_prefix; e2e_fail "exit code $UNW_STATUS, expected 0"; }
  local after_path
  after_path=$(sec_value "$SEC_ENV" Path)
  local mode wtx content home
  mode=$(sec_value "$SEC_ENV" WENDRIX_MODE); home=$(sec_value "$SEC_ENV" WENDRIX_HOME)
  wtx=$(sec_value "$SEC_CLASSES\\.wtx" ""); content=$(sec_value "$SEC_CLASSES\\.wtx" "Content Type")
  local licence wendrix_key wdx doc text_progid openwith
  licence=$(sec_value 'HKLM\Software\Wendrix Works\Licence' Owner)
  sec_key_exists 'HKLM\Software\Wendrix Works\Wendrix' && wendrix_key=yes || wendrix_key=no
  sec_key_exists "$SEC_CLASSES\\.wdx" && wdx=yes || wdx=no
  sec_key_exists "$SEC_CLASSES\\WendrixWorks.Doc" && doc=yes || doc=no
  sec_key_exists "$SEC_CLASSES\\WendrixWorks.Text" && text_progid=yes || text_progid=no
  openwith=$(sec_value "$SEC_CLASSES\\.wtx\\OpenWithProgids" WendrixWorks.Text)
  local users_openwith
  users_openwith=$(sec_value "$SEC_CLASSES\\.wtx\\OpenWithProgids" txtfile)
  local data_left=no
  [ -e "$(unix_of "$SEC_DATA")" ] && data_left=yes
  sec_restore_prefix

  [ "$after_path" = "REG_EXPAND_SZ $path;C:\\Users Own\\tools;;%USERPROFILE%\\bin" ] ||
    e2e_fail "Path is now '$after_path'"
  [ -z "$home" ] || e2e_fail "WENDRIX_HOME, which the installation made, is still there: $home"
  [ "$mode" = "REG_SZ old" ] || e2e_fail "WENDRIX_MODE was not set back: $mode"
  [ "$wtx" = "REG_SZ txtfile" ] || e2e_fail ".wtx opens with '$wtx', not txtfile as before"
  [ "$content" = "REG_SZ text/plain" ] && [ -n "$users_openwith" ] || e2e_fail "the user's values of .wtx are gone"
  [ -z "$openwith" ] || e2e_fail ".wtx still offers WendrixWorks.Text"
  [ "$wdx$doc$text_progid" = nonono ] || e2e_fail "file type keys left: .wdx $wdx, WendrixWorks.Doc $doc, .Text $text_progid"
  [ "$wendrix_key" = no ] || e2e_fail "the product's key (value, tree, then empty) is still there"
  [ "$licence" = "REG_SZ the user" ] || e2e_fail "the key with the user's value lost it: $licence"
  [ "$data_left" = no ] || e2e_fail "$SEC_DATA was not removed"
  grep -qF "Kept: HKEY_LOCAL_MACHINE\\Software\\Wendrix Works (it is not empty)" <<<"$UNW_OUTPUT" ||
    e2e_fail "the console does not say why the vendor's key stays: $UNW_OUTPUT"
  grep -qF "Removed: HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment\\Path (entry $SEC_BIN)" \
    <<<"$UNW_OUTPUT" || e2e_fail "the console does not name the Path entry: $UNW_OUTPUT"
}
E2E_TESTS+=(uninstall_removes_section_actions)

# One hostile line among good ones: exit code 2, the line named, and nothing of the rest changes.
test_uninstall_refuses_hostile_section_line() {
  sec_install
  local good=$E2E_RUN/sec-install.log.good
  cp "$(unix_of "$UNW_LOG")" "$good"
  local hostile
  for hostile in 'RegTree: HKLM\Software\Microsoft\Windows' 'EnvValue: ..\..\Run' 'FileType: .wdx|CLSID|EP|' \
    'Folder: C:\windows\system32\drivers'; do
    sec_registry >"$E2E_RUN/sec-before.reg"
    unw_listing >"$E2E_RUN/sec-before.files"
    { grep -v '^\*\*\* Install Completed' "$good"; printf '%s\r\n' "$hostile"; } >"$(unix_of "$UNW_LOG")"
    unw_run_quiet /S "$UNW_LOG"
    [ "$UNW_STATUS" -eq 2 ] || { sec_restore_prefix; e2e_fail "exit code $UNW_STATUS for '$hostile', expected 2"; }
    grep -qF "($hostile)" <<<"$UNW_OUTPUT" || { sec_restore_prefix; e2e_fail "the line is not named: $UNW_OUTPUT"; }
    sec_registry >"$E2E_RUN/sec-after.reg"
    unw_listing >"$E2E_RUN/sec-after.files"
    if ! diff -q "$E2E_RUN/sec-before.reg" "$E2E_RUN/sec-after.reg" >/dev/null ||
      ! diff -q "$E2E_RUN/sec-before.files" "$E2E_RUN/sec-after.files" >/dev/null; then
      sec_restore_prefix
      e2e_fail "something changed for the refused line '$hostile'"
    fi
  done
  cp "$good" "$(unix_of "$UNW_LOG")"
  unw_run_quiet /S "$UNW_LOG"
  sec_restore_prefix
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "the good log's removal ended with $UNW_STATUS"
}
E2E_TESTS+=(uninstall_refuses_hostile_section_line)
