# Harness for driving Windows programs under Wine on a virtual X display.
# Sourced by tests/e2e/run.sh and scripts/run-setup.sh; needs bash.
#
# What it gives a test:
#   - a fresh 64-bit Wine prefix and an Xvfb display of its own (e2e_setup), both
#     removed again by process id when the sourcing shell exits (e2e_cleanup);
#   - programs started under Wine with their process ids recorded (e2e_start_app),
#     so that whatever a test leaves running is killed after it;
#   - the window tree as Windows sees it (e2e_probe: captions, rectangles, control
#     texts, visibility, focus) read by a small console program in the same prefix;
#   - keys through xdotool, screenshots through ImageMagick's import, and pixel
#     readers over those screenshots.
# Every wait polls with a deadline; nothing sleeps blindly for long.

E2E_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
E2E_SOURCES=$E2E_REPO/tests/e2e
E2E_OUT=${E2E_OUT:-$E2E_REPO/build/e2e}
E2E_PREFIX=$E2E_OUT/wineprefix
E2E_SHOTS=${E2E_SHOTS:-$E2E_OUT/screenshots}
E2E_LOGS=$E2E_OUT/logs
E2E_TOOLS=$E2E_OUT/tools
E2E_RUN=$E2E_OUT/run
E2E_WINE=/usr/lib/wine/wine64
E2E_WINESERVER=/usr/lib/wine/wineserver
E2E_SCREEN_WIDTH=1024
E2E_SCREEN_HEIGHT=768
E2E_POLL_SECONDS=0.2
E2E_PREFIX_TIMEOUT=240
E2E_WINDOW_TIMEOUT=30
E2E_FIRST_DISPLAY=90
E2E_LAST_DISPLAY=190

E2E_XVFB_PID=
E2E_DISPLAY=
E2E_SERVER_STARTED=

e2e_log() { echo "[e2e] $*" >&2; }

# Ends the current test (which runs in a subshell) with a reason that run.sh prints.
e2e_fail() {
  echo "$*" >"$E2E_RUN/reason"
  echo "FAILED: $*" >&2
  exit 1
}

# e2e_wait SECONDS COMMAND...: polls COMMAND until it succeeds; fails after SECONDS.
e2e_wait() {
  local seconds=$1; shift
  local deadline=$((SECONDS + seconds))
  while true; do
    "$@" && return 0
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep "$E2E_POLL_SECONDS"
  done
}

# ---------------------------------------------------------------- processes

