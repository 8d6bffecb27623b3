# Wendrix's own setup made again by "wpak setup" from what our build puts in it (the archive's
# files and resources/setup.ini) on the same stub behaves as the one our build makes: the same
# configuration, the same files in the archive, and a quiet install of each writes the same
# files, install log, registry values and shortcuts, and is removed by "unwend.exe /S".
# What differs in bytes (the configuration's text, the archive's dates) goes to the test's log.
source "$E2E_SOURCES/unwend/uninstall_lib.sh"
source "$E2E_SOURCES/install_app.sh"
source "$E2E_SOURCES/builder_app.sh"
E2E_WPAK=${E2E_WPAK:-$E2E_REPO/build/bin/wpak}

# The configuration as key=value lines, sorted: the section, blanks around names and values,
# comments and empty lines play no part in what the setup reads.
wend_config_pairs() {  # ini
  tr -d '\r' <"$1" | awk '/^[ \t]*([;#]|$)/ || /^[ \t]*\[/ { next }
    { eq = index($0, "="); k = substr($0, 1, eq - 1); v = substr($0, eq + 1)
      gsub(/^[ \t]+|[ \t]+$/, "", k); gsub(/^[ \t]+|[ \t]+$/, "", v); print k "=" v }' | LC_ALL=C sort
}

# wend_install NAME EXE: a quiet install of EXE into the default destination; what it wrote goes
# to $E2E_RUN/wend-NAME.{tree,log,reg,links,lnkraw} (the files but the log, which has its own
# dates, to tree) and the shortcut files to wend-NAME-links/; then unwend.exe /S removes it and
# the prefix is as before.
wend_install() {
  local name=$1 exe=$2 out=$E2E_RUN/wend-$1
  unw_clean_slate
  unw_snapshot "wend-$name-before"
  e2e_start_app "$E2E_RUN/wend-$name-setup.out" "$exe" /S
  e2e_wait_app_exit 180 || e2e_fail "the quiet install of the $name setup did not end"
  [ "$E2E_APP_STATUS" -eq 0 ] || e2e_fail "the quiet install of the $name setup ended with $E2E_APP_STATUS"
  local dest windows
  dest=$(inst_dest)
  windows=$(inst_windows)
  { (cd "$dest" && find . -type f ! -name install.log -print0 | LC_ALL=C sort -z | xargs -0 md5sum)
    (cd "$windows" && md5sum unwend.exe); } >"$out.tree"
  inst_log_undated "$dest/install.log" >"$out.log"
  local key
  for key in "$INST_UNINSTALL_KEY" "$INST_APP_PATHS_KEY" "$INST_FTP_COMMAND_KEY" "$INST_FTP_ICON_KEY"; do
    echo "[$key]"
    inst_reg_query "$key" || echo "(no key)"
  done >"$out.reg"
  local links link
  links=$(inst_shortcut_paths) || e2e_fail "the shell folders are not in the registry"
  : >"$out.links"
  : >"$out.lnkraw"
  rm -rf "$out-links" && mkdir -p "$out-links"
  while IFS= read -r link; do
    [ -f "$(unix_path "$link")" ] || e2e_fail "the $name setup made no shortcut $link"
    printf '%s\t%s\n' "$link" "$(inst_read_link "$link")" >>"$out.links"
    cp "$(unix_path "$link")" "$out-links/$(wc -l <"$out.links").lnk"
    printf '%s  %s\n' "$(md5sum <"$(unix_path "$link")" | cut -c1-32)" "$link" >>"$out.lnkraw"
  done <<<"$links"

  unw_run_quiet /S "$UNW_LOG"
  [ "$UNW_STATUS" -eq 0 ] || e2e_fail "unwend.exe /S after the $name setup ended with $UNW_STATUS"
  unw_snapshot "wend-$name-after"
  unw_expect_same "wend-$name-before" "wend-$name-after" "removing the $name setup's installation"
}

# The log's Copy lines name the archive's files in the archive's order, but the uninstaller.
wend_expect_copy_order() {  # name exe
  local entry
  diff <(builder_archive_names "$2" "$E2E_WPAK" | while IFS= read -r entry; do
      [ "${entry^^}" = UNWEND.EXE ] || echo "Copy: $DEFAULT_DESTINATION\\$entry"
    done) <(grep '^Copy: ' "$E2E_RUN/wend-$1.log") >&2 ||
    e2e_fail "the $1 setup's Copy lines do not follow its archive's order"
}

