#!/usr/bin/env bash
# The real voltarix in a real X server, driven by real X input events
# (xdotool): place an AND gate with the key a and a button with b, wire the
# gate's input from the button by dragging, click the button, add a NOT from
# the Parts menu with the mouse, leave with Esc and answer the save question
# with n. Checks the window's size and scale, that arrow keys warp the X
# pointer to the right window pixels, the picture (against the scripted
# program's snapshot of the same steps, and black borders when the window is
# larger), clicks at a fractional scale, the backup file and the exit status.
# All of that presenting the way the program chooses on a display without a
# graphics processor (the window surface), and through the renderer, on a
# 1280x960 screen (scale 2) and on a 1366x768 one (scale 1.6, and the whole
# screen). The title and the icon are checked on the last run. Then: SIGTERM saves the backup, and
# without a display the program ends with a message. Last, Ctrl+Z and
# Ctrl+Shift+Z step back and forward, and Shift held as Save As opens and
# released over a listed name chooses no file.
#
#   e2e_xvfb.sh VOLTARIX VOLTARIX_HEADLESS VOLTARIX.BMP
#
# Every wait is for a line of the program's trace file (VOLTARIX_TRACE) or for
# the process, with a deadline; none is a blind sleep.
set -euo pipefail

[ $# -eq 3 ] || { echo "usage: $0 VOLTARIX VOLTARIX_HEADLESS VOLTARIX.BMP" >&2; exit 2; }
VOLTARIX=$(realpath "$1")
HEADLESS=$(realpath "$2")
BMP=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
SCRATCH=$(mktemp -d /tmp/voltarix-e2e-XXXXXX)
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"
# ImageMagick itself, whatever else is earlier on PATH.
IMPORT=/usr/bin/import
CONVERT=/usr/bin/convert
COMPARE=/usr/bin/compare
for tool in "$IMPORT" "$CONVERT" "$COMPARE"; do
  [ -x "$tool" ] || IMPORT_MISSING=$tool
done
if [ -n "${IMPORT_MISSING:-}" ]; then
  echo "missing $IMPORT_MISSING (ImageMagick)" >&2
  exit 1
fi

APP_PID=
cleanup() {
  local status=$?
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then kill -KILL "$APP_PID" 2>/dev/null || true; fi
  stop_xvfb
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
export SDL_AUDIODRIVER=dummy
# For sanitizer builds: what the system libraries under SDL leak is not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"

# ---- Without any display: a message and status 1, no crash ----------------
set +e
(cd "$SCRATCH" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$VOLTARIX") \
  >"$SCRATCH/nodisplay.out" 2>"$SCRATCH/nodisplay.err"
status=$?
set -e
[ $status -eq 1 ] || fail "without a display the status is $status, not 1"
grep -q "cannot open a window" "$SCRATCH/nodisplay.err" ||
  fail "without a display the message is: $(cat "$SCRATCH/nodisplay.err")"
echo "ok: no display gives status 1 and: $(head -n1 "$SCRATCH/nodisplay.err")"

# ---- The reference picture: the same steps on the scripted machine ---------
mkdir -p "$SCRATCH/reference"
cp "$BMP" "$SCRATCH/reference/"
cat >"$SCRATCH/reference/steps.txt" <<'EOF'
move 101 50
key 97
move 201 100
key 98
move 96 44
down
move 150 70
move 204 100
up
down
up
move 130 5
down
move 215 42
up
wait 4
snapshot reference.png
key 27
key 110
EOF
(cd "$SCRATCH/reference" && VOLTARIX_SCRIPT=steps.txt "$HEADLESS" >headless.out 2>headless.err) ||
  fail "the scripted program failed: $(cat "$SCRATCH/reference/headless.err")"

# The circuit both runs must leave: the AND wired from the button, the button
# clicked to false (so the AND is false), the NOT placed at the release point
# (adding a part does not evaluate, so it keeps the state true it starts with).
printf '3\r\n1\t96\t40\t1\t-1\t0\r\n4\t196\t92\t-1\t-1\t0\r\n3\t208\t32\t-1\t-1\t-1\r\n' >"$SCRATCH/expected.vtx"
cmp -s "$SCRATCH/reference/_BACKUP_.VTX" "$SCRATCH/expected.vtx" ||
  fail "the scripted program's backup differs: $(od -c "$SCRATCH/reference/_BACKUP_.VTX" | head)"
# The desktop runs click the button twice more after resizing, which
# evaluates the circuit: the NOT, without an input, turns false.
printf '3\r\n1\t96\t40\t1\t-1\t0\r\n4\t196\t92\t-1\t-1\t0\r\n3\t208\t32\t-1\t-1\t0\r\n' >"$SCRATCH/expected-clicked.vtx"

# ---- The desktop program ---------------------------------------------------
export SDL_VIDEODRIVER=x11
start_xvfb
echo "Xvfb on $DISPLAY"

# Window geometry: the largest 4:3 picture that fits, centred, FIT_W x
# FIT_H at (OFF_X, OFF_Y); SCALE is its scale when whole, else 0.
geometry() {
  WIN_W=$(xwininfo -id "$WID" | awk '/Width:/ { print $2 }')
  WIN_H=$(xwininfo -id "$WID" | awk '/Height:/ { print $2 }')
  if [ $((WIN_W * 480)) -ge $((WIN_H * 640)) ]; then
    FIT_H=$WIN_H
    FIT_W=$(((WIN_H * 640 + 240) / 480))
    [ "$FIT_W" -le "$WIN_W" ] || FIT_W=$WIN_W
  else
    FIT_W=$WIN_W
    FIT_H=$(((WIN_W * 480 + 320) / 640))
    [ "$FIT_H" -le "$WIN_H" ] || FIT_H=$WIN_H
  fi
  OFF_X=$(((WIN_W - FIT_W) / 2))
  OFF_Y=$(((WIN_H - FIT_H) / 2))
  SCALE=0
  if [ $((FIT_W % 640)) -eq 0 ] && [ $((FIT_W / 640 * 480)) -eq "$FIT_H" ]; then SCALE=$((FIT_W / 640)); fi
  # The whole scale the picture is enlarged by before its linear reduction.
  ENLARGED=$(((FIT_W + 639) / 640))
}
# The window pixel holding the centre of screen pixel X (or Y).
window_x() { echo $((OFF_X + (2 * $1 + 1) * FIT_W / 1280)); }
window_y() { echo $((OFF_Y + (2 * $1 + 1) * FIT_H / 960)); }
# move X Y: the pointer to screen pixel (X, Y), at the middle of its window pixels.
move() {
  [ "$1" -eq "$PX" ] && [ "$2" -eq "$PY" ] && return 0
  xdotool mousemove --window "$WID" "$(window_x "$1")" "$(window_y "$2")"
  wait_line "$TRACE" "^pointer $1 $2\$"
  PX=$1 PY=$2
  settle "$TRACE"
}
press() {
  xdotool mousedown 1
  wait_line "$TRACE" '^buttons 1$'
  settle "$TRACE"
}
release() {
  xdotool mouseup 1
  wait_line "$TRACE" '^buttons 0$'
  settle "$TRACE"
}
# key NAME CODE: types the key and waits until the program has taken CODE.
key() {
  xdotool key "$1"
  wait_line "$TRACE" "^key $2\$"
  settle "$TRACE"
}

# wire_colour_is green|red: every window pixel of the screen pixels (95, 60)
# and (150, 72) has the colour, a clearly green or red one (at a fractional
# scale: the window pixel at each one's centre).
wire_colour_is() {
  local shot="$SCRATCH/wire.ppm" x y dx dy c r g b square=$SCALE wx wy
  "$IMPORT" -depth 8 -window "$WID" "$shot"
  [ "$square" -gt 0 ] || square=1
  for xy in "95 60" "150 72"; do
    read -r x y <<<"$xy"
    wx=$((OFF_X + x * SCALE)) wy=$((OFF_Y + y * SCALE))
    [ "$SCALE" -gt 0 ] || { wx=$(window_x "$x"); wy=$(window_y "$y"); }
    for dx in $(seq 0 $((square - 1))); do
      for dy in $(seq 0 $((square - 1))); do
        c=$("$CONVERT" "${shot}[1x1+$((wx + dx))+$((wy + dy))]" -format '%[fx:int(255*r)] %[fx:int(255*g)] %[fx:int(255*b)]' info:-)
        read -r r g b <<<"$c"
        case $1 in
          green) [ "$g" -gt $((r + 60)) ] && [ "$g" -gt $((b + 60)) ] || fail "pixel ($x,$y)+($dx,$dy) is $c, not green" ;;
          red) [ "$r" -gt $((g + 60)) ] && [ "$r" -gt $((b + 60)) ] || fail "pixel ($x,$y)+($dx,$dy) is $c, not red" ;;
        esac
      done
    done
  done
  echo "ok: the wire is $1 at (95,60) and (150,72), all $((square * square)) window pixels of each"
}

# screen_matches: what the window shows, brought back to 640x480, is the
# reference picture. At a fractional scale: the picture is the reference
# enlarged by the next whole scale and sampled linearly at each window
# pixel's centre (ImageMagick's bilinear interpolative resize), to within
# rounding.
screen_matches() {
  local shot="$SCRATCH/shot.ppm" small="$SCRATCH/shot640.png" want="$SCRATCH/want.png"
  "$IMPORT" -depth 8 -window "$WID" "$shot"
  if [ "$SCALE" -gt 0 ]; then
    "$CONVERT" "$shot" -crop "${FIT_W}x$FIT_H+$OFF_X+$OFF_Y" +repage -sample 640x480\! "$small"
    DIFFERENT=$("$COMPARE" -metric AE "$small" "$SCRATCH/reference/reference.png" null: 2>&1 || true)
  else
    "$CONVERT" "$shot" -crop "${FIT_W}x$FIT_H+$OFF_X+$OFF_Y" +repage "$small"
    "$CONVERT" "$SCRATCH/reference/reference.png" -sample "$((ENLARGED * 100))%" \
      -interpolate bilinear -interpolative-resize "${FIT_W}x$FIT_H!" "$want"
    DIFFERENT=$("$COMPARE" -metric AE -fuzz 1% "$small" "$want" null: 2>&1 || true)
  fi
  [ "$DIFFERENT" = 0 ]
}
# pointer_at X Y: after a warp to screen pixel (X, Y), the X server's pointer
# is in the middle of its square of window pixels, and the movement X reports
# back left the program's pointer there.
pointer_at() {
  local wx wy mx my
  wx=$(xwininfo -id "$WID" | awk '/Absolute upper-left X:/ { print $4 }')
  wy=$(xwininfo -id "$WID" | awk '/Absolute upper-left Y:/ { print $4 }')
  read -r mx my < <(xdotool getmouselocation | sed -E 's/x:([0-9-]+) y:([0-9-]+).*/\1 \2/')
  [ $((mx - wx)) -eq "$(window_x "$1")" ] && [ $((my - wy)) -eq "$(window_y "$2")" ] ||
    fail "after a warp to ($1,$2) the pointer is at window pixel ($((mx - wx)),$((my - wy)))"
  [ "$(grep '^pointer ' "$TRACE" | tail -n1)" = "pointer $1 $2" ] ||
    fail "after a warp to ($1,$2) the program's pointer went on to: $(grep '^pointer ' "$TRACE" | tail -n3)"
}

# desktop_run WAY WANT W H: the steps on the real program presenting through
# WAY (VOLTARIX_PRESENT; empty to let it choose), the way it must use, and the
# window size it must open at on this screen.
desktop_run() {
  local way=$1 want=$2 want_w=$3 want_h=$4 run="$2-$3x$4"
  mkdir -p "$SCRATCH/desk-$run"
  cp "$BMP" "$SCRATCH/desk-$run/"
  TRACE="$SCRATCH/trace-$run.txt"
  TRACE_POS=0
  : >"$TRACE"
  # Mesa's software GL keeps a few blocks of its render targets past its own
  # unloading at exit, where no suppression can name it; under a sanitizer
  # build the renderer's run still checks every access, but not leaks.
  local asan=${ASAN_OPTIONS:-}
  [ "$way" = renderer ] && asan="${asan:+$asan:}detect_leaks=0"
  (cd "$SCRATCH/desk-$run" && ASAN_OPTIONS="$asan" VOLTARIX_PRESENT="$way" VOLTARIX_TRACE="$TRACE" exec "$VOLTARIX") \
    >"$SCRATCH/desk-$run.out" 2>"$SCRATCH/desk-$run.err" &
  APP_PID=$!

  wait_line "$TRACE" '^frame ' 30
  [ "$(head -n1 "$TRACE")" = "present $want" ] || fail "presenting: $(head -n1 "$TRACE"), not $want"
  echo "ok: presenting through the $want${way:+ (asked for)}"
  if [ -z "$way" ] && ! compgen -G '/dev/dri/renderD*' >/dev/null; then
    # No graphics processor: the choice was made without loading GL.
    ! grep -qE 'libGL|libEGL|libgallium|_dri\.so' "/proc/$APP_PID/maps" ||
      fail "GL libraries loaded on a machine without a graphics processor"
    echo "ok: no GL library loaded without a graphics processor"
  fi
  WID=$(xdotool search --sync --name '^Voltarix$' | head -n1)
  [ -n "$WID" ] || fail "no window named Voltarix"
  xdotool windowfocus --sync "$WID"
  settle "$TRACE"

  geometry
  [ "$WIN_W" -eq "$want_w" ] && [ "$WIN_H" -eq "$want_h" ] ||
    fail "on a $SCREEN screen the window is ${WIN_W}x$WIN_H, not ${want_w}x$want_h"
  echo "ok: on a $SCREEN screen the window is ${WIN_W}x$WIN_H, picture ${FIT_W}x$FIT_H, scale $(scale_text)"

  PX=-1 PY=-1
  move 101 50
  # The arrow keys move the pointer by warping it: the X pointer follows, to
  # the screen pixel's own window pixels, and what comes back from X is that
  # same screen pixel (no other pointer line).
  key Right -77       # (it settles: the warp and what X sends back are in)
  pointer_at 105 50
  key Left -75
  pointer_at 101 50
  echo "ok: arrow keys warp the X pointer to the screen pixel's window pixels"
  key a 97
  move 201 100
  key b 98
  move 96 44          # the AND's input zone, upper half: input A
  press
  move 150 70
  move 204 100        # over the button
  release
  # The wire from the button (true) to the gate's input runs down x = 95 and
  # along y = 72: green now, red after the click.
  wire_colour_is green
  press               # click the button: it turns false
  release
  wire_colour_is red
  move 130 5          # on "Parts"
  press
  move 215 42         # the NOT row
  release

  # What the window shows, brought back to 640x480, must be the reference.
  screen_matches || fail "the window differs from the reference in $DIFFERENT pixels (see $SCRATCH/shot640.png)"
  echo "ok: the window shows the reference picture ($( [ "$SCALE" -gt 0 ] && echo "pixel for pixel" || echo "enlarged ${ENLARGED}x and reduced linearly, to within 1%"))"

  # A green and a red pixel are where the reference has them (the colours of
  # true and false), so the comparison did not pass on two blank pictures.
  colours=$("$CONVERT" "$SCRATCH/shot640.png" -format %c histogram:info:- | wc -l)
  [ "$colours" -ge 3 ] || fail "the picture has only $colours colours"

  # Another size: the largest 4:3 picture that fits it (here 933x700, scale
  # 1.46), centred on black. (Smaller than the screen, so that all of it can
  # be captured.)
  xdotool windowsize "$WID" 1000 700
  wait_line "$TRACE" '^frame '
  settle "$TRACE"
  geometry
  [ "$WIN_W" -eq 1000 ] && [ "$FIT_W" -eq 933 ] && [ "$FIT_H" -eq 700 ] && [ "$OFF_X" -eq 33 ] && [ "$OFF_Y" -eq 0 ] ||
    fail "resized: ${WIN_W}x$WIN_H, picture ${FIT_W}x$FIT_H at $OFF_X,$OFF_Y"
  screen_matches || fail "after resizing, the window differs from the reference in $DIFFERENT pixels"
  for strip in 33x700+0+0 34x700+966+0; do
    border=$("$CONVERT" "$SCRATCH/shot.ppm" -crop "$strip" +repage -format %c histogram:info:- | tr -d ' ')
    [ "$(printf '%s\n' "$border" | wc -l)" -eq 1 ] && case $border in *"#000000"*) true ;; *) false ;; esac ||
      fail "the border $strip is not all black: $border"
  done
  # Clicks land on the pixel under the pointer at this scale too: a press
  # and release on the button turns it back true (the wire green again).
  move 204 100
  press
  release
  wire_colour_is green
  move 204 100
  press
  release
  wire_colour_is red
  echo "ok: resized to 1000x700: picture 933x700 (scale $(scale_text)), centred, black borders, clicks on the right pixel"

  if [ -n "${CHECK_FULL_SCREEN:-}" ]; then
    # The whole screen, as full screen or maximising makes it, is filled to
    # its height with the 4:3 picture. (Xvfb runs no window manager, which is
    # what carries out a full-screen request: the window is given the
    # screen's size the way one would.)
    xdotool windowmove --sync "$WID" 0 0
    xdotool windowsize --sync "$WID" "${SCREEN%x*}" "${SCREEN#*x}"
    wait_line "$TRACE" '^frame '
    settle "$TRACE"
    "$IMPORT" -depth 8 -window root "$SCRATCH/full.png"
    local rows cols
    read -r cols rows < <("$CONVERT" "$SCRATCH/full.png" -bordercolor black -border 1 -trim -format '%w %h\n' info:-)
    [ "$rows" -ge 730 ] || fail "the whole $SCREEN screen: the picture is ${cols}x$rows, not at least 730 rows"
    echo "ok: the window as large as the $SCREEN screen: the picture is ${cols}x$rows"
    geometry
    PX=-1 PY=-1
    move 150 150       # (the X pointer moves with the window: away, then back)
    move 204 100       # the pointer still lands on the pixel under it
    press
    release
    wire_colour_is green
    press
    release
    wire_colour_is red
  fi

  key Escape 27        # the save question
  key n 110            # no: the backup is written and the program ends
  wait_exit "$APP_PID" 15
  [ "$EXIT_STATUS" -eq 0 ] || fail "exit status $EXIT_STATUS; stderr: $(cat "$SCRATCH/desk-$run.err")"
  APP_PID=
  cmp -s "$SCRATCH/desk-$run/_BACKUP_.VTX" "$SCRATCH/expected-clicked.vtx" ||
    fail "the backup differs: $(od -c "$SCRATCH/desk-$run/_BACKUP_.VTX" | head)"
  echo "ok: Esc, n: exit status 0 and the expected _BACKUP_.VTX"
}

