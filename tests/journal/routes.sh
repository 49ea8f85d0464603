#!/usr/bin/env bash
# The recovery journal's routes through the real programs: a killed session
# is offered at the next start and Yes brings back its circuit, name, unsaved
# mark and whole history with its place; No keeps it for later; Esc keeps
# all; several are offered newest first; a running session, one of another
# host or one whose process id now names another process are told apart;
# how each clean end leaves its session; two weeks; and vtxtool recover.
# Each case has a journal folder of its own. sqlite3 ages and alters
# sessions as time, another host or a reused process id would.
#   routes.sh VOLTARIX_HEADLESS VTXTOOL
set -u
program=$(realpath "$1")
vtxtool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
helper=
trap 'if [ -n "$helper" ]; then kill -KILL "$helper" 2>/dev/null; fi; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=lib.sh
. "$here/lib.sh"
command -v sqlite3 >/dev/null || fail "sqlite3 is missing (tools/setup-debian.sh installs it)"
sql() { sqlite3 "$XDG_STATE_HOME/voltarix/journal.sqlite" "$1"; }

# What the cases build on LAB3.VTX: an AND, then an OR.
and_row='1 96 100 -1 -1 -1'
or_row='2 196 152 -1 -1 -1'
add_and=$'move 101 110\nkey 97'
add_or=$'move 201 160\nkey 111'
v1=$(circuit '4 100 52 -1 -1 0' '3 140 52 0 -1 -1')
v2=$(circuit '4 100 52 -1 -1 0' '3 140 52 0 -1 -1' "$and_row")
v3=$(circuit '4 100 52 -1 -1 0' '3 140 52 0 -1 -1' "$and_row" "$or_row")
# The exit with the question answered No; a snapshot between shows that the
# question came, so the circuit was marked unsaved.
exit_no=$'key 27\nsnapshot asked.png\nkey 110'
same() { [ "$(cat "$1")" = "$2" ] || fail "$3: $1 holds $(od -c "$1" | head -5)"; }
field() { printf '%s\n' "$1" | cut -f"$2"; }

# ---- A killed session: listed, written back, offered, recovered ------------
new_case yes
mkdir lab
printf '%s' "$v1" >lab/LAB3.VTX
cd lab && killed "$add_and"$'\n'"$add_or"$'\nkey 26' LAB3.VTX
cd "$CASE" || exit 1
list=$(sessions)
[ "$(printf '%s\n' "$list" | wc -l)" = 1 ] || fail "one session expected: $list"
id=$(field "$list" 1)
[ "$(field "$list" 2)" = stopped ] || fail "the killed session is not stopped: $list"
[ "$(field "$list" 4)" = "$CASE/lab" ] || fail "the folder is not the session's: $list"
[ "$(field "$list" 5)" = LAB3.VTX ] || fail "the file name is not LAB3.VTX: $list"
[ "$(field "$list" 6)" = "3 parts" ] || fail "the version on screen has 3 parts: $list"
[ "$(field "$list" 7)" = "3 steps (at 2)" ] || fail "three versions, the second on screen: $list"
"$vtxtool" recover "$id" -o now.vtx || fail "recover ID"
same now.vtx "$v2" "the version on screen"
for k in 1 2 3; do
  "$vtxtool" recover "$id" --step $k -o step$k.vtx || fail "recover --step $k"
done
same step1.vtx "$v1" "step 1"
same step2.vtx "$v2" "step 2"
same step3.vtx "$v3" "step 3"
echo "ok: a killed session is listed and written back, every step of it"

# Started elsewhere, Yes: the circuit with its place (Ctrl+Y brings the OR
# back), its file in its folder (Ctrl+S writes lab/LAB3.VTX), its history
# (Ctrl+Z twice reaches the circuit as loaded, a third beeps), unsaved.
mkdir elsewhere
cd elsewhere && run $'snapshot question.png\nkey 121\nkey 25\nkey 19\nkey 26\nkey 26\nkey 26\n'"$exit_no"
cd "$CASE" || exit 1
[ "$STATUS" = 0 ] || fail "Yes: status $STATUS ($(cat elsewhere/err.txt))"
[ -s elsewhere/question.png ] || fail "no question was shown"
same lab/LAB3.VTX "$v3" "Ctrl+S after Yes and Ctrl+Y"
same lab/_BACKUP_.VTX "$v1" "the backup after two steps back"
[ -s elsewhere/asked.png ] || fail "the version stepped back to was not marked unsaved"
[ "$(grep -c '^beep$' elsewhere/err.txt)" = 1 ] || fail "one beep expected (the third Ctrl+Z): $(cat elsewhere/err.txt)"
[ ! -e elsewhere/_BACKUP_.VTX ] || fail "the recovered session did not work in its own folder"
list=$(sessions)
[ "$(field "$list" 2)" = unsaved ] && [ "$(field "$list" 1)" != "$id" ] ||
  fail "after Yes and an exit answered No only the new session is kept, unsaved: $list"
