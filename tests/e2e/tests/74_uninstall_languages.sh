# The uninstaller in the language of the installation: an install log with "Language: de",
# "ja" or "ar" gets the question, the window and the report in that language, each text as its
# table in resources/languages says, fitting its control; Arabic mirrors the windows. In quiet
# mode "/LANG=fr" words the console's refusal in French, and without it the user's UI language
# chooses.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"

UL_TABLES=$E2E_REPO/resources/languages

# ul_text CODE ID [ARGS...]: the table's text with its arguments put in ("%n" a CR LF), each
# argument between U+2068 and U+2069 in a right-to-left language, as the uninstaller does.
ul_text() {
  local table=$UL_TABLES/$1.txt id=$2 text i=1 arg
  shift 2
  text=$(grep -m1 "^$id=" "$table" | tr -d '\r' | cut -d= -f2-)
  [ -n "$text" ] || e2e_fail "no $id in $table"
  local before='' after=''
  if grep -qx 'RightToLeft=yes' "$table"; then before=$'\u2068'; after=$'\u2069'; fi
  for arg in "$@"; do
    text=${text//%$i/$before$arg$after}
    i=$((i + 1))
  done
  text=${text//%n/$'\r\n'}
  printf '%s' "${text//%%/%}"
}

# ul_value CODE VALUE: a value on a line of its own (a listed path), isolated as ul_text does.
ul_value() {
  if grep -qx 'RightToLeft=yes' "$UL_TABLES/$1.txt"; then printf '\u2068%s\u2069' "$2"; else printf '%s' "$2"; fi
}

# A text of several lines as the probe writes it: e2e_escape's escapes, and "\n" for a line feed.
ul_escape() { e2e_escape "$1" | awk 'NR > 1 { printf "\\n" } { printf "%s", $0 }'; }

# The text of the label in the form or box captioned $1 that starts with $2 (the probe's
# escapes undone for CR LF).
ul_label_starting() {
  local report
  report=$(fit_report)
  E2E_CAPTION="caption=$(e2e_escape "$1")" E2E_START="text=$(ul_escape "$2")" awk -F'\t' '
    $2 == ENVIRON["E2E_CAPTION"] && $3 == "kind=label" && index($NF, ENVIRON["E2E_START"]) == 1 {
      sub(/^text=/, "", $NF); print $NF; exit }' <<<"$report"
}

ul_window_finished() {  # caption close-text
  local tree window
  tree=$(e2e_probe)
  window=$(e2e_tops "$tree" "$1" | head -1)
  [ -n "$window" ] && [ "$(e2e_field "$(e2e_child "$tree" "$(e2e_field "$window" hwnd)" "$2")" en)" = 1 ]
}

# ul_uninstall_in CODE: installs by hand with "Language: CODE" in the log, then uninstalls with
# the window, checking every text against the table of CODE.
ul_uninstall_in() {
  local code=$1
  unw_install_by_hand
  # The setup writes the line after the name.
  sed -i "s/^AppName: .*\r\$/&\nLanguage: $code\r/" "$(unix_of "$UNW_LOG")"
  grep -q "^Language: $code"$'\r'"\$" "$(unix_of "$UNW_LOG")" || e2e_fail "no Language line in the log"

  local confirm yes no caption close
  confirm=$(ul_text "$code" UninstallCaptionConfirm)
  yes=$(ul_text "$code" UninstallButtonYes)
  no=$(ul_text "$code" UninstallButtonNo)
  e2e_park_pointer
  e2e_start_app "$E2E_LOGS/unwend-$code.out" "$(unix_of "$UNW_EXE")" "$UNW_LOG"
  e2e_wait "$E2E_WINDOW_TIMEOUT" e2e_has_top "$confirm" || e2e_fail "$code: no box captioned $confirm"
  local tree box yes_line no_line
  tree=$(e2e_probe)
  box=$(e2e_field "$(e2e_tops "$tree" "$confirm" | head -1)" hwnd)
  yes_line=$(e2e_child "$tree" "$box" "$yes")
  no_line=$(e2e_child "$tree" "$box" "$no")
  [ -n "$yes_line" ] && [ -n "$no_line" ] || e2e_fail "$code: the question lacks $yes and $no"
  # Yes comes first in the reading order: left of No, or right of it in a mirrored box.
  local yes_left no_left
  yes_left=$(e2e_rect "$yes_line" | cut -d' ' -f1)
  no_left=$(e2e_rect "$no_line" | cut -d' ' -f1)
  if [ "$code" = ar ]; then
    [ "$yes_left" -gt "$no_left" ] || e2e_fail "ar: the question is not mirrored (Yes at $yes_left, No at $no_left)"
  else
    [ "$yes_left" -lt "$no_left" ] || e2e_fail "$code: Yes at $yes_left is not left of No at $no_left"
  fi
  local start question
  start=$(ul_text "$code" UninstallQuestion "$UNW_PRODUCT")$'\r\n\r\n'$(ul_text "$code" UninstallFilesDeleted)$'\r\n'"$(ul_value "$code" "$UNW_DEST\\Wendrix.exe")"
  question=$(ul_label_starting "$confirm" "$start")
  [ -n "$question" ] || e2e_fail "$code: the question does not start with: $start"
  local end
  end=$(ul_escape "$(ul_text "$code" UninstallThenRegistry)"$'\r\n\r\n'"$(ul_text "$code" UninstallContinue)")
  [[ "$question" == *"$end" ]] || e2e_fail "$code: the question does not end with $end: $question"
  expect_texts_fit "$code question" "$yes" "$no"
  e2e_screenshot "74-uninstall-$code-question" >/dev/null

  # Yes is the default button, whatever its accelerator in the language.
  e2e_key Return
  caption=$(ul_text "$code" UninstallFormCaption "$UNW_PRODUCT")
  close=$(ul_text "$code" UninstallClose)
  e2e_wait 60 ul_window_finished "$caption" "$close" || e2e_fail "$code: no finished window captioned $caption"
  local report
  tree=$(e2e_probe)
  report=$(e2e_descendants "$tree" "$(e2e_field "$(e2e_tops "$tree" "$caption" | head -1)" hwnd)" |
    awk -F'\t' '$5 == "class=Edit"' | head -1 | sed 's/.*\ttext=//')
  local removed
  removed=$(ul_escape "$(ul_text "$code" UninstallRemoved "$UNW_PRODUCT")"$'\r\n\r\n'"$(ul_text "$code" UninstallRemovedHeading)"$'\r\n')
  [[ "$report" == "$removed"* ]] || e2e_fail "$code: the report does not start with $removed: $report"
  expect_texts_fit "$code done" "$(ul_text "$code" UninstallDone)" "$close"
  e2e_screenshot "74-uninstall-$code-done" >/dev/null
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "$code: Close did not end the uninstaller"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "$code: the uninstaller ended with status $E2E_APP_STATUS"
  [ ! -e "$(unix_of "$UNW_DEST")" ] || e2e_fail "$code: the destination is still there"
}

test_uninstall_languages_window() {
  unw_clean_slate
  local code
  for code in de ja ar; do ul_uninstall_in "$code"; done
}
E2E_TESTS+=(uninstall_languages_window)

# Quiet mode: /LANG= words the console lines in French, over the log's language; an unknown
# code is refused with the usage.
test_uninstall_languages_quiet_console() {
  unw_clean_slate
  unw_install_by_hand
  sed -i "s/^AppName: .*\r\$/&\nLanguage: de\r/" "$(unix_of "$UNW_LOG")"
  local missing='C:\no such folder\install.log'
  unw_run_quiet /S /LANG=fr "$missing"
  [ "$UNW_STATUS" -eq 2 ] || e2e_fail "a missing log ended with $UNW_STATUS, expected 2"
  local start end
  start=$(ul_text fr UninstallLogUnreadable "$missing" "@")
  end=${start#*@}
  start=${start%@*}
  [[ "$UNW_OUTPUT" == "$start"* ]] || e2e_fail "the console does not say in French: $start"
  [[ "$UNW_OUTPUT" == *"${end//$'\r'/}" ]] || e2e_fail "the console does not end in French: $end"

  # Without /LANG= and a log, the user's UI language: its own table, else the nearest of its
  # primary language, else English.
  local ui code
  for ui in de_DE/de pt_PT/pt-BR sv_SE/en; do
    code=${ui#*/}
    LANG=${ui%/*}.UTF-8 LC_ALL=${ui%/*}.UTF-8 unw_run_quiet /S "$missing"
    start=$(ul_text "$code" UninstallLogUnreadable "$missing" "@")
    [[ "$UNW_OUTPUT" == "${start%@*}"* ]] || e2e_fail "in the UI language ${ui%/*} the console does not say: ${start%@*}"
  done

  unw_run_quiet /S /LANG=xx "$missing"
  [ "$UNW_STATUS" -eq 2 ] || e2e_fail "/LANG=xx ended with $UNW_STATUS, expected 2"
  grep -qxF "$(ul_text en UninstallLangSwitchUnknown xx)" <<<"$UNW_OUTPUT" || e2e_fail "/LANG=xx is not refused"

  # The log says German; the command line's French wins.
  unw_run_quiet /LANG=fr /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "the quiet removal ended with $UNW_STATUS"
  grep -qxF "$(ul_text fr UninstallLineRemoved "$UNW_DEST\\Wendrix.exe")" <<<"$UNW_OUTPUT" ||
    e2e_fail "the console does not list the removal in French"
}
E2E_TESTS+=(uninstall_languages_quiet_console)