# The scale as a decimal fraction, for the log.
scale_text() { awk -v w="$FIT_W" 'BEGIN { printf "%.3f", w / 640 }'; }

# Xvfb has no graphics processor: the program must choose the window surface
# by itself. The renderer, which a desktop with one gets, is asked for. On a
# 1280x960 screen the window is exactly scale 2; on the common 1366x768
# laptop screen, scale 1.6, through both ways, and full screen.
SCREEN=1280x960
desktop_run "" surface 1280 960
desktop_run renderer renderer 1280 960
stop_xvfb
SCREEN=1366x768
XVFB_SCREEN=1366x768x24 start_xvfb
echo "Xvfb $SCREEN on $DISPLAY"
CHECK_FULL_SCREEN=1 desktop_run "" surface 1024 768
CHECK_FULL_SCREEN=1 desktop_run renderer renderer 1024 768

# start_in NAME: the program started without a file in $SCRATCH/NAME (the
# artwork beside it), tracing to $SCRATCH/trace-NAME.txt, its window focused.
start_in() {
  mkdir -p "$SCRATCH/$1"
  cp "$BMP" "$SCRATCH/$1/"
  TRACE="$SCRATCH/trace-$1.txt"
  TRACE_POS=0  # read by wait_line (xvfb_lib.sh)
  : >"$TRACE"
  (cd "$SCRATCH/$1" && VOLTARIX_TRACE="$TRACE" exec "$VOLTARIX") >"$SCRATCH/$1.out" 2>"$SCRATCH/$1.err" &
  APP_PID=$!
  wait_line "$TRACE" '^frame ' 30
  WID=$(xdotool search --sync --name '^Voltarix$' | head -n1)
  xdotool windowfocus --sync "$WID"
  settle "$TRACE"
  geometry
  PX=-1 PY=-1
}

