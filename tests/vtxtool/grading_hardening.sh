#!/usr/bin/env bash
# Grading that cannot be fooled or hung: each case is a way a class folder or
# an expected table once broke `vtxtool check` (a forged verdict, invalid
# JSON, a teacher's mistake found half-way, a pipe that never ends, a run
# that never ends, a student silently skipped).
#
#   grading_hardening.sh VTXTOOL SOURCE_DIR
set -uo pipefail
export LC_ALL=C
vtxtool=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
half=$src/examples/HALFADD.VTX
counter=$src/examples/COUNTER4.VTX
table=$src/examples/class/halfadder.csv

bad() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# grade WANT_STATUS ARGS...: vtxtool check ARGS with a time limit (a hang
# is a failure, not a stuck test); stdout in $work/out, stderr in $work/err.
grade() {
  local want=$1
  shift
  timeout 60 "$vtxtool" check "$@" >"$work/out" 2>"$work/err"
  local got=$?
  [ "$got" = 124 ] && bad "check $* did not finish within 60 s"
  [ "$got" = "$want" ] || bad "check $* -> status $got, expected $want; stderr: $(head -c 300 "$work/err")"
}
lines_are() { diff -u <(printf '%s\n' "$@") "$work/out" >"$work/diff" || bad "stdout differs: $(cat "$work/diff")"; }
err_has() { grep -qF -- "$1" "$work/err" || bad "stderr lacks \"$1\": $(head -c 300 "$work/err")"; }
no_stdout() { [ ! -s "$work/out" ] || bad "stdout is not empty: $(head -c 300 "$work/out")"; }

# A wrong half adder (an OR for the carry), for a FAIL.
wrong=$work/wrong.VTX
sed 's/^1\t/2\t/' "$half" >"$wrong"

# ---------------------------------------------------- names in the output
# A name with a newline cannot forge a PASS line for another student: one
# line per file, the newline written \x0A.
mkdir "$work/forged"
cp "$wrong" "$work/forged/$(printf 'mallory.vtx\nPASS bob')".vtx
cp "$half" "$work/forged/zoe.vtx"
grade 1 "$work/forged" "$table"
lines_are \
  "FAIL $work/forged/mallory.vtx\\x0APASS bob.vtx: A=0 B=1: Carry is 1, expected 0 ($table line 4)" \
  "PASS $work/forged/zoe.vtx" \
  "1 passed, 1 failed (2 files)"
[ "$(grep -c '^PASS' "$work/out")" = 1 ] || bad "a forged PASS line"

# A name that is not UTF-8 still gives valid JSON, and its bytes come back
# from file_hex.
mkdir "$work/latin1"
name=$(printf 'ren\xe9.vtx')
cp "$half" "$work/latin1/$name"
grade 0 "$work/latin1" "$table" --json
iconv -f UTF-8 -t UTF-8 "$work/out" >/dev/null 2>&1 || bad "the JSON document is not UTF-8"
jq -e . "$work/out" >/dev/null || bad "invalid JSON for a name that is not UTF-8: $(cat "$work/out")"
back=$(printf "$(jq -r '.files[0].file_hex' "$work/out" | sed 's/../\\x&/g')")
[ "$back" = "$work/latin1/$name" ] || bad "file_hex does not give the name back"
[ "$(jq -r '.files[0].file' "$work/out")" = "$work/latin1/ren"$'\xef\xbf\xbd'".vtx" ] ||
  bad "the name's stray byte is not U+FFFD"

# ------------------------------------------------ the teacher's table
# An x for an input, found before anyone is graded: nothing on stdout, even
# when an unreadable file comes first.
mkdir "$work/class"
printf '1\r\n71\t0\t0\t-1\t-1\t0\r\n' >"$work/class/AARON.VTX"
cp "$half" "$work/class/BEA.VTX"
printf 'A,B,Sum\nx,0,1\n' >"$work/xin.csv"
grade 2 "$work/class" --expect "$work/xin.csv"
no_stdout
err_has "$work/xin.csv:2: input A must be 0 or 1, not x"
grade 2 "$work/class" --expect "$work/xin.csv" --json
no_stdout

