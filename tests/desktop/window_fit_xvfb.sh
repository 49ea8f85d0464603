#!/usr/bin/env bash
# The real voltarix under a real window manager (openbox on Xvfb), whose
# configuration keeps a 32-pixel strip at the bottom of the screen for a
# panel, so the usable area (_NET_WORKAREA) is smaller than the screen.
#
# At 800x600, 1024x768, 1366x768 and 1920x1080: the window's outer frame
# (the window plus the frame extents openbox reports) lies inside the usable
# area, fills it along one side, and the window is 4:3. At 1366x768,
# --scale=4 is reduced to the largest scale that fits, with one line on
# standard error. Then full screen keeps the cues: at 1920x1080 a refusal's
# reason appears in the margin beside the picture; at 1024x768 (no margin)
# over the right end of the top bar for a few seconds; either way the
# picture itself stays as it was.
#
#   window_fit_xvfb.sh VOLTARIX VOLTARIX.BMP
#
# With VOLTARIX_SNAPSHOTS set to a folder, the screens are kept there as PNGs.
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 VOLTARIX VOLTARIX.BMP" >&2; exit 2; }
VOLTARIX=$(realpath "$1")
BMP=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
SCRATCH=$(mktemp -d /tmp/voltarix-fit-XXXXXX)
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
IMPORT=/usr/bin/import
CONVERT=/usr/bin/convert
COMPARE=/usr/bin/compare

