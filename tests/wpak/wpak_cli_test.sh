#!/usr/bin/env bash
# wpak as a whole program: archives a tree of real files and reads it back, and meets damaged
# and hostile archives, bad command lines and keys.
# Usage: wpak_cli_test.sh WPAK WORKDIR CASE [ARG]
#   CASE: roundtrip METHOD | solid [LZM|ZST] | damaged | hostile | keys | usage | codec METHOD | cut METHOD | clash |
#         forged METHOD
set -uo pipefail
export LC_ALL=C
# Under sanitizers a fault must not pass for the exit status 1 of a damaged archive.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}exitcode=86"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}exitcode=86"
WPAK=$1
WORK=$2/$3${4:+-$4}
CASE=$3
ARG=${4:-}
failures=0

fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

# expect_status WANT DESCRIPTION -- COMMAND...: runs the command, keeps its output in $WORK/cmd.out and
# $WORK/cmd.err.
expect_status() {
  local want=$1 what=$2
  shift 3
  "$@" >"$WORK/cmd.out" 2>"$WORK/cmd.err"
  local got=$?
  if [ "$got" -ne "$want" ]; then
    fail "$what: exit status $got, wanted $want; stderr: $(head -c 400 "$WORK/cmd.err")"
    return 1
  fi
  ok "$what (exit $got)"
}

# expect_error_text TEXT DESCRIPTION: the last command's stderr holds TEXT.
expect_error_text() {
  if grep -qF -- "$1" "$WORK/cmd.err"; then ok "$2 says: $1"; else fail "$2: stderr lacks '$1': $(head -c 400 "$WORK/cmd.err")"; fi
}

rm -rf "$WORK"
mkdir -p "$WORK"

# A tree of real files: the first 300 files of /usr/share/doc with their dates, plus files
# that exercise what those lack (runs, an empty file, a read-only file, names with spaces and
# capitals, deep directories).
make_tree() {
  local tree=$WORK/tree/doc
  mkdir -p "$tree"
  (cd /usr/share/doc && find . -type f | sort | sed -n '1,300p' | xargs -d '\n' cp --parents -p -t "$tree") ||
    { echo "cannot copy /usr/share/doc" >&2; exit 1; }
  mkdir -p "$tree/Extra Files/deep/er/still"
  yes 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa' | head -c 300000 >"$tree/Extra Files/runs.txt"
  : >"$tree/Extra Files/empty"
  printf 'read only\n' >"$tree/Extra Files/deep/ReadOnly.TXT"
  chmod a-w "$tree/Extra Files/deep/ReadOnly.TXT"
  head -c 70000 /dev/urandom >"$tree/Extra Files/deep/er/still/noise.bin"
  touch -d '2004-02-29 13:37:43' "$tree/Extra Files/deep/er/still/noise.bin"
}

# Stored names as list shows them, and as the tree says they must be: each directory's
# entries in byte order, depth first.
listed_names() { "$WPAK" list "$1" | sed '1d;$d' | cut -c67-; }
expected_names() { (cd "$WORK/tree" && find doc -type f | tr / '\001' | sort | tr '\001' '\\'); }