test_builder_wendrix_same_as_own_build() {
  [ -x "$E2E_WPAK" ] || e2e_fail "no wpak for this machine at $E2E_WPAK"
  local own=$E2E_RUN/wend-own built=$E2E_RUN/wend-built exe=$E2E_RUN/Wendrix-Built.exe
  builder_unpack_setup "$E2E_SETUP_EXE" "$E2E_WPAK" "$own" || e2e_fail "cannot unpack our own setup"
  # The files named one by one in our archive's order (they lie in no subfolder), as a vendor
  # gives the order of the archive and of the log.
  local entry
  local -a ordered=()
  while IFS= read -r entry; do ordered+=("$own/files/$entry"); done < <(builder_archive_names "$E2E_SETUP_EXE" "$E2E_WPAK")
  [ "${#ordered[@]}" -eq 6 ] || e2e_fail "our archive names ${#ordered[@]} files, not 6"
  "$E2E_WPAK" setup -c "$E2E_REPO/resources/setup.ini" -m LZH -o "$exe" --stub "$E2E_SETUP_EXE" "${ordered[@]}" >&2 ||
    e2e_fail "wpak setup failed on our own setup's files"
  builder_unpack_setup "$exe" "$E2E_WPAK" "$built" || e2e_fail "cannot unpack the built setup"

  # The configuration: ours carries resources/setup.ini as it is; both read the same values.
  cmp -s "$own/setup.ini" "$E2E_REPO/resources/setup.ini" || e2e_fail "our setup does not carry resources/setup.ini"
  diff <(wend_config_pairs "$own/setup.ini") <(wend_config_pairs "$built/setup.ini") >&2 ||
    e2e_fail "the two setups carry different configurations"
  wend_config_pairs "$built/setup.ini" | grep -qx 'ProgramName=Wendrix' || e2e_fail "the configurations read as empty"
  if cmp -s "$own/setup.ini" "$built/setup.ini"; then echo "SETUP: byte for byte equal" >&2
  else echo "SETUP: same values, different text ($(wc -c <"$own/setup.ini") and $(wc -c <"$built/setup.ini") bytes)" >&2; fi

  # The archive: the same names with the same contents, each packed to the same size.
  diff <(builder_archive_names "$E2E_SETUP_EXE" "$E2E_WPAK" | LC_ALL=C sort) \
    <(builder_archive_names "$exe" "$E2E_WPAK" | LC_ALL=C sort) >&2 || e2e_fail "the archives hold different names"
  diff -r "$own/files" "$built/files" >&2 || e2e_fail "the archives' files differ"
  local listing
  for listing in own built; do
    "$E2E_WPAK" list "$E2E_RUN/wend-$listing/data.wpk" | tr -s ' ' | LC_ALL=C sort >"$E2E_RUN/wend-$listing.list"
  done
  diff "$E2E_RUN/wend-own.list" "$E2E_RUN/wend-built.list" >&2 || e2e_fail "the archives' entries differ"
  diff <(builder_archive_names "$E2E_SETUP_EXE" "$E2E_WPAK") <(builder_archive_names "$exe" "$E2E_WPAK") >&2 ||
    e2e_fail "the built archive does not keep the order of the files given"
  if cmp -s "$own/data.wpk" "$built/data.wpk"; then echo "DATA: byte for byte equal" >&2
  else echo "DATA: different bytes ($(wc -c <"$own/data.wpk") and $(wc -c <"$built/data.wpk"))" >&2; fi

  # Behaviour: a quiet install of each, one after the other into the default destination.
  wend_install own "$E2E_SETUP_EXE"
  wend_install built "$exe"
  local ext
  for ext in tree reg links; do
    diff "$E2E_RUN/wend-own.$ext" "$E2E_RUN/wend-built.$ext" >&2 || e2e_fail "the installations differ in their $ext"
  done
  [ "$(wc -l <"$E2E_RUN/wend-own.links")" -eq 5 ] || e2e_fail "the installation made $(wc -l <"$E2E_RUN/wend-own.links") shortcuts, not 5"
  diff <(LC_ALL=C sort "$E2E_RUN/wend-own.log") <(LC_ALL=C sort "$E2E_RUN/wend-built.log") >&2 ||
    e2e_fail "the install logs hold different lines"
  wend_expect_copy_order own "$E2E_SETUP_EXE"
  wend_expect_copy_order built "$exe"
  diff "$E2E_RUN/wend-own.log" "$E2E_RUN/wend-built.log" >&2 || e2e_fail "the install logs differ in order"
  if cmp -s "$E2E_RUN/wend-own.lnkraw" "$E2E_RUN/wend-built.lnkraw"; then echo "shortcut files: byte for byte equal" >&2
  else echo "shortcut files: the same targets, different bytes" >&2; fi
}
E2E_TESTS+=(builder_wendrix_same_as_own_build)