e2e_process_alive() {  # pid: running and not a zombie
  local state
  [ -r "/proc/$1/stat" ] || return 1
  state=$(sed -E 's/^[0-9]+ \(.*\) ([A-Za-z]).*/\1/' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

e2e_process_gone() { ! e2e_process_alive "$1"; }

# Sends TERM, then KILL after a short grace, and reaps the process when it is our child.
e2e_kill_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  if e2e_process_alive "$pid"; then
    kill "$pid" 2>/dev/null
    e2e_wait 5 e2e_process_gone "$pid" || { kill -9 "$pid" 2>/dev/null; e2e_wait 5 e2e_process_gone "$pid"; }
  fi
  wait "$pid" 2>/dev/null
  return 0
}

# The environment every Wine command of the harness runs in: our prefix and display only; no
# menu entries or desktop files made for the shortcuts the tests create.
e2e_wine_vars() {
  E2E_WINE_VARS=(WINEPREFIX="$E2E_PREFIX" WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d" WINEDEBUG="${E2E_WINEDEBUG:--all}"
    WINEARCH=win64 DISPLAY="$E2E_DISPLAY")
}

e2e_wine_env() {
  e2e_wine_vars
  env "${E2E_WINE_VARS[@]}" "$@"
}

# e2e_start_app LOGFILE EXE [ARGS...]: starts a Windows program; sets E2E_APP_PID.
e2e_start_app() {
  local log=$1; shift
  # exec, so that the recorded pid is the Windows program's own process (Wine keeps it).
  e2e_wine_vars
  ( exec env "${E2E_WINE_VARS[@]}" "$E2E_WINE" "$@" >"$log" 2>&1 </dev/null ) &
  E2E_APP_PID=$!
  echo "$E2E_APP_PID" >>"$E2E_RUN/apps"
}

# Bounded wait for the app to end; its exit status lands in E2E_APP_STATUS.
e2e_wait_app_exit() {  # seconds
  e2e_wait "$1" e2e_process_gone "$E2E_APP_PID" || return 1
  wait "$E2E_APP_PID" 2>/dev/null
  E2E_APP_STATUS=$?
  return 0
}

# Kills every program that the tests started and that still runs.
e2e_kill_apps() {
  [ -f "$E2E_RUN/apps" ] || return 0
  local pid
  while read -r pid; do e2e_kill_pid "$pid"; done <"$E2E_RUN/apps"
  : >"$E2E_RUN/apps"
}

# ---------------------------------------------------------------- set-up and clean-up

e2e_build_tools() {
  mkdir -p "$E2E_TOOLS"
  local name kind
  for name in probe fixture; do
    kind=-mconsole; [ "$name" = fixture ] && kind=-mwindows
    local sources=("$E2E_SOURCES/$name"/*.cpp) out=$E2E_TOOLS/$name.exe
    local stale=""
    [ -f "$out" ] && [ -z "$(find "$E2E_SOURCES/$name" "${BASH_SOURCE[0]}" -newer "$out" -print -quit)" ] || stale=1
    if [ -n "$stale" ]; then
      x86_64-w64-mingw32-g++ -std=c++20 -O1 -Wall -Wextra -Werror -static "$kind" -o "$out" "${sources[@]}" -lgdi32 ||
        { e2e_log "cannot build $name.exe"; return 1; }
    fi
  done
}

e2e_display_ready() {
  e2e_process_alive "$E2E_XVFB_PID" && DISPLAY=$E2E_DISPLAY xwininfo -root >/dev/null 2>&1
}

# Starts Xvfb on the first display number that nothing uses (neither socket nor lock).
e2e_start_display() {
  local n
  for ((n = E2E_FIRST_DISPLAY; n <= E2E_LAST_DISPLAY; n++)); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    E2E_DISPLAY=:$n
    Xvfb "$E2E_DISPLAY" -screen 0 "${E2E_SCREEN_WIDTH}x${E2E_SCREEN_HEIGHT}x24" -nolisten tcp -noreset \
      >"$E2E_LOGS/xvfb.log" 2>&1 </dev/null &
    E2E_XVFB_PID=$!
    if e2e_wait 15 e2e_display_ready; then
      e2e_log "Xvfb on $E2E_DISPLAY (pid $E2E_XVFB_PID)"
      return 0
    fi
    # Lost a race for this number (or Xvfb failed): clean up and try the next one.
    e2e_kill_pid "$E2E_XVFB_PID"
    E2E_XVFB_PID=
  done
  e2e_log "no free X display between :$E2E_FIRST_DISPLAY and :$E2E_LAST_DISPLAY"
  return 1
}

# A new prefix every run: nothing from an earlier run (files, registry, a server) counts.
e2e_create_prefix() {
  case "$E2E_PREFIX" in */build/e2e/wineprefix | */build/*/wineprefix) ;; *)
    e2e_log "refusing to replace a prefix outside the build tree: $E2E_PREFIX"; return 1 ;;
  esac
  if [ -d "$E2E_PREFIX" ]; then
    # A server left by an interrupted earlier run of ours would keep the old prefix alive.
    e2e_wine_env timeout 20 "$E2E_WINESERVER" -k 2>/dev/null
    e2e_wine_env timeout 20 "$E2E_WINESERVER" -w 2>/dev/null
    rm -rf "$E2E_PREFIX"
  fi
  mkdir -p "$(dirname "$E2E_PREFIX")"
  e2e_log "creating Wine prefix $E2E_PREFIX"
  E2E_SERVER_STARTED=1
  e2e_wine_env timeout "$E2E_PREFIX_TIMEOUT" "$E2E_WINE" wineboot -i >"$E2E_LOGS/wineboot.log" 2>&1 ||
    { e2e_log "wineboot failed (see $E2E_LOGS/wineboot.log)"; return 1; }
  e2e_wine_env timeout 60 "$E2E_WINESERVER" -w ||
    { e2e_log "the Wine server did not settle after wineboot"; return 1; }
  # Wine links the user's Desktop, Documents and the like to the Unix home folder, which every
  # prefix on the machine shares: the prefix gets folders of its own, so that shortcuts written
  # or removed by another run never show here.
  local folder
  for folder in "$E2E_PREFIX"/drive_c/users/*/*; do
    if [ -L "$folder" ]; then rm "$folder" && mkdir "$folder"; fi
  done
  # Keep one server for the whole run so that each program starts quickly.
  e2e_wine_env "$E2E_WINESERVER" -p
}

# For a display without a window manager: Wine draws the window frames itself and gives
# the active window the X input focus, so that keys reach it. A crash ends the program
# instead of opening a debugger dialog. The caret does not blink, so that the screen of an
# idle program stands still for screenshots.
e2e_configure_prefix_for_xvfb() {
  e2e_wine_env timeout 60 "$E2E_WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
    >>"$E2E_LOGS/wineboot.log" 2>&1 &&
    e2e_wine_env timeout 60 "$E2E_WINE" reg add 'HKCU\Control Panel\Desktop' /v CursorBlinkRate /d -1 /f \
      >>"$E2E_LOGS/wineboot.log" 2>&1 &&
    e2e_wine_env timeout 60 "$E2E_WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog \
      /t REG_DWORD /d 0 /f >>"$E2E_LOGS/wineboot.log" 2>&1 ||
    { e2e_log "cannot configure the prefix (see $E2E_LOGS/wineboot.log)"; return 1; }
  # E2E_DPI: the screen's dots per inch (96 unless set), as the display settings give them.
  [ -z "${E2E_DPI:-}" ] || e2e_wine_env timeout 60 "$E2E_WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels \
    /t REG_DWORD /d "$E2E_DPI" /f >>"$E2E_LOGS/wineboot.log" 2>&1 ||
    { e2e_log "cannot set LogPixels (see $E2E_LOGS/wineboot.log)"; return 1; }
}

e2e_cleanup() {
  e2e_kill_apps
  if [ -n "$E2E_SERVER_STARTED" ] && [ -d "$E2E_PREFIX" ]; then
    e2e_wine_env timeout 20 "$E2E_WINESERVER" -k 2>/dev/null
    e2e_wine_env timeout 20 "$E2E_WINESERVER" -w 2>/dev/null
  fi
  e2e_kill_pid "$E2E_XVFB_PID"
  E2E_XVFB_PID=
}

# Output directories; installs the clean-up on exit of the sourcing shell.
e2e_prepare() {
  mkdir -p "$E2E_OUT" "$E2E_SHOTS" "$E2E_LOGS" "$E2E_RUN"
  : >"$E2E_RUN/apps"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM HUP
}

# Everything a test run needs: tools, a virtual display and a new prefix.
e2e_setup() {
  e2e_prepare && e2e_build_tools && e2e_start_display && e2e_create_prefix && e2e_configure_prefix_for_xvfb
}

# ---------------------------------------------------------------- windows

# The window tree: one line per window, tab-separated key=value fields (see probe.cpp).
e2e_probe() {
  e2e_wine_env timeout 20 "$E2E_WINE" "$E2E_TOOLS/probe.exe" 2>/dev/null | tr -d '\r'
}

# e2e_field LINE KEY: the value of one field of a probe line.
e2e_field() {
  awk -F'\t' -v key="$2" '{ for (i = 1; i <= NF; i++) { eq = index($i, "=");
    if (substr($i, 1, eq - 1) == key) { print substr($i, eq + 1); exit } } }' <<<"$1"
}