# ---- SIGTERM: the backup is written, the program ends with status 0 --------
start_in term
move 101 50
key a 97
kill -TERM "$APP_PID"
wait_exit "$APP_PID" 15
[ "$EXIT_STATUS" -eq 0 ] || fail "after SIGTERM the exit status is $EXIT_STATUS"
APP_PID=
printf '1\r\n1\t96\t40\t-1\t-1\t-1\r\n' | cmp -s - "$SCRATCH/term/_BACKUP_.VTX" ||
  fail "after SIGTERM the backup is: $(od -c "$SCRATCH/term/_BACKUP_.VTX" 2>&1 | head)"
echo "ok: SIGTERM writes the backup and ends with status 0"

# ---- Shift held over a listed name as Save As opens chooses nothing --------
# Shift+S with the pointer resting where the file dialog lists VICTIM.VTX:
# Shift counts as a mouse button, but one already held when the dialog opens
# is no press, so releasing it there must not choose (and overwrite) VICTIM.
mkdir -p "$SCRATCH/shift"
printf '1\r\n4\t300\t300\t-1\t-1\t0\r\n' >"$SCRATCH/shift/VICTIM.VTX"
cp "$SCRATCH/shift/VICTIM.VTX" "$SCRATCH/victim.orig"
start_in shift
move 301 301         # (the X pointer may still rest where the last run left it)
key a 97
# The history: Ctrl+Z takes the gate away, and Ctrl+Shift+Z, which arrives as
# Ctrl+Y, brings it back (the file saved below has it).
"$IMPORT" -depth 8 -window "$WID" "$SCRATCH/history0.ppm"
key ctrl+z 26
"$IMPORT" -depth 8 -window "$WID" "$SCRATCH/history1.ppm"
key ctrl+shift+z 25
"$IMPORT" -depth 8 -window "$WID" "$SCRATCH/history2.ppm"
[ "$("$COMPARE" -metric AE "$SCRATCH/history0.ppm" "$SCRATCH/history1.ppm" null: 2>&1 || true)" != 0 ] ||
  fail "Ctrl+Z left the picture as it was"