roundtrip() {
  local method=$1
  make_tree
  local archive=$WORK/docs.wpak
  expect_status 0 "create -m $method" -- "$WPAK" create -m "$method" "$archive" "$WORK/tree/doc"
  expect_status 0 "list" -- "$WPAK" list "$archive"
  if diff <(listed_names "$archive") <(expected_names) >"$WORK/names.diff"; then
    ok "names stored relative to the tree's parent, with backslashes, in sorted order"
  else
    fail "stored names differ: $(head -20 "$WORK/names.diff")"
  fi
  expect_status 0 "test" -- "$WPAK" test "$archive"
  local files
  files=$(find "$WORK/tree/doc" -type f | wc -l)
  if [ "$(grep -c '^OK ' "$WORK/cmd.out")" -eq "$files" ]; then ok "test reports every file OK"; else fail "test reported: $(tail -3 "$WORK/cmd.out")"; fi

  mkdir -p "$WORK/sandbox"
  expect_status 0 "extract -C" -- "$WPAK" extract -C "$WORK/sandbox/out" "$archive"
  if diff -r "$WORK/tree/doc" "$WORK/sandbox/out/doc" >"$WORK/tree.diff"; then
    ok "extracted tree is byte-identical (diff -r)"
  else
    fail "extracted tree differs: $(head -20 "$WORK/tree.diff")"
  fi
  if [ "$(ls -A "$WORK/sandbox")" = out ]; then ok "nothing written beside -C DIR"; else fail "sandbox holds: $(ls -A "$WORK/sandbox")"; fi

  # Dates to the two seconds MS-DOS time keeps; the read-only file stays read-only.
  local dates
  dates=$(join -t '|' <(cd "$WORK/tree" && find doc -type f -printf '%p|%Ts\n' | sort) \
    <(cd "$WORK/sandbox/out" && find doc -type f -printf '%p|%Ts\n' | sort) |
    awk -F'|' '{ n++ } $3 != $2 - $2 % 2 { print $1 ": " $3 ", wanted " $2 - $2 % 2 } END { print n " compared" }')
  if [ "$dates" = "$files compared" ]; then ok "every date kept to two seconds"; else fail "dates differ: $(head -3 <<<"$dates")"; fi
  if [ -z "$(find "$WORK/sandbox/out/doc/Extra Files/deep/ReadOnly.TXT" -perm /222)" ]; then
    ok "read-only file came back read-only"
  else
    fail "read-only file came back writable"
  fi

  # Selected names, in any letter case and with either separator.
  expect_status 0 "extract one name" -- "$WPAK" extract -C "$WORK/one" "$archive" 'DOC/extra files/DEEP/readonly.txt'
  if [ "$(cd "$WORK/one" && find . -type f)" = "./doc/Extra Files/deep/ReadOnly.TXT" ]; then
    ok "only the selected file was written"
  else
    fail "selection wrote: $(cd "$WORK/one" && find . -type f | head)"
  fi
  expect_status 1 "extract a name not in the archive" -- "$WPAK" extract -C "$WORK/none" "$archive" doc/nothing
  expect_error_text "doc/nothing: not in the archive" "missing name"
  [ ! -e "$WORK/none" ] && ok "nothing written for a missing name" || fail "files written for a missing name"
}

