# A product whose names and texts are French, German, Greek, Chinese and emoji, built by
# "wpak setup" from a UTF-8 configuration: installed quietly and through the wizard into a
# destination of the same kind, then removed by its uninstaller. Every name must land exactly:
# files and folders, the install log, the registry values (read from "reg export", which
# writes UTF-16), the shortcuts (read back through IShellLinkW), the wizard's texts on the
# screen and in its controls. Reuses the second product's checks (85_builder.sh).
readonly UNI_SAMPLE=$E2E_RUN/unicode-sample
readonly UNI_QUIET_DEST='C:\Programme\Zoë Café Ωμέγα 文档 😀'

# The sample: a configuration in UTF-8 with a byte-order mark, and files named in five scripts.
uni_stage_sample() {
  rm -rf "$UNI_SAMPLE" && mkdir -p "$UNI_SAMPLE/files/Données" "$UNI_SAMPLE/files/文档" "$UNI_SAMPLE/files/Größe" ||
    return 1
  printf '\xef\xbb\xbf' >"$UNI_SAMPLE/product.ini"
  cat >>"$UNI_SAMPLE/product.ini" <<'INI'
; Zoë Café: names in French, German, Greek, Chinese and emoji.
[Setup]
ProgramName=Zoë Café Ωμέγα 文档 😀
CaptionName=Zoë Café 1.0 – Grüße
TargetPath=%\Zoë Café
ExeName=Zoë.exe
HelpFile=zoë.chm
Uninstaller=unzoë.exe
UninstallerInWindows=True
RegisterExt=False
ShortcutDesktop=False
ShortcutSendTo=True
ProgramsFolder=Programs\Zoë Café Ωμέγα
UninstallLinkName=Zoë entfernen 😀
WhatsNewLinkName=Neuigkeiten Ελληνικά
WhatsNewFile=news 文档.txt
DataFiles=zoë.ini, 日志.log
KeptFile=PROFILES.INI
ReadmeFile=Lisez-moi naïve.txt
RunProgramCaption=Zoë Café jetzt starten 😀
INI
  echo "Lisez-moi, s'il vous plaît." >"$UNI_SAMPLE/files/Lisez-moi naïve.txt"
  echo "新闻" >"$UNI_SAMPLE/files/news 文档.txt"
  echo "naïve" >"$UNI_SAMPLE/files/Données/naïve.txt"
  echo "说明" >"$UNI_SAMPLE/files/文档/说明.txt"
  echo "Größe" >"$UNI_SAMPLE/files/Größe/Ωμέγα 😀.txt"
}

# The second product's checks, pointed at this sample. Registry values come from "reg export"
# (UTF-16 with a byte-order mark): "reg query" prints them in the console's code page.
uni_use_sample() {
  uni_stage_sample || e2e_fail "cannot lay out the sample"
  BUILDER_SAMPLE=$UNI_SAMPLE
  BUILDER_CONFIG=$UNI_SAMPLE/product.ini
  ACME_NAME=$(builder_config_value ProgramName)
  ACME_EXE=$(builder_config_value ExeName)
  ACME_UNINSTALLER=$(builder_config_value Uninstaller)
  ACME_UNINSTALL_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$(builder_product_id)"
  ACME_APP_PATHS_KEY="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\$ACME_EXE"
  [ "$ACME_NAME" = "Zoë Café Ωμέγα 文档 😀" ] || e2e_fail "the sample's name reads '$ACME_NAME'"
}

