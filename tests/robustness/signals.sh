#!/usr/bin/env bash
# A termination signal (the user logs out, the system shuts down, kill) while
# the user edits must not lose the circuit: the program writes it to
# _BACKUP_.VTX and ends with status 0. SIGTERM arrives in the main loop,
# SIGHUP while the Save As dialog is open with a name half typed (which must
# not be saved). The script writes a snapshot once the circuit is complete;
# the test waits for that file, not for a guessed time, and then signals.
#   signals.sh PATH/TO/voltarix-headless
set -u
program=$(realpath "$1")
work=$(mktemp -d)
export XDG_STATE_HOME=$work/state  # a recovery journal of its own
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# An AND at (96, 40) and a BUTTON at (196, 92), the AND's input A wired to the button.
build_circuit='move 101 50
key 97
move 201 100
key 98
move 96 44
down
move 150 70
move 204 100
up
wait 4'
expected=$'2\r\n1\t96\t40\t1\t-1\t-1\r\n4\t196\t92\t-1\t-1\t-1\r\n'

run_case() {  # signal, steps after the circuit is built
  local signal=$1 more=$2 dir=$work/$1
  mkdir "$dir" && cd "$dir" || fail "no scratch folder"
  {
    echo "$build_circuit"
    echo "$more"
    echo "snapshot ready.png"
    # Minutes of retraces: the program is still running when the signal comes.
    for _ in $(seq 1 100); do echo "wait 9999999"; done
  } >script.txt
  VOLTARIX_SCRIPT=script.txt "$program" >stdout.txt 2>stderr.txt &
  pid=$!
  for _ in $(seq 1 3000); do
    [ -s ready.png ] && break
    kill -0 "$pid" 2>/dev/null || fail "$signal: the program ended before the snapshot: $(cat stderr.txt)"
    sleep 0.01
  done
  [ -s ready.png ] || fail "$signal: no snapshot after 30 s"
  kill -"$signal" "$pid"
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" = 0 ] || fail "$signal: exit status $status, expected 0 ($(cat stderr.txt))"
  [ -f _BACKUP_.VTX ] || fail "$signal: no _BACKUP_.VTX"
  printf '%s' "$expected" >expected.vtx
  cmp -s expected.vtx _BACKUP_.VTX || fail "$signal: _BACKUP_.VTX holds $(od -c _BACKUP_.VTX | head -5)"
  rm expected.vtx
  local others
  others=$(ls -A | grep -v -x -e script.txt -e stdout.txt -e stderr.txt -e ready.png -e _BACKUP_.VTX)
  [ -z "$others" ] || fail "$signal: unexpected files: $others"
  echo "ok: $signal"
}

run_case TERM ''
# Ctrl+C in the terminal that started the program.
run_case INT ''
# Save As opens the dialog; HALF is typed but never confirmed.
run_case HUP 'key 115
wait 4
type HALF'