# Rows that contradict each other: the same inputs, or the same tick, with
# different outputs. Rows that agree wherever neither has x are fine.
printf 'A,B,Sum\n0,1,1\n1,1,0\n0,1,0\n' >"$work/contra.csv"
grade 2 "$work/class" --expect "$work/contra.csv"
no_stdout
err_has "$work/contra.csv:4: this row contradicts line 2: the same inputs (A=0 B=1), but Sum is 0 here and 1 there"
printf 'A,B,Sum,Carry\n0,1,1,x\n0,1,x,0\n1,1,0,1\n' >"$work/agree.csv"
grade 0 "$half" "$work/agree.csv"
printf 'tick,Q0,Q1\n2,0,1\n4,1,x\n2,1,x\n' >"$work/ticks.csv"
grade 2 "$counter" "$work/ticks.csv"
no_stdout
err_has "$work/ticks.csv:4: this row contradicts line 2: tick 2, but Q0 is 1 here and 0 there"

# A tick beyond the limit is the teacher's error; up to it, the run ends.
printf 'tick,Q0\n1000000001,1\n' >"$work/far.csv"
grade 2 "$counter" "$work/far.csv"
err_has "tick 1000000001 is beyond the last tick a table may name (1000000000)"
# COUNTER4 counts every second tick from 13 (Q3..Q0 = 1101) and wraps every 32.
printf 'tick,Q0,Q1,Q2,Q3\n1000000000,1,0,1,1\n999999998,0,0,1,1\n' >"$work/long.csv"
grade 0 "$counter" "$work/long.csv"

# -------------------------------------------------- what a file can be
# Regular files only: a FIFO or a device named *.vtx is that student's
# error, and nothing waits on it or reads it without end.
mkdir "$work/odd"
mkfifo "$work/odd/fifo.vtx"
ln -s /dev/zero "$work/odd/zero.vtx"
cp "$half" "$work/odd/ok.vtx"
grade 1 "$work/odd" "$table"
lines_are \
  "ERROR $work/odd/fifo.vtx: not a circuit file: it is a named pipe (FIFO)" \
  "PASS $work/odd/ok.vtx" \
  "ERROR $work/odd/zero.vtx: not a circuit file: it is a character device" \
  "1 passed, 0 failed, 2 unreadable (3 files)"

# A file over 1 MiB is not read whole: it is unreadable, with the reason.
{ cat "$half"; head -c 1100000 /dev/zero | tr '\0' ' '; } >"$work/big.VTX"
grade 1 "$work/big.VTX" "$table"
lines_are "ERROR $work/big.VTX: cannot read: more than 1 MiB, too large for a circuit file"

# ------------------------------------------------------------ --recursive
# A student's folder with no circuit anywhere below it is that student's
# error; copies named ._* are left out with a note.
mkdir -p "$work/export/ann" "$work/export/ben/notes" "$work/export/cy" "$work/export/dee/work"
cp "$half" "$work/export/ann/adder.vtx"
printf 'x' >"$work/export/ann/._adder.vtx"
echo "draft" >"$work/export/ben/notes/readme.txt"
cp "$half" "$work/export/dee/work/ADDER.VTX"
grade 1 "$work/export" "$table" --recursive
lines_are \
  "PASS $work/export/ann/adder.vtx" \
  "ERROR $work/export/ben: no circuit file (*.vtx) in this folder or below it" \
  "ERROR $work/export/cy: no circuit file (*.vtx) in this folder or below it" \
  "PASS $work/export/dee/work/ADDER.VTX" \
  "2 passed, 0 failed, 2 unreadable (4 files)"
err_has "vtxtool check: left out $work/export/ann/._adder.vtx: a name starting with ._ is a copy"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "grading hardening: all cases hold"
