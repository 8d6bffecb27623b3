# Setups packed with LZM under Wine: Cancel in the copy dialog inside a large solid block is
# answered within the block and takes back everything; a setup whose block data is damaged
# refuses quietly before writing anything. Uses the all-or-nothing tests' helpers.

# Wendrix with 12 MB more of words, which expand slowly, first in the archive, in blocks of 8 MB:
# maps.dat (6 MB, put first by aon_build_setup) makes the first block, which the setup expands
# itself; atlas.dat (6 MB) and the program files the second, which a worker expands meanwhile.
lzm_big_setup() {
  local big=$E2E_RUN/Lzm-Big-Setup.exe dir
  if [ ! -f "$big" ]; then
    dir=$(aon_product_files lzm-big)
    python3 - "$dir/atlas.dat" "$dir/maps.dat" <<'PY'
import random, sys
rng = random.Random(18)
words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(20000)]
for path in sys.argv[1:]:
    with open(path, "w") as f:
        size = 0
        while size < 6 << 20:
            line = " ".join(rng.choice(words) for _ in range(12)) + "\n"
            f.write(line)
            size += len(line)
PY
    aon_build_setup "$big" "$dir" -m LZM --dictionary 8M
  fi
  echo "$big"
}

test_lzm_cancel_inside_a_large_block() {
  local big dest size whole
  big=$(lzm_big_setup)
  whole=$(stat -c %s "$E2E_RUN/aon-files/lzm-big/atlas.dat")
  unw_clean_slate
  aon_snapshot lzm-before
  local E2E_SETUP_EXE=$big  # the wizard walk below starts this setup
  inst_walk_to_backup_question lzm-cancel
  dest=$(inst_dest)
  # Held a megabyte into the second block's large file, well inside the block; Cancel is the
  # copy dialog's default button and is taken at the next progress report.
  inst_hold_at_size "$dest/atlas.dat" 1048576 60 "" "the copy did not reach the large file" e2e_key alt+n
  e2e_key Return
  kill -CONT "$E2E_APP_PID"
  setup_expect_confirm "$CANCEL_QUESTION"
  # The question stops the copy where it was: inside the block, not at its end.
  size=$(stat -c %s "$dest/atlas.dat" 2>/dev/null || echo 0)
  [ "$size" -lt "$whole" ] || e2e_fail "the large file was written whole ($size bytes) before Cancel was answered"
  e2e_screenshot 66-lzm-cancel >/dev/null
  e2e_key alt+y
  e2e_wait_app_exit 20 || e2e_fail "the setup did not end after the confirmed Cancel"
  aon_snapshot lzm-after
  unw_expect_same lzm-before lzm-after "Cancel inside a large LZM block"
}
E2E_TESTS+=(lzm_cancel_inside_a_large_block)

test_lzm_damaged_block_refused() {
  local big
  big=$(lzm_big_setup)
  unw_clean_slate
  aon_snapshot lzm-clean
  # Inside the block's LZMA data: near its start, in its middle, near its end.
  aon_expect_damaged_copies_refused "$big" lzm-clean "in an LZM block" 200 1000000 -3000
}
E2E_TESTS+=(lzm_damaged_block_refused)

# The same setup installs quietly: every file, of both blocks, as it was packed.
test_lzm_two_blocks_install_whole() {
  local big dest name
  big=$(lzm_big_setup)
  unw_clean_slate
  aon_quiet "$big" lzm-install
  [ "$AON_STATUS" -eq 0 ] || e2e_fail "the LZM setup did not install: $AON_OUTPUT"
  dest=$(inst_dest)
  for name in "$E2E_RUN/aon-files/lzm-big"/*; do
    [ "$(basename "$name")" = unwend.exe ] && continue  # installed to the Windows directory
    cmp -s "$name" "$dest/$(basename "$name")" || e2e_fail "$(basename "$name") is not installed as packed"
  done
  unw_clean_slate
}
E2E_TESTS+=(lzm_two_blocks_install_whole)