# e2e_tops TREE TITLE: the top-level windows with that exact caption.
e2e_tops() {
  E2E_WANT=$(e2e_escape "$2") awk -F'\t' '$1 == "depth=0" && $NF == "text=" ENVIRON["E2E_WANT"]' <<<"$1"
}

# e2e_descendants TREE HWND: every window below the top-level window HWND.
e2e_descendants() {
  awk -F'\t' -v hwnd="hwnd=$2" '$1 == "depth=0" { inside = ($2 == hwnd); next } inside' <<<"$1"
}

# Texts compare with the probe's escapes: a backslash is \\, CR is \r.
e2e_escape() { sed -e 's/\\/\\\\/g' -e 's/\r/\\r/g' -e 's/\t/\\t/g' <<<"$1"; }

# e2e_child TREE HWND TEXT: the descendant of HWND whose text is exactly TEXT.
e2e_child() {
  e2e_descendants "$1" "$2" | E2E_WANT=$(e2e_escape "$3") awk -F'\t' '$NF == "text=" ENVIRON["E2E_WANT"]' | head -1
}

# e2e_rect LINE [rect|client]: "left top right bottom".
e2e_rect() { e2e_field "$1" "${2:-rect}" | tr ',' ' '; }

# The background window is the full-screen one among the windows captioned TITLE.
e2e_full_screen_top() {  # tree title
  e2e_tops "$1" "$2" | awk -F'\t' -v w="$E2E_SCREEN_WIDTH" '{ split(substr($10, 6), r, ",");
    if (r[3] - r[1] == w) print }' | head -1
}
e2e_dialog_top() {  # tree title: the one that is not full-screen
  e2e_tops "$1" "$2" | awk -F'\t' -v w="$E2E_SCREEN_WIDTH" '{ split(substr($10, 6), r, ",");
    if (r[3] - r[1] != w) print }' | head -1
}