test_unicode_product_quiet_install_and_removal() {
  uni_use_sample
  acme_build
  local dest
  dest=$(unix_of "$UNI_QUIET_DEST")
  rm -rf "$dest"
  mkdir -p "$(dirname "$dest")"
  acme_snapshot before
  e2e_start_app "$E2E_RUN/uni-quiet.out" "$ACME_SETUP" /S "/D=$UNI_QUIET_DEST"
  e2e_wait_app_exit 180 || e2e_fail "the quiet install did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the quiet install ended with $E2E_APP_STATUS"
  [ -f "$dest/Größe/Ωμέγα 😀.txt" ] && [ -f "$dest/文档/说明.txt" ] && [ -f "$dest/Données/naïve.txt" ] ||
    e2e_fail "names not exact on disk: $(cd "$dest" && find . -maxdepth 2 | head -12 | tr '\n' ' ')"
  acme_check_installation "$UNI_QUIET_DEST"
  grep -qF "Copy: $UNI_QUIET_DEST\\Größe\\Ωμέγα 😀.txt" "$dest/install.log" || e2e_fail "the log lacks the Greek file's line"
  acme_remove_quietly "$UNI_QUIET_DEST"
}
E2E_TESTS+=(unicode_product_quiet_install_and_removal)

# uni_fit_texts: every control text of the wizard as its form describes it (labels included).
uni_fit_texts() {
  e2e_wine_env timeout 30 "$E2E_WINE" "$E2E_TOOLS/probe.exe" fit 2>/dev/null | tr -d '\r' | sed -n 's/.*\ttext=//p'
}

uni_expect_text() {  # text: a control of the wizard holds it
  local texts
  texts=$(uni_fit_texts)
  grep -qF -- "$1" <<<"$texts" || e2e_fail "the $(setup_page) page has no text '$1': $(tr '\n' '|' <<<"$texts" | head -c 400)"
}

uni_expect_shown() {  # screenshot-name text...: each text is painted in the wizard
  local shot cl ct cr cb
  shot=$(e2e_screenshot "$1")
  shift
  read -r cl ct cr cb <<<"$(e2e_rect "$SETUP_WIZARD" client)"
  for text in "$@"; do
    e2e_find_text "$shot" "$cl $ct $((cr - cl)) $((cb - ct))" "$text" >/dev/null ||
      e2e_fail "the $(setup_page) page does not show '$text' (screen: ${shot#"$E2E_REPO"/})"
  done
}

test_unicode_product_wizard_install_and_removal() {
  uni_use_sample
  acme_build
  local target
  target=$(builder_config_value TargetPath)
  local SETUP_CAPTION RUN_CHECK DEFAULT_DESTINATION="C:\\Program Files${target#?}"
  SETUP_CAPTION="$(builder_config_value CaptionName) Setup"
  RUN_CHECK=$(builder_config_value RunProgramCaption)
  local SETUP_SCRATCH_DIRS=("$DEFAULT_DESTINATION")
  rm -rf "$(unix_of "$DEFAULT_DESTINATION")"
  acme_snapshot before

  setup_start "$ACME_SETUP" "$E2E_LOGS/uni-wizard.out"
  setup_wait_page 10 welcome
  [ "$(e2e_field "$SETUP_WIZARD" text)" = "$SETUP_CAPTION" ] || e2e_fail "the wizard's caption reads '$(e2e_field "$SETUP_WIZARD" text)'"
  uni_expect_text "Welcome to the $ACME_NAME Setup program."
  uni_expect_shown 87-uni-welcome "Zoë" "Café" "Ωμέγα" "文档"
  e2e_key Return
  setup_wait_page 10 destination
  uni_expect_shown 87-uni-destination "Zoë"
  e2e_key alt+n
  inst_answer_first_install_questions "$DEFAULT_DESTINATION"
  setup_wait_page 60 finish
  setup_control_visible "$SETUP_WIZARD" "$RUN_CHECK" || e2e_fail "no \"$RUN_CHECK\" box: $(setup_texts "$SETUP_WIZARD")"
  uni_expect_text "$ACME_NAME has been successfully installed"
  uni_expect_shown 87-uni-finish "jetzt" "starten"
  e2e_key Return
  e2e_wait_app_exit 15 || e2e_fail "Finish did not end the setup"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the setup ended with $E2E_APP_STATUS"

  acme_check_installation "$DEFAULT_DESTINATION"
  acme_remove_quietly "$DEFAULT_DESTINATION"
}
E2E_TESTS+=(unicode_product_wizard_install_and_removal)
