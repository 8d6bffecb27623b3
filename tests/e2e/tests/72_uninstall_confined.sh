# The uninstaller deletes only what an installation can have made: a log naming files outside
# the destination and the shell folders is refused whole, and no link inside the destination
# is followed out of it.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"

# sha256 of a C: path of the prefix, or "missing".
unw_sum() {
  local file
  file=$(unix_of "$1")
  if [ -e "$file" ]; then sha256sum "$file" | cut -d' ' -f1; else echo missing; fi
}

# Two system files added to a real installation's log: exit code 2, the message names both
# lines, and nothing at all changes. With the log put back, the product goes as before.
test_uninstall_refuses_log_outside_its_place() {
  unw_clean_slate
  unw_snapshot before
  unw_install_by_hand
  local notepad="$UNW_WINDOWS\\notepad.exe" kernel="$UNW_WINDOWS\\system32\\kernel32.dll"
  local notepad_sum kernel_sum
  notepad_sum=$(unw_sum "$notepad")
  kernel_sum=$(unw_sum "$kernel")
  [ "$notepad_sum" != missing ] && [ "$kernel_sum" != missing ] || e2e_fail "the prefix lacks notepad.exe or kernel32.dll"
  cp "$(unix_of "$UNW_LOG")" "$E2E_RUN/install.log.good"
  # After the five Copy lines, as lines 8 and 9.
  { head -n 7 "$E2E_RUN/install.log.good"; printf '%s\r\n' "Copy: $notepad" "CreateFile: $kernel"
    tail -n +8 "$E2E_RUN/install.log.good"; } >"$(unix_of "$UNW_LOG")"
  unw_snapshot tampered

  unw_run_quiet /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 2 ] || e2e_fail "exit code $UNW_STATUS for the tampered log, expected 2"
  grep -qF "line 8: a copied file outside the destination $UNW_DEST (Copy: $notepad)" <<<"$UNW_OUTPUT" ||
    e2e_fail "the message does not name line 8: $UNW_OUTPUT"
  grep -qF "line 9: a file outside the destination $UNW_DEST (CreateFile: $kernel)" <<<"$UNW_OUTPUT" ||
    e2e_fail "the message does not name line 9: $UNW_OUTPUT"
  grep -qF "Nothing was removed." <<<"$UNW_OUTPUT" || e2e_fail "the message does not say that nothing was removed"
  ! grep -q "^Removed: " <<<"$UNW_OUTPUT" || e2e_fail "something was removed: $UNW_OUTPUT"
  [ "$(unw_sum "$notepad")" = "$notepad_sum" ] || e2e_fail "$notepad changed"
  [ "$(unw_sum "$kernel")" = "$kernel_sum" ] || e2e_fail "$kernel changed"
  unw_snapshot refused
  unw_expect_same tampered refused "after the tampered log"

  cp "$E2E_RUN/install.log.good" "$(unix_of "$UNW_LOG")"
  unw_run_quiet /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "the restored log's removal ended with $UNW_STATUS"
  [ "$(unw_sum "$notepad")" = "$notepad_sum" ] && [ "$(unw_sum "$kernel")" = "$kernel_sum" ] ||
    e2e_fail "a system file changed with the restored log"
  unw_snapshot after
  unw_expect_same before after "after the restored log's removal"
}
E2E_TESTS+=(uninstall_refuses_log_outside_its_place)

# Wine makes no junctions or Windows symbolic links (its CreateSymbolicLinkW makes nothing and
# "mklink /j" fails), so the links are the host's, inside the prefix, which Wine follows
# without showing them as links: a folder of the destination leading to a folder outside it,
# and a product file leading to a file outside it. Neither target is touched; the links stay
# and are named on the console; the rest of the product goes.
test_uninstall_does_not_follow_links() {
  unw_clean_slate
  unw_install_by_hand
  local target='C:\link target'
  rm -rf "$(unix_of "$target")"
  mkdir -p "$(unix_of "$target")"
  echo "not the product's" >"$(unix_of "$target\\a.map")"
  echo "not the product's either" >"$(unix_of "$target\\help.hlp")"
  ln -s "$(unix_of "$target")" "$(unix_of "$UNW_DEST\\data")"
  rm -f "$(unix_of "$UNW_DEST\\Wendrix.hlp")"
  ln -s "$(unix_of "$target\\help.hlp")" "$(unix_of "$UNW_DEST\\Wendrix.hlp")"
  local log
  log=$(tr -d '\r' <"$(unix_of "$UNW_LOG")" | sed "s|^RegKey: |Copy: ${UNW_DEST//\\/\\\\}\\\\data\\\\a.map\nRegKey: |")
  mapfile -t lines <<<"$log"
  unw_write_crlf "$(unix_of "$UNW_LOG")" "${lines[@]}"
  grep -qF "Copy: $UNW_DEST\\data\\a.map" "$(unix_of "$UNW_LOG")" || e2e_fail "the log names no file behind the link"
  local map_sum hlp_sum
  map_sum=$(unw_sum "$target\\a.map")
  hlp_sum=$(unw_sum "$target\\help.hlp")

  unw_run_quiet /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 1 ] || e2e_fail "exit code $UNW_STATUS with links in the destination, expected 1"
  [ "$(unw_sum "$target\\a.map")" = "$map_sum" ] || e2e_fail "the file behind the folder link was touched"
  [ "$(unw_sum "$target\\help.hlp")" = "$hlp_sum" ] || e2e_fail "the file behind the file link was touched"
  [ -L "$(unix_of "$UNW_DEST\\data")" ] && [ -L "$(unix_of "$UNW_DEST\\Wendrix.hlp")" ] || e2e_fail "a link is gone"
  grep -qF "Left: $UNW_DEST\\data\\a.map (the folder $UNW_DEST\\data is a link" <<<"$UNW_OUTPUT" ||
    e2e_fail "the console does not name the file behind the folder link: $UNW_OUTPUT"
  grep -qF "Left: $UNW_DEST\\Wendrix.hlp (it is a link" <<<"$UNW_OUTPUT" ||
    e2e_fail "the console does not name the file link: $UNW_OUTPUT"
  grep -qF "Kept: $UNW_DEST\\data (it is a link" <<<"$UNW_OUTPUT" ||
    e2e_fail "the console does not name the folder link: $UNW_OUTPUT"
  local name
  for name in Wendrix.exe README.TXT SITES.INI whatsnew.txt wendrix.ini install.log Backup; do
    [ ! -e "$(unix_of "$UNW_DEST\\$name")" ] || e2e_fail "$name was not removed"
  done
  for name in "${UNW_SHORTCUTS[@]}"; do [ ! -e "$(unix_of "$name")" ] || e2e_fail "$name was not removed"; done

  rm -rf "$(unix_of "$UNW_DEST")" "$(unix_of "$target")"
}
E2E_TESTS+=(uninstall_does_not_follow_links)