echo "ok: Yes brings back the circuit, its place, its history, its file and its unsaved mark"

# The unsaved mark itself: Yes, then the exit asks.
new_case marked
printf '%s' "$v1" >LAB3.VTX
killed "$add_and" LAB3.VTX
run $'key 121\n'"$exit_no"
[ "$STATUS" = 0 ] && [ -s asked.png ] || fail "after Yes the exit did not ask to save ($STATUS)"
same _BACKUP_.VTX "$v2" "the recovered circuit"
echo "ok: the recovered circuit is marked unsaved"

# The file the session had loaded: while it still holds what was loaded,
# Ctrl+S after Yes replaces it at once; once another program has changed it,
# Ctrl+S asks first, and No keeps the other program's version.
for changed in no yes; do
  new_case "file_changed_$changed"
  printf '%s' "$v1" >LAB3.VTX
  killed "$add_and" LAB3.VTX
  other=$(circuit "$or_row")
  [ "$changed" = yes ] && printf '%s' "$other" >LAB3.VTX
  run $'key 121
key 19
snapshot saved.png
key 110
key 27
key 110'
  [ "$STATUS" = 0 ] || fail "Ctrl+S after Yes, file changed $changed: status $STATUS ($(cat err.txt))"
  if [ "$changed" = yes ]; then
    same LAB3.VTX "$other" "Ctrl+S after Yes over a file changed since, answered No"
  else
    same LAB3.VTX "$v2" "Ctrl+S after Yes over the file as loaded"
  fi
done
echo "ok: after Yes, Ctrl+S replaces the session's file only when no one else changed it, or after asking"

# ---- No keeps it for later; Esc keeps all and asks no more --------------------
new_case no
killed "$add_and"
first=$(sessions)
run $'key 110\nkey 27'
[ "$STATUS" = 0 ] || fail "No: status $STATUS"
[ "$(sessions | grep -c stopped)" = 1 ] && sessions | grep -q "^$(field "$first" 1)	stopped" ||
  fail "No did not keep the session: $(sessions)"
run $'key 121\n'"$exit_no"
[ "$STATUS" = 0 ] && [ -s asked.png ] || fail "the session kept by No was not offered again"
same _BACKUP_.VTX "$(circuit "$and_row")" "recovered after an earlier No"
echo "ok: No keeps the session, and the next start offers it again"

new_case several
killed "$add_and"
sleep 1  # a later stop
killed $'key 27\n'"$add_or"  # Esc: the first one is offered here too
[ "$(sessions | grep -c stopped)" = 2 ] || fail "two stopped sessions expected: $(sessions)"
run $'key 27\nkey 27'  # a second question would take the second Esc and leave the program running
[ "$STATUS" = 0 ] && [ "$(sessions | grep -c stopped)" = 2 ] ||
  fail "Esc did not keep both and stop asking ($STATUS; $(sessions))"
run $'key 110\nkey 121\n'"$exit_no"
[ "$STATUS" = 0 ] || fail "No then Yes: status $STATUS"
same _BACKUP_.VTX "$(circuit "$and_row")" "No to the newest, Yes to the older"
[ "$(sessions | grep -c stopped)" = 1 ] || fail "the newest is still kept: $(sessions)"
echo "ok: several sessions are offered newest first, one question each; Esc keeps them all"

# ---- Sessions that are not offered --------------------------------------------
new_case live
{ printf '%s\nsnapshot ready.png\n' "$add_and"; for _ in $(seq 1 50); do echo "wait 9999999"; done; } >live.txt
VOLTARIX_SCRIPT=live.txt "$program" >/dev/null 2>&1 &
helper=$!
for _ in $(seq 1 3000); do [ -s ready.png ] && break; sleep 0.01; done
[ -s ready.png ] || fail "the running session did not start"
run 'key 27'  # a question would take the Esc and leave the program running
[ "$STATUS" = 0 ] || fail "a running session was offered ($STATUS)"
sessions | grep -q "	running	" || fail "the running session is not listed as running: $(sessions)"
kill -KILL "$helper"
wait "$helper" 2>/dev/null
helper=
live_id=$(field "$(sessions | grep stopped)" 1)
[ -n "$live_id" ] || fail "the killed session is not stopped: $(sessions)"

