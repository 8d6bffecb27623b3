# Setups packed with ZST under Wine, on the setup's ZST variant (setup-x64-zst.exe beside the
# ordinary stub): a product of two blocks installs whole; a setup whose block data is damaged
# refuses quietly before writing anything; the ordinary setup, which carries no zstd decoder,
# refuses a ZST archive as an unrecognized method and writes nothing. Uses the all-or-nothing
# tests' helpers.

ZST_STUB=${E2E_ZST_SETUP_EXE:-${E2E_SETUP_EXE%.exe}-zst.exe}

# Wendrix with 6 MB more of words, in blocks of 4 MB: atlas.dat and maps.dat make a block each
# (the walk expands one, the worker the other), the program files a third.
zst_setup() {  # stub name
  local stub=$1 out=$E2E_RUN/$2 dir
  if [ ! -f "$out" ]; then
    dir=$(aon_product_files zst)
    python3 - "$dir/atlas.dat" "$dir/maps.dat" <<'PY'
import random, sys
rng = random.Random(29)
words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9))) for _ in range(20000)]
for path in sys.argv[1:]:
    with open(path, "w") as f:
        size = 0
        while size < 3 << 20:
            line = " ".join(rng.choice(words) for _ in range(12)) + "\n"
            f.write(line)
            size += len(line)
PY
    local E2E_SETUP_EXE=$stub  # aon_build_setup builds on this stub
    aon_build_setup "$out" "$dir" -m ZST --dictionary 4M
  fi
  echo "$out"
}

test_zst_two_blocks_install_whole() {
  [ -f "$ZST_STUB" ] || e2e_fail "no ZST stub at $ZST_STUB"
  local setup dest name
  setup=$(zst_setup "$ZST_STUB" Zst-Setup.exe)
  unw_clean_slate
  aon_quiet "$setup" zst-install
  [ "$AON_STATUS" -eq 0 ] || e2e_fail "the ZST setup did not install: $AON_OUTPUT"
  dest=$(inst_dest)
  for name in "$E2E_RUN/aon-files/zst"/*; do
    [ "$(basename "$name")" = unwend.exe ] && continue  # installed to the Windows directory
    cmp -s "$name" "$dest/$(basename "$name")" || e2e_fail "$(basename "$name") is not installed as packed"
  done
  unw_clean_slate
}
E2E_TESTS+=(zst_two_blocks_install_whole)

test_zst_damaged_block_refused() {
  local setup
  setup=$(zst_setup "$ZST_STUB" Zst-Setup.exe)
  unw_clean_slate
  aon_snapshot zst-clean
  # Inside the blocks' zstd data: near the start, in the middle, near the end.
  aon_expect_damaged_copies_refused "$setup" zst-clean "in a ZST block" 200 1000000 -3000
}
E2E_TESTS+=(zst_damaged_block_refused)

test_zst_refused_by_the_ordinary_setup() {
  local setup
  setup=$(zst_setup "$E2E_SETUP_EXE" Zst-On-Plain-Setup.exe)
  unw_clean_slate
  aon_snapshot zst-plain-before
  aon_quiet "$setup" zst-plain
  [ "$AON_STATUS" -ne 0 ] || e2e_fail "the ordinary setup installed a ZST archive"
  grep -q 'Unrecognized compression method: "ZST"' <<<"$AON_OUTPUT" ||
    e2e_fail "the ordinary setup does not name the method: $AON_OUTPUT"
  aon_snapshot zst-plain-after
  unw_expect_same zst-plain-before zst-plain-after "a ZST archive in the ordinary setup"
}
E2E_TESTS+=(zst_refused_by_the_ordinary_setup)