# LZM (or ZST): the tree in solid blocks (small ones, so that there are several) reads back
# whole; one file expands alone; a damaged block fails test and extract naming its files, and a
# block header that asks for more than the limits is refused.
solid() {
  local method=${1:-LZM}
  make_tree
  local archive=$WORK/docs.wpak
  expect_status 0 "create -m $method" -- "$WPAK" create -m "$method" --dictionary 256K "$archive" "$WORK/tree/doc"
  expect_status 0 "list" -- "$WPAK" list "$archive"
  if diff <(listed_names "$archive" | sort) <(expected_names | sort) >"$WORK/names.diff"; then
    ok "every file listed with its own record"
  else
    fail "stored names differ: $(head -20 "$WORK/names.diff")"
  fi
  grep -q " solid $method " "$WORK/cmd.out" && ok "list marks the files of solid blocks" || fail "no solid files listed"
  local blocks
  blocks=$(awk -v m="$method" 'NR > 1 && $4 == m && $2 > 0' "$WORK/cmd.out" | wc -l)
  [ "$blocks" -gt 2 ] && ok "$blocks blocks" || fail "only $blocks blocks"
  expect_status 0 "test" -- "$WPAK" test "$archive"
  expect_status 0 "extract -C" -- "$WPAK" extract -C "$WORK/out" "$archive"
  diff -r "$WORK/tree/doc" "$WORK/out/doc" >"$WORK/tree.diff" && ok "extracted tree is byte-identical" ||
    fail "extracted tree differs: $(head -20 "$WORK/tree.diff")"
  expect_status 0 "extract one name" -- "$WPAK" extract -C "$WORK/one" "$archive" 'doc/Extra Files/runs.txt'
  [ "$(cd "$WORK/one" && find . -type f)" = "./doc/Extra Files/runs.txt" ] &&
    cmp -s "$WORK/one/doc/Extra Files/runs.txt" "$WORK/tree/doc/Extra Files/runs.txt" &&
    ok "one file expanded alone" || fail "selection wrote: $(cd "$WORK/one" && find . -type f | head)"
  # A byte flipped inside the first block's stream.
  local at first
  first=$("$WPAK" list "$archive" | awk 'NR == 2 {print $NF}')
  at=$((21 + 25 + ${#first} + 200))
  cp "$archive" "$WORK/flipped.wpak"
  printf '\x55' | dd of="$WORK/flipped.wpak" bs=1 seek="$at" conv=notrunc status=none
  expect_status 1 "test of a damaged block" -- "$WPAK" test "$WORK/flipped.wpak"
  grep -q '^FAILED' "$WORK/cmd.out" && ok "test names the failed files" || fail "test: $(tail -3 "$WORK/cmd.out")"
  expect_status 1 "extract of a damaged block" -- "$WPAK" extract -C "$WORK/damaged" "$WORK/flipped.wpak"
  expect_error_text "(file " "extract"
  # The block header's dictionary size (at data + 10) set to 1 GB.
  cp "$archive" "$WORK/forged.wpak"
  printf '\x00\x00\x00\x40' | dd of="$WORK/forged.wpak" bs=1 seek=$((at - 200 + 10)) conv=notrunc status=none
  expect_status 1 "extract of a block beyond the limits" -- "$WPAK" extract -C "$WORK/forged" "$WORK/forged.wpak"
  expect_error_text "beyond the limits" "extract"
  [ -z "$(find "$WORK/forged" -type f 2>/dev/null)" ] && ok "nothing written from the forged block" || fail "files written"
}

# The first record of an archive starts at 21, its name at 46.
readonly kNameAt=46

# run_on CMD ARCHIVE DIR: list, test or extract (into DIR) one archive.
run_on() {
  if [ "$1" = extract ]; then "$WPAK" extract -C "$3" "$2"; else "$WPAK" "$1" "$2"; fi
}

patch_bytes() {  # file offset hexbytes...
  local file=$1 at=$2
  shift 2
  printf "$(printf '\\x%s' "$@")" | dd of="$file" bs=1 seek="$at" conv=notrunc status=none
}

damaged() {
  mkdir -p "$WORK/src/pkg"
  head -c 50000 /dev/urandom >"$WORK/src/pkg/noise.bin"
  yes 'run run run run run run run' | head -c 40000 >"$WORK/src/pkg/runs.txt"
  local archive=$WORK/good.wpak cmd
  expect_status 0 "create -m RLE" -- "$WPAK" create -m RLE "$archive" "$WORK/src/pkg"
  local size
  size=$(stat -c %s "$archive")
  local firstFileEnd=$((21 + 25 + 13 + 50000))  # pkg\noise.bin is stored: RLE cannot shorten noise

  head -c $((size - 10)) "$archive" >"$WORK/truncated.wpak"
  for cmd in test extract; do
    expect_status 1 "$cmd of a truncated archive" -- run_on $cmd "$WORK/truncated.wpak" "$WORK/x1"
    expect_error_text "Bad checksum during expansion -- data may be invalid (file pkg\\runs.txt)" "$cmd truncated"
  done

  head -c "$firstFileEnd" "$archive" >"$WORK/cut.wpak"
  for cmd in list test extract; do
    expect_status 1 "$cmd of an archive cut between files" -- run_on $cmd "$WORK/cut.wpak" "$WORK/x2"
    expect_error_text "archive ends early" "$cmd cut"
  done

  cp "$archive" "$WORK/flipped.wpak"
  patch_bytes "$WORK/flipped.wpak" 20000 5A 5A 5A
  expect_status 1 "test of a flipped archive" -- "$WPAK" test "$WORK/flipped.wpak"
  expect_error_text "wpak: $WORK/flipped.wpak: Bad checksum during expansion -- data may be invalid (file pkg\\noise.bin)" "test flipped"
  grep -q '^OK      pkg\\runs.txt' "$WORK/cmd.out" && ok "the sound file still tests OK" || fail "runs.txt not reported OK"
  expect_status 1 "extract of a flipped archive" -- "$WPAK" extract -C "$WORK/x3" "$WORK/flipped.wpak"
  expect_error_text "Bad checksum during expansion -- data may be invalid (file pkg\\noise.bin)" "extract flipped"

  local field
  for field in 33 29; do  # CompressedSize, ExpandedSize of the first record
    cp "$archive" "$WORK/negative.wpak"
    patch_bytes "$WORK/negative.wpak" "$field" FF FF FF FF
    for cmd in list test extract; do
      expect_status 1 "$cmd with a negative size at $field" -- run_on $cmd "$WORK/negative.wpak" "$WORK/x4"
      expect_error_text "Corrupt file record in archive" "$cmd negative size"
    done
    [ -z "$(find "$WORK/x4" -type f 2>/dev/null)" ] && ok "no file written for a corrupt record" || fail "files written: $(find "$WORK/x4" -type f)"
  done

  head -c 100 /dev/zero >"$WORK/zeros.wpak"
  expect_status 1 "list of zeros" -- "$WPAK" list "$WORK/zeros.wpak"
  expect_error_text "Can't recognize compressed file header" "zeros"
  expect_status 1 "list of a missing file" -- "$WPAK" list "$WORK/missing.wpak"
  expect_error_text "$WORK/missing.wpak" "missing archive"

  # Damage anywhere: a clean exit 0 or 1, never a crash, never a file beside the target.
  local i crashes=0 status
  mkdir -p "$WORK/rx"
  for i in $(seq 1 15); do
    cp "$archive" "$WORK/random.wpak"
    patch_bytes "$WORK/random.wpak" $(( (i * 7919) % size )) $(printf '%02x' $((i * 37 % 256))) $(printf '%02x' $((i * 91 % 256)))
    rm -rf "$WORK/rx/out"
    for cmd in list test extract; do
      run_on $cmd "$WORK/random.wpak" "$WORK/rx/out" >/dev/null 2>&1
      status=$?
      [ $status -le 1 ] || { crashes=$((crashes + 1)); echo "exit $status for $cmd after damage $i" >&2; }
    done
    [ "$(ls -A "$WORK/rx")" = out ] || [ -z "$(ls -A "$WORK/rx")" ] || { crashes=$((crashes + 1)); echo "damage $i wrote $(ls -A "$WORK/rx")" >&2; }
  done
  [ $crashes -eq 0 ] && ok "damage never crashes and never writes beside the target" || fail "$crashes failures under random damage"
}

hostile() {
  local sandbox=$WORK/sandbox
  mkdir -p "$WORK/src/xx"
  echo evil >"$WORK/src/xx/evil"
  # Hostile names of the same length as the stored name xx\evil, patched over it.
  local to archive=$WORK/hostile.wpak
  for to in '..\evil' '\abs\ev' 'C:\evil' '/tmp/ev' 'a\..\..'; do
    rm -rf "$sandbox" && mkdir -p "$sandbox/out"
    "$WPAK" create -m NON "$archive" "$WORK/src/xx" >/dev/null
    printf '%s' "$to" | dd of="$archive" bs=1 seek=$kNameAt conv=notrunc status=none
    expect_status 1 "extract of the name $to" -- "$WPAK" extract -C "$sandbox/out" "$archive"
    expect_error_text "Unsafe file name in archive: $to" "name $to"
    if [ -z "$(find "$sandbox" -type f)" ] && [ ! -e /tmp/ev ] && [ ! -e /abs/ev ] && [ ! -e "$sandbox/evil" ]; then
      ok "nothing written for $to"
    else
      fail "files written for $to: $(find "$sandbox" -type f)"
    fi
    expect_status 1 "test of the name $to" -- "$WPAK" test "$archive"
    expect_error_text "Unsafe file name in archive: $to" "test $to"
  done
}

keys() {
  mkdir -p "$WORK/src/locked"
  head -c 30000 /usr/share/common-licenses/GPL-3 >"$WORK/src/locked/a.txt"
  yes locked | head -c 20000 >"$WORK/src/locked/b.txt"
  local archive=$WORK/locked.wpak
  WPAK_KEY=0x1234ABCD expect_status 0 "create with WPAK_KEY" -- "$WPAK" create -m RLE "$archive" "$WORK/src/locked"
  if [ "$("$WPAK" list "$archive" | sed '1d;$d' | cut -c62-64 | sort -u)" = yes ]; then ok "every file locked"; else fail "lock column: $("$WPAK" list "$archive")"; fi
  if grep -qaF 'GNU GENERAL PUBLIC' "$archive"; then fail "plain text visible in a locked archive"; else ok "data scrambled"; fi
  expect_status 1 "test without the key" -- env -u WPAK_KEY "$WPAK" test "$archive"
  expect_error_text "File locked -- valid key required (file locked\\a.txt)" "no key"
  WPAK_KEY=12345 expect_status 1 "test with a wrong key" -- "$WPAK" test "$archive"
  expect_error_text "File locked -- valid key required" "wrong key"
  WPAK_KEY=0x1234abcd expect_status 0 "test with the key" -- "$WPAK" test "$archive"
  printf '305441741\n' >"$WORK/key"  # the same key in decimal
  expect_status 0 "extract with --key-file" -- env -u WPAK_KEY "$WPAK" extract --key-file "$WORK/key" -C "$WORK/out" "$archive"
  diff -r "$WORK/src/locked" "$WORK/out/locked" >/dev/null && ok "locked files expand with the key" || fail "locked files differ"
  expect_status 1 "extract without the key" -- env -u WPAK_KEY "$WPAK" extract -C "$WORK/nokey" "$archive"
  [ -z "$(find "$WORK/nokey" -type f 2>/dev/null)" ] && ok "no file left without the key" || fail "files left without the key"
  WPAK_KEY=banana expect_status 2 "a key that is no number" -- "$WPAK" test "$archive"
  expect_status 2 "a key on the command line" -- "$WPAK" test --key 5 "$archive"
}

usage() {
  expect_status 2 "no arguments" -- "$WPAK"
  expect_status 2 "unknown command" -- "$WPAK" frobnicate x
  expect_status 2 "unknown method" -- "$WPAK" create -m ZIP a.wpak .
  expect_error_text "unknown method 'ZIP'" "unknown method"
  expect_status 2 "create without paths" -- "$WPAK" create a.wpak
  expect_status 2 "decode without -n" -- "$WPAK" decode -m RLE
  expect_status 2 "-C for list" -- "$WPAK" list -C x a.wpak
  expect_status 2 "option without value" -- "$WPAK" extract a.wpak -C
  expect_status 0 "--help" -- "$WPAK" --help
  grep -q 'XOR scramble, not encryption' "$WORK/cmd.out" && ok "help says the lock is no encryption" || fail "help text lacks the lock warning"
  expect_status 1 "create from a missing path" -- "$WPAK" create -m NON "$WORK/a.wpak" "$WORK/no-such-dir"
  expect_error_text "no-such-dir: No such file or directory" "missing path"
  [ ! -e "$WORK/a.wpak" ] && ok "no archive left behind" || fail "archive left behind"
}

codec() {
  local method=$1 input=$WORK/input
  for input in /usr/share/common-licenses/GPL-3 /dev/null "$WORK/noise" "$WORK/runs"; do
    [ "$input" = "$WORK/noise" ] && head -c 100000 /dev/urandom >"$input"
    [ "$input" = "$WORK/runs" ] && head -c 100000 /dev/zero >"$input"
    local size
    size=$(stat -c %s "$input")
    if "$WPAK" encode -m "$method" <"$input" >"$WORK/coded" && "$WPAK" decode -m "$method" -n "$size" <"$WORK/coded" >"$WORK/decoded" &&
      cmp -s "$input" "$WORK/decoded"; then
      ok "$method raw stream round trip of $(basename "$input") ($size -> $(stat -c %s "$WORK/coded"))"
    else
      fail "$method raw stream round trip of $input"
    fi
  done
  # Standard input as a pipe, and as a file already read partway: the same stream as the file
  # whole, and only the bytes from the offset on.
  input=/usr/share/common-licenses/GPL-3
  "$WPAK" encode -m "$method" <"$input" >"$WORK/coded"
  if cat "$input" | "$WPAK" encode -m "$method" >"$WORK/piped" && cmp -s "$WORK/coded" "$WORK/piped"; then
    ok "$method encode of a pipe gives the file's stream"
  else
    fail "$method encode of a pipe differs from the file's"
  fi
  tail -c +1001 "$input" >"$WORK/tail"
  "$WPAK" encode -m "$method" <"$WORK/tail" >"$WORK/tail.coded"
  if { dd bs=1000 count=1 of=/dev/null status=none && "$WPAK" encode -m "$method"; } <"$input" >"$WORK/offset.coded" &&
    cmp -s "$WORK/tail.coded" "$WORK/offset.coded"; then
    ok "$method encode of a file read partway codes the rest"
  else
    fail "$method encode of a file read partway"
  fi
  # Decode reads a file as it goes: from the offset on, and only what the stream needs (the LZ
  # streams end by themselves; NON and RLE copy all of their source).
  if [ "$method" = LZH ] || [ "$method" = LH5 ]; then
    { head -c 1000 "$input" && cat "$WORK/tail.coded" && head -c 5000 /dev/urandom; } >"$WORK/framed"
    if { dd bs=1000 count=1 of=/dev/null status=none &&
         "$WPAK" decode -m "$method" -n "$(stat -c %s "$WORK/tail")"; } <"$WORK/framed" >"$WORK/framed.out" &&
      cmp -s "$WORK/tail" "$WORK/framed.out"; then
      ok "$method decode of a file read partway, with bytes after its stream, expands the stream"
    else
      fail "$method decode of a file read partway"
    fi
  fi
  : >"$WORK/empty"
  if "$WPAK" encode -m "$method" <"$WORK/empty" >"$WORK/empty.coded" && [ ! -s "$WORK/empty.coded" ] &&
    "$WPAK" decode -m "$method" -n 0 <"$WORK/empty.coded" >"$WORK/empty.out" && [ ! -s "$WORK/empty.out" ]; then
    ok "$method encode and decode of an empty file"
  else
    fail "$method encode or decode of an empty file"
  fi
}

# Sizes that end inside a match: decode writes exactly the size asked for, the input's first
# bytes, as a raw stream and as a file of an archive whose record asks for fewer bytes than
# its stream holds.
cut_sizes() {
  local method=$1 input size n le
  head -c 100000 /dev/zero >"$WORK/zeros"
  yes 'abcdefghijklmnopq' | head -c 100000 >"$WORK/pattern"
  for input in "$WORK/zeros" "$WORK/pattern"; do
    "$WPAK" encode -m "$method" <"$input" >"$WORK/coded" || fail "encode of $(basename "$input")"
    for n in 1 2 3 13 257 500 1000 99999; do
      if "$WPAK" decode -m "$method" -n "$n" <"$WORK/coded" >"$WORK/decoded" && cmp -s "$WORK/decoded" <(head -c "$n" "$input"); then
        ok "decode -n $n of $(basename "$input") writes its first $n bytes"
      else
        fail "decode -n $n of $(basename "$input") wrote $(stat -c %s "$WORK/decoded") bytes"
      fi
    done
  done

  mkdir -p "$WORK/src"
  cp "$WORK/zeros" "$WORK/src/zeros"
  "$WPAK" create -m "$method" "$WORK/good.wpak" "$WORK/src/zeros" >/dev/null || fail "create of zeros"
  for n in 1 2 500 4097; do
    cp "$WORK/good.wpak" "$WORK/short.wpak"
    le=$(printf '%02x %02x %02x %02x' $((n & 255)) $((n >> 8 & 255)) $((n >> 16 & 255)) 0)
    patch_bytes "$WORK/short.wpak" 29 $le  # the record's ExpandedSize
    patch_bytes "$WORK/short.wpak" 8 $le   # the header's total
    rm -rf "$WORK/out"
    expect_status 0 "extract of a record that says $n bytes" -- "$WPAK" extract -C "$WORK/out" "$WORK/short.wpak"
    size=$(stat -c %s "$WORK/out/zeros" 2>/dev/null || echo none)
    [ "$size" = "$n" ] && ok "the file holds $n bytes" || fail "record of $n bytes extracted $size bytes"
  done
}

le32() { printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) $(($1 >> 16 & 255)) $(($1 >> 24 & 255)))"; }

# A forged record: one zero byte of data that claims a billion bytes with checksum 0 (the byte
# sum of zeros). Its data ends at once, so test and extract fail there, naming the file and the
# error, and extract leaves no file that could pass for a good one. Then a sound file before a
# file cut short: the sound one stays, the cut one goes.
forged() {
  local method=$1 number
  case $method in LZH) number=2 ;; LH5) number=4 ;; esac
  local archive=$WORK/bomb.wpak
  { printf 'WPAK\x1a%s' "$method"; le32 1000000000; printf '\x01'; le32 0; le32 0
    printf '\x08\x00'; le32 0x2A63BD60; printf '\x20\x00'; le32 1000000000; le32 1
    printf "\\x0$number"; le32 0; le32 0; printf 'bomb.bin\x00'; } >"$archive"
  [ "$(stat -c %s "$archive")" = 55 ] && ok "forged archive of 55 bytes" || fail "forged archive is $(stat -c %s "$archive") bytes"
  local message="Compressed data ends before the file is complete -- data is damaged"
  expect_status 1 "test of the forged record" -- timeout 60 "$WPAK" test "$archive"
  grep -qF "FAILED  bomb.bin: $message" "$WORK/cmd.out" && ok "test reports bomb.bin as failed" ||
    fail "test output: $(head -c 400 "$WORK/cmd.out")"
  grep -qF "1 file tested, 1 failed" "$WORK/cmd.out" && ok "test counts it as failed" || fail "test output: $(tail -1 "$WORK/cmd.out")"
  expect_error_text "$message (file bomb.bin)" "test forged"
  expect_status 1 "extract of the forged record" -- timeout 60 "$WPAK" extract -C "$WORK/out" "$archive"
  expect_error_text "$message (file bomb.bin)" "extract forged"
  [ -z "$(find "$WORK/out" -type f 2>/dev/null)" ] && ok "no file left of the forged record" ||
    fail "left: $(find "$WORK/out" -type f -printf '%p %s bytes\n')"

  mkdir -p "$WORK/src/pkg"
  head -c 40000 /usr/share/common-licenses/GPL-3 >"$WORK/src/pkg/a.txt"
  head -c 40000 /usr/share/common-licenses/GPL-2 >"$WORK/src/pkg/b.txt"
  "$WPAK" create -m "$method" "$WORK/two.wpak" "$WORK/src/pkg" >/dev/null || fail "create of two files"
  head -c $(($(stat -c %s "$WORK/two.wpak") - 1)) "$WORK/two.wpak" >"$WORK/cut.wpak"
  expect_status 1 "extract of an archive whose last file is cut short" -- "$WPAK" extract -C "$WORK/out2" "$WORK/cut.wpak"
  expect_error_text "$message (file pkg\\b.txt)" "extract cut"
  cmp -s "$WORK/out2/pkg/a.txt" "$WORK/src/pkg/a.txt" && ok "the sound file before it stays" || fail "a.txt missing or different"
  [ ! -e "$WORK/out2/pkg/b.txt" ] && ok "the file cut short is removed" || fail "b.txt left behind"
  expect_status 1 "test of that archive" -- "$WPAK" test "$WORK/cut.wpak"
  grep -q '^OK      pkg\\a.txt' "$WORK/cmd.out" && grep -qF "FAILED  pkg\\b.txt: $message" "$WORK/cmd.out" &&
    ok "test reports a.txt OK and b.txt failed" || fail "test output: $(head -c 400 "$WORK/cmd.out")"
}