e2e_has_top() { [ -n "$(e2e_tops "$(e2e_probe)" "$1")" ]; }
e2e_no_top() { ! e2e_has_top "$1"; }

# e2e_wait_top SECONDS TITLE: waits until a visible top-level window with that caption exists.
e2e_wait_top() { e2e_wait "$1" e2e_has_top "$2"; }
e2e_wait_no_top() { e2e_wait "$1" e2e_no_top "$2"; }

# X11's view of a window: "x y width height" of every X window named exactly TITLE.
e2e_x_geometries() {
  local id
  for id in $(DISPLAY=$E2E_DISPLAY xdotool search --name "^$(sed 's/[].[*^$\\]/\\&/g' <<<"$1")\$" 2>/dev/null); do
    DISPLAY=$E2E_DISPLAY xwininfo -id "$id" 2>/dev/null | awk '
      /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
      /^  Width:/ { w = $NF } /^  Height:/ { h = $NF }
      /Map State: IsViewable/ { viewable = 1 }
      END { if (viewable) print x, y, w, h }'
  done
}

# e2e_x_shows TITLE "X Y WIDTH HEIGHT": one of the X windows named TITLE has that geometry.
e2e_x_shows() {
  local geometries
  geometries=$(e2e_x_geometries "$1")
  grep -qx -- "$2" <<<"$geometries"
}

# ---------------------------------------------------------------- input

# Keys go to the X focus window, which Wine moves to its active window.
e2e_key() {
  DISPLAY=$E2E_DISPLAY xdotool key --delay 80 "$@"
}

e2e_type() {
  DISPLAY=$E2E_DISPLAY xdotool type --delay 40 -- "$1"
}

# Parks the pointer in the bottom-right corner so that it highlights nothing.
e2e_park_pointer() {
  DISPLAY=$E2E_DISPLAY xdotool mousemove $((E2E_SCREEN_WIDTH - 1)) $((E2E_SCREEN_HEIGHT - 1))
}

# ---------------------------------------------------------------- screenshots and pixels

e2e_grab() {  # file
  DISPLAY=$E2E_DISPLAY import -window root "$1" 2>/dev/null
}

e2e_same_images() {  # a b: no pixel differs
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "${differing%% *}" = 0 ]
}

# e2e_settled_grab FILE: waits until the screen stops changing (two equal grabs in a
# row, bounded) and saves it; the file name's extension gives the format. Grabs are
# taken as uncompressed PPM, which is quick to write and to compare.
e2e_settled_grab() {
  local previous=$E2E_RUN/settle-a.ppm current=$E2E_RUN/settle-b.ppm
  local deadline=$((SECONDS + 10))
  e2e_grab "$previous"
  while true; do
    sleep 0.2
    e2e_grab "$current"
    if e2e_same_images "$previous" "$current" || [ "$SECONDS" -ge "$deadline" ]; then break; fi
    mv -f "$current" "$previous"
  done
  case "$1" in
    *.ppm) mv -f "$current" "$1" ;;
    *) convert "$current" "$1" ;;
  esac
}

# e2e_screenshot NAME: a settled screenshot saved as NAME.png in the screenshot
# directory; prints its path.
e2e_screenshot() {
  e2e_settled_grab "$E2E_SHOTS/$1.png"
  echo "$E2E_SHOTS/$1.png"
}

# e2e_pixels FILE X Y W H: "x y r g b" for every pixel of the region, in screen coordinates.
e2e_pixels() {
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 rgb:- 2>/dev/null | od -An -v -tu1 -w3 |
    awk -v x0="$2" -v y0="$3" -v w="$4" '{ i = NR - 1; print x0 + i % w, y0 + int(i / w), $1, $2, $3 }'
}

e2e_pixel() {  # file x y: "r g b"
  e2e_pixels "$1" "$2" "$3" 1 1 | awk '{ print $3, $4, $5 }'
}

