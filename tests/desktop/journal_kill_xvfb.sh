#!/usr/bin/env bash
# The window program killed with SIGKILL at a random moment while it is
# being edited through real X key events, then `vtxtool recover`: the
# recovered circuit must be the last version recorded before the kill (see
# tests/journal/kill_recover.sh for how the test knows it: the journal's
# trace, VOLTARIX_JOURNAL_TRACE). Keys only, each sent once the program has
# taken the one before, so every run records the same versions in the same
# order.
#
#   journal_kill_xvfb.sh VOLTARIX VTXTOOL VOLTARIX.BMP [TRIALS]
set -euo pipefail

[ $# -ge 3 ] || { echo "usage: $0 VOLTARIX VTXTOOL VOLTARIX.BMP [TRIALS]" >&2; exit 2; }
VOLTARIX=$(realpath "$1")
VTXTOOL=$(realpath "$2")
BMP=$(realpath "$3")
TRIALS=${4:-5}
here=$(cd "$(dirname "$0")" && pwd)
SCRATCH=$(mktemp -d /tmp/voltarix-journal-xvfb-XXXXXX)
# shellcheck source=xvfb_lib.sh
. "$here/xvfb_lib.sh"

APP_PID=
DRIVER=
cleanup() {
  local status=$?
  if [ -n "$DRIVER" ]; then kill "$DRIVER" 2>/dev/null || true; fi
  if [ -n "$APP_PID" ]; then kill -KILL "$APP_PID" 2>/dev/null || true; fi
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
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=x11
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$here/lsan.supp"
start_xvfb

# The keys (xdotool name and the KeyCode the program takes): parts added at
# the pointer, the pointer moved by the arrows, steps back and forward, a
# new part after stepping back (which drops the steps ahead), Delete, u.
KEYS=(a:97 o:111 Down:-80 Down:-80 Down:-80 Down:-80 n:110 x:120 ctrl+z:26 ctrl+z:26 b:98 ctrl+y:25
  Right:-77 Right:-77 Right:-77 Right:-77 Right:-77 d:100 Delete:-83 u:117 Up:-72 Up:-72 e:101
  ctrl+z:26 ctrl+z:26 ctrl+y:25 t:116 q:113 Down:-80 Down:-80 Down:-80 Down:-80 f:102 ctrl+z:26)

# start DIR: the program in DIR (a journal of its own), its window focused.
start() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$BMP" "$dir/"
  TRACE=$dir/trace.txt
  TRACE_POS=0
  : >"$TRACE"
  (cd "$dir" && XDG_STATE_HOME="$dir/state" VOLTARIX_TRACE="$TRACE" VOLTARIX_JOURNAL_TRACE="$dir/journal.txt" \
    exec "$VOLTARIX") >"$dir/out.txt" 2>"$dir/err.txt" &
  APP_PID=$!
  wait_line "$TRACE" '^frame ' 30
  WID=$(xdotool search --sync --pid "$APP_PID" --name '^Voltarix$' | head -n1)
  xdotool windowfocus --sync "$WID"
  # The same start for the parts in every run, wherever the last left the pointer.
  xdotool mousemove --window "$WID" 20 20 mousemove --window "$WID" 200 150
  wait_line "$TRACE" '^pointer ' 15
  settle "$TRACE"
}

# Types every key, each once the program has taken the one before.
type_keys() {
  local k
  for k in "${KEYS[@]}"; do
    xdotool key "${k%%:*}"
    wait_line "$TRACE" "^key ${k##*:}\$" || return 1
  done
}

trace_lines() { [ -f "$1/journal.txt" ] && grep -a '|$' "$1/journal.txt" || true; }

# recovered DIR: RECOVERED is "P/L TEXT" of the one session the journal
# keeps, as the trace writes it, or "".
recovered() {
  local dir=$1 list id state steps place text
  RECOVERED=
  list=$(XDG_STATE_HOME="$dir/state" "$VTXTOOL" recover --list) || fail "recover --list failed in $dir"
  [ -z "$list" ] && return 0
  [ "$(printf '%s\n' "$list" | wc -l)" = 1 ] || fail "more than one session: $list"
  IFS=$'\t' read -r id state _ _ _ _ steps <<<"$list"
  [ "$state" = stopped ] || fail "the killed session is $state: $list"
  place=$(printf '%s' "$steps" | sed -n 's/.*(at \([0-9]*\))$/\1/p')
  steps=${steps%% step*}
  text=$(XDG_STATE_HOME="$dir/state" "$VTXTOOL" recover "$id" | tr -d '\r' | tr '\n\t' '|,')
  RECOVERED="${place:-$steps}/$steps $text"
}

# ---- A run killed only once every key is taken ---------------------------------
start "$SCRATCH/reference"
t0=$(date +%s%N)
type_keys || fail "the keys were not taken"
settle "$TRACE"
span=$((($(date +%s%N) - t0) / 1000000))
kill -KILL "$APP_PID"
wait "$APP_PID" 2>/dev/null || true
APP_PID=
mapfile -t all < <(trace_lines "$SCRATCH/reference")
[ "${#all[@]}" -gt 15 ] || fail "only ${#all[@]} versions were traced: $(cat "$SCRATCH/reference/err.txt")"
recovered "$SCRATCH/reference"
[ "$RECOVERED" = "${all[-1]}" ] || fail "the whole session does not come back as its last version: $RECOVERED"
echo "ok: the window program records ${#all[@]} versions in $span ms of typing"

# ---- Killed at random moments while the keys arrive ------------------------------
counts=(0 0 0)  # the last traced version came back, the next one did, none was there
for trial in $(seq 1 "$TRIALS"); do
  dir=$SCRATCH/trial
  start "$dir"
  type_keys >/dev/null 2>&1 &
  DRIVER=$!
  delay=$(((RANDOM * 32768 + RANDOM) % (span + 100)))
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  kill -KILL "$APP_PID"
  wait "$APP_PID" 2>/dev/null || true
  wait "$DRIVER" 2>/dev/null || true
  APP_PID= DRIVER=
  # A key whose press reached the server just before its window died stays
  # held (and repeats into the next window) until it is released.
  xdotool keyup Down Up Right Delete ctrl shift a b d e f n o q t u x y z 2>/dev/null || true
  mapfile -t seen < <(trace_lines "$dir")
  n=${#seen[@]}
  for ((i = 0; i < n; ++i)); do
    [ "${seen[i]}" = "${all[i]}" ] || fail "trial $trial: version $((i + 1)) differs from the first run's"
  done
  recovered "$dir"
  if [ "$n" -gt 0 ] && [ "$RECOVERED" = "${seen[n - 1]}" ]; then
    counts[0]=$((counts[0] + 1))
  elif [ "$n" -lt "${#all[@]}" ] && [ "$RECOVERED" = "${all[n]}" ]; then
    counts[1]=$((counts[1] + 1))
  elif [ "$n" = 0 ] && [ -z "$RECOVERED" ]; then
    counts[2]=$((counts[2] + 1))
  else
    fail "trial $trial (kill after $delay ms): $n versions recorded; the last: ${seen[n - 1]:-none}; recovered: ${RECOVERED:-nothing}"
  fi
done
echo "ok: $TRIALS kills of the window program: ${counts[0]} recovered the last version traced, ${counts[1]} the one" \
  "written in the pass the kill cut short, ${counts[2]} came before the first version"