# Names that differ only in letter case: the input is refused with both paths named, or with
# --skip-case-clashes the first in sorted order is kept and each other one named as left out.
clash() {
  local src=$WORK/src/pkg archive=$WORK/clash.wpak
  mkdir -p "$src/sub" "$src/SUB"
  echo upper >"$src/README.txt"
  echo mixed >"$src/Readme.txt"
  echo lower >"$src/readme.TXT"
  echo one >"$src/SUB/x"
  echo two >"$src/sub/x"
  echo alone >"$src/sub/y"
  expect_status 1 "create over names that differ in case" -- "$WPAK" create "$archive" "$src"
  local pair
  for pair in "$src/Readme.txt|$src/README.txt" "$src/readme.TXT|$src/README.txt" "$src/sub/x|$src/SUB/x"; do
    grep -F -- "${pair%|*}" "$WORK/cmd.err" | grep -qF -- "${pair#*|}" && ok "names ${pair%|*} with ${pair#*|}" ||
      fail "stderr lacks the pair $pair: $(head -c 400 "$WORK/cmd.err")"
  done
  expect_error_text "--skip-case-clashes" "the refusal"
  grep -qF "Try 'wpak --help'" "$WORK/cmd.err" && fail "refusal blames the command line" || ok "refusal does not blame the command line"
  [ ! -e "$archive" ] && ok "no archive written" || fail "archive written despite the clash"

  expect_status 0 "create --skip-case-clashes" -- "$WPAK" create --skip-case-clashes "$archive" "$src"
  for pair in "Readme.txt" "readme.TXT" "sub/x"; do
    grep -F -- "$src/$pair" "$WORK/cmd.err" | grep -qF skipped && ok "$pair named as skipped" || fail "$pair not named: $(cat "$WORK/cmd.err")"
  done
  if [ "$(listed_names "$archive" | tr '\n' ' ')" = 'pkg\README.txt pkg\SUB\x pkg\sub\y ' ]; then
    ok "the first of each clash is kept"
  else
    fail "stored: $(listed_names "$archive" | tr '\n' ' ')"
  fi
  expect_status 0 "extract" -- "$WPAK" extract -C "$WORK/out" "$archive"
  [ "$(cat "$WORK/out/pkg/README.txt")" = upper ] && ok "kept file's contents" || fail "README.txt holds $(cat "$WORK/out/pkg/README.txt")"
}

case $CASE in
  roundtrip) roundtrip "$ARG" ;;
  damaged) damaged ;;
  hostile) hostile ;;
  keys) keys ;;
  usage) cd "$WORK" && usage ;;
  codec) codec "$ARG" ;;
  solid) solid "${ARG:-LZM}" ;;
  cut) cut_sizes "$ARG" ;;
  clash) clash ;;
  forged) forged "$ARG" ;;
  *) echo "unknown case $CASE" >&2; exit 2 ;;
esac

if [ $failures -eq 0 ]; then
  rm -rf "$WORK"
  echo "all checks passed"
  exit 0
fi
echo "$failures checks failed (work files kept in $WORK)"
exit 1