APP_PID= WM_PID=
stop_all() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill -KILL "$APP_PID" 2>/dev/null || true; fi
  APP_PID=
  if [ -n "$WM_PID" ]; then
    kill "$WM_PID" 2>/dev/null || true
    wait "$WM_PID" 2>/dev/null || true
    WM_PID=
  fi
  stop_xvfb
}
cleanup() {
  local status=$?
  stop_all
  if [ $status -ne 0 ]; then
    echo "FAILED; the scratch folder is kept: $SCRATCH" >&2
  else
    rm -rf "$SCRATCH"
  fi
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

private_home
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
PANEL=32
cat >"$SCRATCH/rc.xml" <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <margins><top>0</top><bottom>$PANEL</bottom><left>0</left><right>0</right></margins>
  <desktops><number>1</number></desktops>
</openbox_config>
EOF

# desktop SIZE: Xvfb of that size with openbox; WA_X WA_Y WA_W WA_H is the
# usable area it announces.
desktop() {
  SCREEN=$1
  XVFB_SCREEN="${SCREEN}x24" start_xvfb
  openbox --config-file "$SCRATCH/rc.xml" >"$SCRATCH/openbox-$SCREEN.log" 2>&1 &
  WM_PID=$!
  local deadline=$((SECONDS + 20)) area
  while [ $SECONDS -lt $deadline ]; do
    area=$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n 's/^_NET_WORKAREA(CARDINAL) = //p' | tr -d ' ')
    if [ -n "$area" ]; then
      IFS=, read -r WA_X WA_Y WA_W WA_H _ <<<"$area"
      [ "$WA_H" -eq $((${SCREEN#*x} - PANEL)) ] && return 0
    fi
    kill -0 "$WM_PID" 2>/dev/null || break
    sleep 0.05
  done
  fail "openbox did not announce a usable area $PANEL rows short of $SCREEN: $(cat "$SCRATCH/openbox-$SCREEN.log")"
}

# start NAME ARGS...: the program in $SCRATCH/NAME with its artwork, tracing
# to $TRACE, until its window is framed and shown.
start() {
  local name=$1
  shift
  mkdir -p "$SCRATCH/$name"
  cp "$BMP" "$SCRATCH/$name/"
  TRACE="$SCRATCH/trace-$name.txt"
  TRACE_POS=0
  : >"$TRACE"
  (cd "$SCRATCH/$name" && VOLTARIX_TRACE="$TRACE" exec "$VOLTARIX" "$@") >"$SCRATCH/$name.out" 2>"$SCRATCH/$name.err" &
  APP_PID=$!
  wait_line "$TRACE" '^framed ' 30
  wait_line "$TRACE" '^frame ' 30
  WID=$(xdotool search --sync --onlyvisible --name '^Voltarix$' | head -n1)
  [ -n "$WID" ] || fail "no window named Voltarix"
  settle "$TRACE"
}

# outer: the window's inside (IN_*) and its outer frame (OUT_*) on the screen.
outer() {
  local info extents
  info=$(xwininfo -id "$WID")
  IN_X=$(awk '/Absolute upper-left X:/ { print $4 }' <<<"$info")
  IN_Y=$(awk '/Absolute upper-left Y:/ { print $4 }' <<<"$info")
  IN_W=$(awk '/Width:/ { print $2 }' <<<"$info")
  IN_H=$(awk '/Height:/ { print $2 }' <<<"$info")
  extents=$(xprop -id "$WID" _NET_FRAME_EXTENTS | sed -n 's/^_NET_FRAME_EXTENTS(CARDINAL) = //p' | tr -d ' ')
  [ -n "$extents" ] || fail "the window has no frame extents: is it managed?"
  IFS=, read -r F_LEFT F_RIGHT F_TOP F_BOTTOM <<<"$extents"
  OUT_X=$((IN_X - F_LEFT)) OUT_Y=$((IN_Y - F_TOP))
  OUT_W=$((IN_W + F_LEFT + F_RIGHT)) OUT_H=$((IN_H + F_TOP + F_BOTTOM))
}

inside_usable_area() {
  [ "$OUT_X" -ge "$WA_X" ] && [ "$OUT_Y" -ge "$WA_Y" ] &&
    [ $((OUT_X + OUT_W)) -le $((WA_X + WA_W)) ] && [ $((OUT_Y + OUT_H)) -le $((WA_Y + WA_H)) ] ||
    fail "on $SCREEN the frame ${OUT_W}x$OUT_H at ($OUT_X,$OUT_Y) leaves the usable area ${WA_W}x$WA_H at ($WA_X,$WA_Y)"
}

snapshot() {
  "$IMPORT" -depth 8 -window root "$SCRATCH/$1.png"
  if [ -n "${VOLTARIX_SNAPSHOTS:-}" ]; then mkdir -p "$VOLTARIX_SNAPSHOTS" && cp "$SCRATCH/$1.png" "$VOLTARIX_SNAPSHOTS/"; fi
}

quit() {
  xdotool windowfocus --sync "$WID"
  xdotool key Escape
  wait_exit "$APP_PID" 15
  [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS: $(cat "$SCRATCH"/*.err)"
  APP_PID=
}

# ---- The window and its frame fit the usable area ---------------------------
for size in 800x600 1024x768 1366x768 1920x1080; do
  desktop "$size"
  start "fit-$size"
  outer
  inside_usable_area
  # The largest that fits: the frame reaches across the usable area's height
  # or its width, and the window is 4:3 to the nearest pixel.
  [ "$OUT_H" -eq "$WA_H" ] || [ "$OUT_W" -eq "$WA_W" ] ||
    fail "on $size the frame ${OUT_W}x$OUT_H fills neither side of the usable area ${WA_W}x$WA_H"
  diff=$((IN_W * 3 - IN_H * 4))
  [ "${diff#-}" -le 2 ] || fail "on $size the window is ${IN_W}x$IN_H, not 4:3"
  snapshot "window-$size"
  echo "ok: $size (usable ${WA_W}x$WA_H): window ${IN_W}x$IN_H, frame ${OUT_W}x$OUT_H at ($OUT_X,$OUT_Y), inside"
  quit
  if [ "$size" = 1366x768 ]; then
    # --scale=4 does not fit: scale 1, said once on standard error.
    start scale4 --scale=4
    outer
    inside_usable_area
    [ "$IN_W" -eq 640 ] && [ "$IN_H" -eq 480 ] || fail "--scale=4 on $size: the window is ${IN_W}x$IN_H, not 640x480"
    [ "$(cat "$SCRATCH/scale4.err")" = "voltarix: --scale=4 does not fit the screen; the window opens at scale 1" ] ||
      fail "--scale=4 on $size says: $(cat "$SCRATCH/scale4.err")"
    echo "ok: --scale=4 on $size: window 640x480, frame at ($OUT_X,$OUT_Y) inside, and: $(cat "$SCRATCH/scale4.err")"
    quit
  fi
  stop_all
done

# ---- Full screen keeps the cues ---------------------------------------------
# full_screen_cues SIZE PICTURE_X PICTURE_W: the refusal of the key k shows
# its reason outside the picture (PICTURE_W x height at PICTURE_X), or over
# its top bar for a few seconds; the picture is as it was afterwards.
full_screen_cues() {
  local size=$1 px=$2 pw=$3 h=${1#*x} changed box
  desktop "$size"
  start "full-$size"
  xdotool windowfocus --sync "$WID"
  xdotool key alt+Return
  wait_line "$TRACE" '^frame '
  settle "$TRACE"
  outer
  [ "$IN_W" -eq "${size%x*}" ] && [ "$IN_H" -eq "$h" ] || fail "full screen on $size is ${IN_W}x$IN_H"
  # The cue of entering full screen (no file, nothing unsaved: nothing to
  # tell) leaves the screen as it is; wait out its moment anyway.
  snapshot "before-$size"
  xdotool key k
  wait_line "$TRACE" '^cues \|k: not a command \(h: help\)$'
  settle "$TRACE"
  snapshot "cue-$size"
  # What changed: only outside the picture, or only the top bar's right end.
  changed=$("$COMPARE" -metric AE "$SCRATCH/before-$size.png" "$SCRATCH/cue-$size.png" null: 2>&1 || true)
  [ "$changed" != 0 ] || fail "full screen on $size: the refusal shows nothing"
  box=$("$CONVERT" "$SCRATCH/before-$size.png" "$SCRATCH/cue-$size.png" -compose difference -composite \
    -threshold 0 -format '%@' info:)
  echo "full screen on $size: the cue changed $changed pixels within $box"
  local bw bh bx by
  IFS='x+' read -r bw bh bx by <<<"$box"
  if [ "$px" -gt 0 ]; then
    [ "$bx" -ge $((px + pw)) ] || fail "full screen on $size: the cue reached into the picture ($box)"
  else
    # Over the top bar's fields (x 384 to 624 of 640), in its 12 rows of text.
    local scale_w=$((pw * 100 / 640))
    [ "$by" -eq 0 ] && [ "$bh" -le $((12 * scale_w / 100 + 2)) ] && [ "$bx" -ge $((384 * scale_w / 100 - 2)) ] &&
      [ $((bx + bw)) -le $((625 * scale_w / 100 + 2)) ] ||
      fail "full screen on $size: the cue is not over the top bar's right end ($box)"
    # A few seconds later it is gone and the picture is as it was.
    wait_line "$TRACE" '^frame ' 10
    settle "$TRACE"
    snapshot "after-$size"
    changed=$("$COMPARE" -metric AE "$SCRATCH/before-$size.png" "$SCRATCH/after-$size.png" null: 2>&1 || true)
    [ "$changed" = 0 ] || fail "full screen on $size: after the cue's moment $changed pixels differ"
  fi
  echo "ok: full screen on $size keeps the cue in sight ($box), the picture untouched"
  quit
  stop_all
}
full_screen_cues 1920x1080 240 1440
full_screen_cues 1024x768 0 1024

echo "window fit: all passed"
