#!/usr/bin/env bash
# The display going away under the real window program (the X server killed,
# as when a session crashes or an ssh -X link drops) is a termination like
# SIGTERM: the circuit on screen is written to _BACKUP_.VTX and the program
# ends with status 0, also while a dialog is open. Each case starts its own
# Xvfb, edits the circuit with real X input, and kills the server.
#   display_lost.sh PATH/TO/voltarix PATH/TO/VOLTARIX.BMP
set -u
program=$(realpath "$1")
artwork=$(realpath "$2")
SCRATCH=$(mktemp -d)
APP_PID=
cleanup() {
  [ -n "$APP_PID" ] && kill -KILL "$APP_PID" 2>/dev/null
  stop_xvfb
  rm -rf "$SCRATCH"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=xvfb_lib.sh
. "$(dirname "$0")/xvfb_lib.sh"
private_home

one_gate=$'1\r\n1\t100\t100\t-1\t-1\t0\r\n'

# case NAME SIGNAL KEYS...: loads LAB.VTX, adds an OR at the pointer, then
# types KEYS (xdotool key names) and kills the X server with SIGNAL.
run_case() {
  local name=$1 signal=$2
  shift 2
  local dir="$SCRATCH/$name"
  mkdir -p "$dir" && cd "$dir" || fail "$name: no folder"
  cp "$artwork" .
  printf '%s' "$one_gate" >LAB.VTX
  start_xvfb || fail "$name: no X server"
  TRACE_POS=0
  VOLTARIX_TRACE="$dir/trace.txt" "$program" LAB.VTX >out.txt 2>err.txt &
  APP_PID=$!
  wait_line trace.txt '^frame' 30 || fail "$name: no first picture"
  xdotool mousemove 300 300
  wait_line trace.txt '^pointer' || fail "$name: the pointer did not move"
  xdotool key o
  wait_line trace.txt '^title LAB.VTX\*' || fail "$name: the OR was not added"
  for key in "$@"; do
    xdotool key "$key"
    wait_line trace.txt "^key " || fail "$name: key $key not taken"
  done
  # What the last key did is on the screen (a dialog's blinking cursor
  # never lets the picture settle).
  wait_line trace.txt '^frame' || fail "$name: nothing shown after the keys"
  kill "-$signal" "$XVFB_PID"
  wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
  wait_exit "$APP_PID" 30 || fail "$name: the program went on without its display"
  APP_PID=
  [ "$EXIT_STATUS" = 0 ] || fail "$name: exit status $EXIT_STATUS, expected 0 ($(cat err.txt))"
  head -c 3 _BACKUP_.VTX 2>/dev/null | grep -q $'^2\r' || fail "$name: _BACKUP_.VTX holds $(od -c _BACKUP_.VTX 2>&1 | head -3)"
  printf '%s' "$one_gate" | cmp -s - LAB.VTX || fail "$name: LAB.VTX was changed"
  echo "ok: $name"
}

# name                 signal  keys typed before the server goes
run_case killed         KILL
run_case ended          TERM
run_case in_save_as     KILL    s H A L F
run_case at_the_question KILL   Escape
echo "display lost: all passed"