DIFFERENT=$("$COMPARE" -metric AE "$SCRATCH/history0.ppm" "$SCRATCH/history2.ppm" null: 2>&1 || true)
[ "$DIFFERENT" = 0 ] || fail "after Ctrl+Z, Ctrl+Shift+Z the picture differs in $DIFFERENT pixels"
echo "ok: Ctrl+Z takes the gate away, Ctrl+Shift+Z brings it back"
move 80 65           # where the dialog will list its first name, VICTIM
xdotool keydown shift
wait_line "$TRACE" '^buttons 1$'
settle "$TRACE"
# The dialog's cursor blinks, so the trace never falls quiet while it is
# open: wait for the program's own lines and a few frames instead of settle.
xdotool key s        # with Shift held: S, and Save As opens with Shift held
wait_line "$TRACE" '^key 83$'
for _ in 1 2 3; do wait_line "$TRACE" '^frame '; done
xdotool keyup shift
wait_line "$TRACE" '^buttons 0$'
for _ in 1 2 3; do wait_line "$TRACE" '^frame '; done
xdotool type MINE
wait_line "$TRACE" '^key 69$'
xdotool key Return
wait_line "$TRACE" '^key 13$'
settle "$TRACE"
# The window's title names the file, then marks it unsaved after a change.
title=$(xdotool getwindowname "$WID")
[ "$title" = "MINE.VTX - Voltarix" ] || fail "after saving MINE.VTX the window's title is: $title"
xprop -id "$WID" _NET_WM_ICON >"$SCRATCH/icon.txt"
icon=$(head -n1 "$SCRATCH/icon.txt")
[ "$icon" = "_NET_WM_ICON(CARDINAL) = 	Icon (64 x 64):" ] || fail "the window has no 64x64 icon: $icon"
key a 97             # (it settles: the new title is in)
title=$(xdotool getwindowname "$WID")
[ "$title" = "MINE.VTX* - Voltarix" ] || fail "after a change the window's title is: $title"
echo "ok: the window's title follows the file (MINE.VTX - Voltarix, then MINE.VTX* - Voltarix); its icon is set"
key Escape 27        # the save question
key n 110            # no: MINE.VTX keeps what was saved
wait_exit "$APP_PID" 15
[ "$EXIT_STATUS" -eq 0 ] || fail "Shift over a listed name: exit status $EXIT_STATUS"
APP_PID=
cmp -s "$SCRATCH/shift/VICTIM.VTX" "$SCRATCH/victim.orig" ||
  fail "releasing Shift over VICTIM.VTX overwrote it: $(od -c "$SCRATCH/shift/VICTIM.VTX" | head -n3)"
printf '1\r\n1\t296\t292\t-1\t-1\t-1\r\n' | cmp -s - "$SCRATCH/shift/MINE.VTX" ||
  fail "the typed name did not get the circuit: $(od -c "$SCRATCH/shift/MINE.VTX" 2>&1 | head -n3)"
echo "ok: Shift held as Save As opens, released over a listed name: that file is kept, the typed one saved"

echo "desktop end-to-end: all passed"