# Its process id given to another process: that one started at another time.
sleep 600 &
helper=$!
sql "UPDATE sessions SET pid = $helper WHERE id = $live_id"
sessions | grep -q "^$live_id	stopped" || fail "a reused process id made the session look alive"
# ... unless it is that process, started when the session's did.
start=$(sed 's/.*) //' "/proc/$helper/stat" | cut -d' ' -f20)
sql "UPDATE sessions SET process_start = $start WHERE id = $live_id"
sessions | grep -q "^$live_id	running" || fail "the session's own process is not seen as running"
run 'key 27'
[ "$STATUS" = 0 ] || fail "the session of a running process was offered"
# ... and not after a new boot.
sql "UPDATE sessions SET boot = 'another boot' WHERE id = $live_id"
sessions | grep -q "^$live_id	stopped" || fail "a process of an earlier boot looks alive"
kill -KILL "$helper"
wait "$helper" 2>/dev/null
helper=
# A session of another host is never offered nor removed here.
sql "UPDATE sessions SET host = 'lab-pc-7' WHERE id = $live_id"
run 'key 27'
[ "$STATUS" = 0 ] || fail "a session of another host was offered"
sessions | grep -q "^$live_id	elsewhere:lab-pc-7	" || fail "another host's session: $(sessions)"
echo "ok: running sessions, reused process ids, other boots and other hosts"

# ---- How each end leaves its session -------------------------------------------
# name | script | expected state ("" = removed) | status
while IFS='|' read -r name script want status; do
  new_case "end-$name"
  printf '%s' "$v1" >LAB3.VTX
  if [ "$name" = sigterm ]; then
    { printf '%s\nsnapshot ready.png\n' "$(printf '%b' "$script")"; for _ in $(seq 1 50); do echo "wait 9999999"; done; } >script.txt
    VOLTARIX_SCRIPT=script.txt "$program" LAB3.VTX >/dev/null 2>err.txt &
    helper=$!
    for _ in $(seq 1 3000); do [ -s ready.png ] && break; sleep 0.01; done
    kill -TERM "$helper"
    STATUS=0
    wait "$helper" || STATUS=$?
    helper=
  elif [ "$name" = killed-saved ]; then
    killed "$(printf '%b' "$script")" LAB3.VTX
    run 'key 27'  # the next start removes it: nothing was unsaved
    STATUS=0
  else
    run "$(printf '%b' "$script")" LAB3.VTX
  fi
  [ "$STATUS" = "$status" ] || fail "$name: status $STATUS, expected $status ($(cat err.txt))"
  got=$(sessions | cut -f2)
  [ "$got" = "$want" ] || fail "$name: the session is '${got}', expected '${want}'"
  echo "ok: $name leaves ${want:-no session}"
done <<'CASES'
saved|move 101 110\nkey 97\nkey 19\nkey 27||0
nothing-changed|key 27||0
exit-answered-no|move 101 110\nkey 97\nkey 27\nkey 110|unsaved|0
sigterm|move 101 110\nkey 97|unsaved|0
script-ran-out|move 101 110\nkey 97|unsaved|2
killed-saved|move 101 110\nkey 97\nkey 19||0
CASES

new_case unsaved-not-offered
run $'move 101 110\nkey 97\nkey 27\nkey 110'
run 'key 27'
[ "$STATUS" = 0 ] && [ "$(sessions | cut -f2)" = unsaved ] || fail "an unsaved session was offered or lost"
echo "ok: a session that ended unsaved is kept and not offered"

# ---- Two weeks -----------------------------------------------------------------
new_case old
killed "$add_and"
run $'move 101 110\nkey 97\nkey 27\nkey 110'
[ "$(sessions | cut -f2 | sort | tr '\n' ' ')" = "stopped unsaved " ] || fail "two sessions expected: $(sessions)"
sql "UPDATE sessions SET written = written - 13 * 86400"
run $'key 27\nkey 27'  # Esc to the stopped one's question, then leave
[ "$STATUS" = 0 ] && [ "$(sessions | wc -l)" = 2 ] || fail "sessions 13 days old were removed: $(sessions)"
sql "UPDATE sessions SET written = written - 2 * 86400"
run 'key 27'
[ "$STATUS" = 0 ] && [ -z "$(sessions)" ] || fail "sessions 15 days old were kept or offered ($STATUS): $(sessions)"
echo "ok: sessions are kept 14 days"

# ---- vtxtool recover's usage -----------------------------------------------------
new_case usage
for args in "" "--list 3" "x" "0" "99" "1 2" "1 -o"; do
  # shellcheck disable=SC2086
  "$vtxtool" recover $args >out.txt 2>err.txt
  status=$?
  [ "$status" = 2 ] && [ -s err.txt ] || fail "recover $args: status $status, message: $(cat err.txt)"
done
"$vtxtool" recover --list >out.txt 2>err.txt || fail "--list without a journal fails"
[ ! -s out.txt ] || fail "--list without a journal lists: $(cat out.txt)"
"$vtxtool" recover --help | grep -q "recover --list" || fail "recover --help"
echo "ok: vtxtool recover refuses bad usage with status 2"
