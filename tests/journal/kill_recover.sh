#!/usr/bin/env bash
# kill -9 at random moments of an editing session (tests/journal/lib.sh),
# then `vtxtool recover`: the recovered circuit, and its place in the
# history, must be the last version recorded before the kill, every time.
#
# How the test knows that version: the program writes a line to the file
# named by VOLTARIX_JOURNAL_TRACE at the end of each main-loop pass that
# recorded something (see src/io/journal_sqlite.cpp), after the journal's
# write. So the last whole line is the last version whose pass ended: it
# must come back. The kill may also fall between the journal's write and
# that line; then the next version of the session comes back, which the
# test takes from a first run that is not killed early.
#
#   kill_recover.sh VOLTARIX_HEADLESS VTXTOOL [TRIALS]
set -u
program=$(realpath "$1")
vtxtool=$(realpath "$2")
trials=${3:-30}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=lib.sh
. "$here/lib.sh"
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill -KILL "$pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
write_edits "$work/script.txt"

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# start DIR: the session in a fresh folder with a journal of its own.
start() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir"
  printf '%s' "$LAB3" >"$dir/LAB3.VTX"
  (cd "$dir" && XDG_STATE_HOME="$dir/state" VOLTARIX_JOURNAL_TRACE="$dir/trace.txt" \
    VOLTARIX_SCRIPT="$work/script.txt" exec "$program" LAB3.VTX >/dev/null 2>"$dir/stderr.txt") &
  pid=$!
}

stop() {
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=
}

# The trace's whole lines (a line cut short by the kill was not written).
trace_lines() { [ -f "$1/trace.txt" ] && grep -a '|$' "$1/trace.txt"; }

# recovered DIR: RECOVERED becomes "P/L TEXT" of the session vtxtool finds,
# as the trace writes it; "" when there is none.
recovered() {
  local dir=$1 list id state parts steps place text
  RECOVERED=
  list=$(XDG_STATE_HOME="$dir/state" "$vtxtool" recover --list) || fail "recover --list failed in $dir"
  [ -z "$list" ] && return 0
  [ "$(printf '%s\n' "$list" | wc -l)" = 1 ] || fail "more than one session: $list"
  IFS=$'\t' read -r id state _ _ _ parts steps <<<"$list"
  [ "$state" = stopped ] || fail "the killed session is $state, not stopped: $list"
  steps=${steps% step*}
  place=$(printf '%s' "$list" | sed -n 's/.*(at \([0-9]*\))$/\1/p')
  text=$(XDG_STATE_HOME="$dir/state" "$vtxtool" recover "$id" | tr -d '\r' | tr '\n\t' '|,') ||
    fail "recover $id failed"
  RECOVERED="${place:-$steps}/$steps $text"
}

# ---- A first run, killed only once the script is done ------------------------
# Twice, and the second one's time is the span the kills fall in (the first
# one also pays for cold caches).
for _ in 1 2; do
  start "$work/reference"
  t0=$(now_ms)
  for _ in $(seq 1 6000); do
    [ -e "$work/reference/done.png" ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended early: $(cat "$work/reference/stderr.txt")"
    sleep 0.01
  done
  [ -e "$work/reference/done.png" ] || fail "the session did not finish in 60 s"
  span=$(($(now_ms) - t0))
  stop
done
mapfile -t all < <(trace_lines "$work/reference")
[ "${#all[@]}" -gt 40 ] || fail "only ${#all[@]} versions were traced"
recovered "$work/reference"
[ "$RECOVERED" = "${all[-1]}" ] || fail "the finished session does not come back as its last version"
echo "ok: the session records ${#all[@]} versions in $span ms"

# ---- Killed at random moments ----------------------------------------------------
before=0 between=0 after=0 next=0
for trial in $(seq 1 "$trials"); do
  dir=$work/trial
  delay=$((RANDOM * 32768 + RANDOM))
  delay=$((delay % (span + 20)))
  start "$dir"
  sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
  stop
  mapfile -t seen < <(trace_lines "$dir")
  n=${#seen[@]}
  for ((i = 0; i < n; ++i)); do
    [ "${seen[i]}" = "${all[i]}" ] || fail "trial $trial: version $((i + 1)) differs from the first run's"
  done
  recovered "$dir"
  got=$RECOVERED
  if [ "$n" -gt 0 ] && [ "$got" = "${seen[n - 1]}" ]; then
    if [ "$n" = "${#all[@]}" ]; then after=$((after + 1)); else between=$((between + 1)); fi
  elif [ "$n" -lt "${#all[@]}" ] && [ "$got" = "${all[n]}" ]; then
    next=$((next + 1))  # the version's write was done, its pass was not
  elif [ "$n" = 0 ] && [ -z "$got" ]; then
    before=$((before + 1))
  else
    fail "trial $trial (kill after $delay ms): $n versions recorded; the last: ${seen[n - 1]:-none}; recovered: ${got:-nothing}"
  fi
done
echo "ok: $trials kills: $before before the first version, $after after the last, $between between passes," \
  "$next inside a pass whose version was already written; each recovered the last version recorded"