# e2e_count_pixels FILE X Y W H AWK-CONDITION: pixels of the region for which the
# condition on r, g, b holds, e.g. 'r + g + b < 240'.
e2e_count_pixels() {
  e2e_pixels "$1" "$2" "$3" "$4" "$5" | awk "{ r = \$3; g = \$4; b = \$5 } $6 { n++ } END { print n + 0 }"
}

# e2e_extent FILE X Y W H AWK-CONDITION: "left top right bottom" (inclusive) of the
# pixels that meet the condition, or nothing when none does.
e2e_extent() {
  e2e_pixels "$1" "$2" "$3" "$4" "$5" | awk "{ x = \$1; y = \$2; r = \$3; g = \$4; b = \$5 }
    $6 { if (!n++) { l = x; t = y; rr = x; bb = y }
         if (x < l) l = x; if (x > rr) rr = x; if (y < t) t = y; if (y > bb) bb = y }
    END { if (n) print l, t, rr, bb }"
}

e2e_within() {  # "l t r b" "l t r b": the first box lies inside the second
  local a b
  read -ra a <<<"$1"; read -ra b <<<"$2"
  [ "${a[0]}" -ge "${b[0]}" ] && [ "${a[1]}" -ge "${b[1]}" ] && [ "${a[2]}" -le "${b[2]}" ] && [ "${a[3]}" -le "${b[3]}" ]
}

e2e_near() {  # expected actual [tolerance]: equal within the tolerance (default 1 pixel)
  local d=$(($1 - $2))
  [ "${d#-}" -le "${3:-1}" ]
}

# ---------------------------------------------------------------- painted texts

E2E_TEXT_FACE="MS Sans Serif"
E2E_TEXT_HEIGHT=11
# The programs scale their fonts to the screen's DPI (rounded as MulDiv rounds).
[ -z "${E2E_DPI:-}" ] || E2E_TEXT_HEIGHT=$(((11 * E2E_DPI + 48) / 96))

# e2e_render_text TEXT: a file with TEXT's pixels as the probe draws it (see probe.cpp).
e2e_render_text() {
  local file
  file=$E2E_RUN/text-$(printf '%s' "$1" | md5sum | cut -c1-16).txt
  if [ ! -s "$file" ]; then
    E2E_RENDER_TEXT=$1 e2e_wine_env timeout 20 "$E2E_WINE" "$E2E_TOOLS/probe.exe" render \
      "$E2E_TEXT_FACE" "$E2E_TEXT_HEIGHT" 2>/dev/null | tr -d '\r' >"$file"
  fi
  echo "$file"
}

# e2e_find_text SHOT "LEFT TOP WIDTH HEIGHT" TEXT: prints "x y" where the region shows
# TEXT pixel for pixel, and fails when it does not. A text with CRs is a column of lines:
# every line that is not empty must show, each one below the one before.
e2e_find_text() {
  local l t w h
  read -r l t w h <<<"$2"
  local region=$E2E_RUN/region.hex
  convert "$1" -crop "${w}x${h}+${l}+${t}" +repage -depth 8 rgb:- 2>/dev/null |
    od -An -v -tx1 -w$((3 * w)) | tr -d ' ' | tr 'a-f' 'A-F' >"$region"
  local lines line template at first="" below=-1
  IFS=$'\r' read -ra lines -d '' <<<"$3"
  for line in "${lines[@]}"; do
    line=${line%$'\n'}
    [ -n "${line// /}" ] || continue
    template=$(e2e_render_text "$line")
    [ -s "$template" ] || { e2e_log "cannot draw '$line'"; return 1; }
    at=$(awk -v below="$below" '
      FNR == NR { if (FNR > 1) want[n++] = $0; next }
      { screen[rows++] = $0 }
      END {
        for (y = below + 1; y + n <= rows; y++)
          for (from = 1; (p = index(substr(screen[y], from), want[0])) > 0; from += p) {
            pos = from + p - 1
            if ((pos - 1) % 6) continue
            for (k = 1; k < n && substr(screen[y + k], pos, length(want[k])) == want[k]; k++) ;
            if (k == n) { print (pos - 1) / 6, y; exit }
          }
      }' "$template" "$region")
    [ -n "$at" ] || return 1
    [ -n "$first" ] || first=$at
    below=${at#* }
  done
  [ -n "$first" ] || return 1
  echo "$((l + ${first% *})) $((t + ${first#* }))"
}
