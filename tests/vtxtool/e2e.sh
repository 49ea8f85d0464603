#!/usr/bin/env bash
# End-to-end tests of vtxtool: every subcommand on the example circuits and on
# deliberately broken files, and every console example of docs/vtxtool.md,
# run as written.
#
#   e2e.sh VTXTOOL SOURCE_DIR [VOLTARIX_HEADLESS DECODE_PRINT]
#
# The last two make a real print job for decode-print; without them that part
# is skipped.
set -uo pipefail
export LC_ALL=C
vtxtool=$1
src=$2
headless=${3:-}
decode=${4:-}
work=$(mktemp -d)
export XDG_STATE_HOME=$work/state  # a recovery journal of its own
trap 'rm -rf "$work"' EXIT
failures=0
checks=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run STATUS COMMAND...: runs it with stdout and stderr kept in $work/out and
# $work/err, and expects the exit status.
run() {
  local want=$1
  shift
  checks=$((checks + 1))
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" != "$want" ]; then
    fail "$* -> status $got, expected $want; stderr: $(head -c 400 "$work/err")"
  fi
}

# out_is TEXT / err_is TEXT: the whole output, exactly.
same() { if [ -z "$1" ]; then [ ! -s "$2" ]; else diff -u <(printf '%s\n' "$1") "$2" >"$work/diff"; fi; }
out_is() { same "$1" "$work/out" || fail "stdout differs: $(cat "$work/diff" "$work/out")"; }
err_is() { same "$1" "$work/err" || fail "stderr differs: $(cat "$work/diff" "$work/err")"; }
# out_has / err_has TEXT: a fixed string somewhere in it.
out_has() { grep -qF -- "$1" "$work/out" || fail "stdout lacks \"$1\": $(head -c 400 "$work/out")"; }
err_has() { grep -qF -- "$1" "$work/err" || fail "stderr lacks \"$1\": $(head -c 400 "$work/err")"; }

# png_size FILE: WIDTHxHEIGHT from the PNG header, or "not a PNG".
png_size() {
  if [ "$(head -c 8 "$1" 2>/dev/null | od -An -tx1 | tr -d ' \n')" != "89504e470d0a1a0a" ]; then
    echo "not a PNG"
    return
  fi
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'
}
size_is() {
  local got
  got=$(png_size "$1")
  [ "$got" = "$2" ] || fail "$1 is $got, expected $2"
}

ex=$src/examples
half=$ex/HALFADD.VTX
counter=$ex/COUNTER4.VTX
crlf() { printf '%s\r\n' "$@"; }

# ------------------------------------------------------------------- usage
run 2 "$vtxtool"
err_has "usage: vtxtool COMMAND"
run 0 "$vtxtool" --help
out_has "check FILE|DIR... EXPECTED.csv"
run 0 "$vtxtool" help trace
out_has "usage: vtxtool trace FILE.VTX --ticks N"
for command in render table trace check decode-print verilog; do
  run 0 "$vtxtool" "$command" --help
  out_has "usage: vtxtool $command"
  out_has "Exit status"
done
run 2 "$vtxtool" frob
err_has 'vtxtool: unknown command "frob"'
run 2 "$vtxtool" table "$half" --frob
err_is "vtxtool table: unknown option --frob
(vtxtool table --help shows how)"
run 2 "$vtxtool" table
err_has "vtxtool table: no circuit file given"
run 2 "$vtxtool" table "$half" "$counter"
err_has "one circuit file at a time"
run 2 "$vtxtool" table "$half" --format xml
err_has 'unknown format "xml": text, csv, markdown or latex'
run 2 "$vtxtool" render "$half"
err_has "no picture to write (-o OUT.png)"
run 2 "$vtxtool" render "$half" -o "$work/x.png" --scale 0
err_has "--scale needs a whole number from 1 to 8"
run 2 "$vtxtool" trace "$counter"
err_has "how many ticks? (--ticks N)"
run 2 "$vtxtool" trace "$counter" --ticks -3
err_has "--ticks needs a whole number from 0 to"
run 2 "$vtxtool" trace "$counter" --ticks
err_has "--ticks needs a value"
run 2 "$vtxtool" check "$half"
err_has "give the circuit files and the expected table"

# ------------------------------------------------------------ broken files
mkdir "$work/broken"
cd "$work/broken" || exit 2
crlf 600 >count.VTX
crlf 3 "4	100	52	-1	-1	0" >short.VTX
crlf 3 "4	100	52	-1	-1	0" "17	140	52	0	-1	-1" "16	100	79	0	0	26952" >type.VTX
crlf 3 "4	100	52	-1	-1	0" "3	140	52	7	-1	-1" "16	100	79	0	0	26952" >ref.VTX
crlf 3 "4	100	52	-1	-1	0" "3	140	52	2	-1	-1" "16	100	79	0	0	26952" >label.VTX
crlf 3 "4	100	52	-1	-1	0" "3	140	52	0	-1	-1" "16	100	79	0	0	26952" "thanks!" >garbage.VTX
crlf 2 "4	100	52	-1	-1	0	3	140" "52	0	-1	-1" >layout.VTX
mkdir folder.VTX
declare -A message=(
  [missing.VTX]="missing.VTX: cannot read: No such file or directory"
  [folder.VTX]="folder.VTX: cannot read: it is a folder"
  [count.VTX]="count.VTX:1: the number of objects is 600; a circuit holds 0 to 500"
  [short.VTX]="short.VTX:2: the file ends after 1 of the 3 objects that line 1 announces"
  [type.VTX]="type.VTX:3: type 17 is not an object type (1 to 16)"
  [ref.VTX]="ref.VTX:3: input A names object 7: an input holds -1 (unconnected) or an object number from 0 to 2"
  [label.VTX]="label.VTX:3: input A names object 2, a LABEL on line 4: a label has no output"
  [garbage.VTX]="garbage.VTX:5: unexpected character 't' after the last object"
  [layout.VTX]="layout.VTX:2: more than 6 numbers on this line: each object has a line of its own (type, x, y, input A, input B, state)"
)
printf 'A,B\n0,0\n' >any.csv
for file in "${!message[@]}"; do
  run 2 "$vtxtool" table "$file"
  out_is ""
  err_is "${message[$file]}"
  # Every command that opens a circuit refuses it the same way.
  run 2 "$vtxtool" render "$file" -o "$work/broken.png"
  err_is "${message[$file]}"
  [ -e "$work/broken.png" ] && fail "render wrote a picture of $file"
  run 2 "$vtxtool" trace "$file" --ticks 3
  err_is "${message[$file]}"
  # A student's unreadable file is a failed check (1), not the teacher's error.
  run 1 "$vtxtool" check "$file" any.csv
  if [ "$file" = folder.VTX ]; then
    out_is "ERROR folder.VTX: no circuit files (*.vtx) in this folder (--recursive looks in its subfolders too)
0 passed, 0 failed, 1 unreadable (1 file)"
  else
    out_is "ERROR ${message[$file]}"
  fi
done
# Several problems: all listed by table, counted by check.
crlf 3 "4	100	52	-1	-1	5" "17	140	52	0	-1	-1" "1	1	1	9	-1	0" >many.VTX
run 2 "$vtxtool" table many.VTX
err_is "many.VTX:2: state 5 is neither true (-1) nor false (0)
many.VTX:3: type 17 is not an object type (1 to 16)
many.VTX:4: input A names object 9: an input holds -1 (unconnected) or an object number from 0 to 2"
run 1 "$vtxtool" check many.VTX any.csv
out_is "ERROR many.VTX:2: state 5 is neither true (-1) nor false (0) (+2 more)"
# Seventeen buttons are too many for a table.
{
  crlf 17
  for i in $(seq 0 16); do crlf "4	$((i * 30))	100	-1	-1	0"; done
} >buttons.VTX
run 2 "$vtxtool" table buttons.VTX
err_is "buttons.VTX: the circuit has 17 buttons; a truth table takes at most 16 (65536 rows)"
cd "$work" || exit 2

# ------------------------------------------------------------------ render
for name in HALFADD COUNTER4 SHIFT4 LATCH; do
  run 0 "$vtxtool" render "$ex/$name.VTX" -o "$work/$name.png"
  out_is ""
  size_is "$work/$name.png" 640x480
done
run 0 "$vtxtool" render "$half" -o "$work/big.png" --scale 3
size_is "$work/big.png" 1920x1440
run 0 "$vtxtool" render "$half" --grid --output "$work/grid.png"
size_is "$work/grid.png" 640x480
cmp -s "$work/grid.png" "$work/HALFADD.png" && fail "--grid made no difference"
run 0 "$vtxtool" render "$half" -o "$work/again.png"
cmp -s "$work/again.png" "$work/HALFADD.png" || fail "two renders of one file differ"
run 0 "$vtxtool" render "$half" -o "$work/safe.png" --palette safe
cmp -s "$work/safe.png" "$work/HALFADD.png" && fail "--palette safe made no difference"
run 0 "$vtxtool" render "$half" -o "$work/safe2.png" --palette=safe
cmp -s "$work/safe.png" "$work/safe2.png" || fail "--palette safe and --palette=safe differ"
run 0 "$vtxtool" render "$half" -o "$work/classic.png" --palette classic
cmp -s "$work/classic.png" "$work/HALFADD.png" || fail "--palette classic is not the default"
run 2 "$vtxtool" render "$half" -o "$work/x.png" --palette pink
err_is "vtxtool render: --palette is classic or safe, not \"pink\"
(vtxtool render --help shows how)"
run 2 "$vtxtool" render "$half" -o "$work/no/such/folder.png"
err_is "vtxtool render: cannot write $work/no/such/folder.png: no such folder $work/no/such"
# Without VOLTARIX.BMP beside it or in the current folder the tool says so,
# unless an installed copy is found.
mkdir "$work/alone"
cp "$vtxtool" "$work/alone/vtxtool"
(cd "$work/alone" && ./vtxtool render "$half" -o alone.png >"$work/out" 2>"$work/err")
status=$?
if [ "$status" = 2 ]; then
  err_has "vtxtool: VOLTARIX.BMP not found (looked in the current folder, beside vtxtool and in "
elif [ "$status" != 0 ]; then
  fail "render without artwork: status $status"
fi
# ... and the commands that draw nothing do not need it.
(cd "$work/alone" && ./vtxtool table "$half" >"$work/out" 2>"$work/err") || fail "table needed the artwork"

# ------------------------------------------------------------------- table
run 0 "$vtxtool" table "$half"
out_is "A  B | Sum  Carry
0  0 | 0    0
0  1 | 1    0
1  0 | 1    0
1  1 | 0    1"
run 0 "$vtxtool" table "$half" --format csv
out_is "A,B,Sum,Carry
0,0,0,0
0,1,1,0
1,0,1,0
1,1,0,1"
run 0 "$vtxtool" table "$half" --format=markdown
out_is "| A   | B   | Sum | Carry |
|-----|-----|-----|-------|
| 0   | 0   | 0   | 0     |
| 0   | 1   | 1   | 0     |
| 1   | 0   | 1   | 0     |
| 1   | 1   | 0   | 1     |"
# Memory: the documented click order decides what the latch holds.
run 0 "$vtxtool" table "$ex/LATCH.VTX" --format csv
out_is "D,E,Q
0,0,0
0,1,0
1,0,1
1,1,1"
# A label just above its button names it.
run 0 "$vtxtool" table "$ex/SHIFT4.VTX" --format csv
out_is "Data,Q0,Q1,Q2,Q3
0,1,1,1,1
1,1,1,1,1"
# No buttons: one row, the circuit as loaded.
run 0 "$vtxtool" table "$counter" --format csv
out_is "Q0,Q1,Q2,Q3
1,0,1,1"
# Case-blind file names, as in the program.
run 0 "$vtxtool" table "$ex/halfadd.vtx" --format csv
out_has "A,B,Sum,Carry"
# No terminal: a table of inputs, and a word about it.
crlf 1 "4	40	100	-1	-1	0" >"$work/lonely.VTX"
run 0 "$vtxtool" table "$work/lonely.VTX" --format csv
out_is "B1
0
1"
err_has "has no TERMINAL"
crlf 0 >"$work/empty.VTX"
run 0 "$vtxtool" table "$work/empty.VTX"
out_is ""
err_is "vtxtool table: $work/empty.VTX has no BUTTON and no TERMINAL: there is no table"

# ------------------------------------------------------------------- trace
run 0 "$vtxtool" trace "$counter" --ticks 8 --all --format csv
out_is "tick,CLK1,Q0,Q1,Q2,Q3,FF1,FF2,FF3,FF4
0,1,1,0,1,1,1,0,1,1
1,0,1,0,1,1,1,0,1,1
2,1,0,1,1,1,0,1,1,1
3,0,0,1,1,1,0,1,1,1
4,1,1,1,1,1,1,1,1,1
5,0,1,1,1,1,1,1,1,1
6,1,0,0,0,0,0,0,0,0
7,0,0,0,0,0,0,0,0,0
8,1,1,0,0,0,1,0,0,0"
run 0 "$vtxtool" trace "$counter" --ticks 5 --final
out_is "tick | Q0  Q1  Q2  Q3
5    | 1   1   1   1"
# A million toggles: 500000 rising edges, a multiple of 16, back to 13.
run 0 "$vtxtool" trace "$counter" --ticks 1000000 --final --format csv
out_is "tick,Q0,Q1,Q2,Q3
1000000,1,0,1,1"
run 0 "$vtxtool" trace "$counter" --ticks 1000 --format csv
[ "$(wc -l <"$work/out")" = 1002 ] || fail "trace --ticks 1000 printed $(wc -l <"$work/out") lines"
run 0 "$vtxtool" trace "$counter" --ticks 16 --all --png "$work/trace1.png" --scale 1
run 0 "$vtxtool" trace "$counter" --ticks 16 --all --png "$work/trace2.png"
w1=$(png_size "$work/trace1.png")
w2=$(png_size "$work/trace2.png")
[ "$w1" != "not a PNG" ] || fail "no timing diagram"
[ "$w2" = "$((${w1%x*} * 2))x$((${w1#*x} * 2))" ] || fail "the diagram at scale 2 is $w2, at scale 1 $w1"
run 0 "$vtxtool" trace "$counter" --ticks 4 --png "$work/trace3.png" --scale 1
[ "${w1#*x}" -gt "$(png_size "$work/trace3.png" | cut -dx -f2)" ] || fail "--all did not add rows to the diagram"
run 0 "$vtxtool" trace "$counter" --ticks 100000 --final --png "$work/long.png"
out_has "100000"
[ "$(png_size "$work/long.png")" != "not a PNG" ] || fail "no diagram of a long trace"
run 2 "$vtxtool" trace "$counter" --ticks 4 --scale 2
err_has "--scale is for the diagram"
run 0 "$vtxtool" trace "$half" --ticks 3 --format csv
out_is "tick,Sum,Carry
0,1,0
1,1,0
2,1,0
3,1,0"
err_is "vtxtool trace: $half has no CLOCK: nothing changes from tick to tick"
# Presses with the other outputs: the LaTeX table and every diagram follow
# them (a diagram of the same trace without them differs).
latch=$ex/LATCH.VTX
run 0 "$vtxtool" trace "$latch" --ticks 4 --press E@1,3 --press d@2 --format latex
out_is '\begin{tabular}{c|c}
tick & Q \\
\hline
0 & 1 \\
1 & 1 \\
2 & 1 \\
3 & 0 \\
4 & 0 \\
\end{tabular}'
for pressed in without with; do
  presses=()
  [ "$pressed" = with ] && presses=(--press E@1,3 --press d@2)
  run 0 "$vtxtool" trace "$latch" --ticks 4 "${presses[@]}" --final --png "$work/latch-$pressed.png" \
    --svg "$work/latch-$pressed.svg" --pdf "$work/latch-$pressed.pdf"
done
out_is "tick | Q
4    | 0"
for kind in png svg pdf; do
  [ -s "$work/latch-with.$kind" ] || fail "trace --press wrote no --$kind diagram"
  ! cmp -s "$work/latch-with.$kind" "$work/latch-without.$kind" || fail "the --$kind diagram ignores the presses"
done

# ------------------------------------------------------------------- check
"$vtxtool" table "$half" --format csv >"$work/half.csv"
run 0 "$vtxtool" check "$half" "$work/half.csv"
out_is "PASS $half"
run 1 "$vtxtool" check "$ex/class/CHLOE.VTX" "$work/half.csv"
out_is "FAIL $ex/class/CHLOE.VTX: A=0 B=1: Carry is 1, expected 0 ($work/half.csv line 3)"
run 0 "$vtxtool" check "$half" "$ex/class/ALICE.VTX" --expect "$work/half.csv"
out_is "PASS $half
PASS $ex/class/ALICE.VTX
2 passed, 0 failed (2 files)"
run 1 "$vtxtool" check "$half" "$ex/class/CHLOE.VTX" "$work/half.csv"
out_has "1 passed, 1 failed (2 files)"
# Names need not be in the same order or case; x is any value.
printf '# only the carry\ncarry;b;a\n1;1;1\nx;0;0\n' >"$work/carry.csv"
run 0 "$vtxtool" check "$half" "$work/carry.csv"
# A trace as expected table: the tool's own trace passes, a changed value fails at its tick.
"$vtxtool" trace "$counter" --ticks 12 --all --format csv >"$work/counter.csv"
run 0 "$vtxtool" check "$counter" "$work/counter.csv"
out_is "PASS $counter"
sed '9s/^7,0,0/7,0,1/' "$work/counter.csv" >"$work/counter-bad.csv"
run 1 "$vtxtool" check "$counter" "$work/counter-bad.csv"
out_is "FAIL $counter: tick 7: Q0 is 0, expected 1 ($work/counter-bad.csv line 9)"
# A circuit without the labels asked for.
awk 'NR < 10 || NR > 11' "$half" >"$work/nolabels.VTX"
sed -i '1s/12/10/' "$work/nolabels.VTX"
run 1 "$vtxtool" check "$work/nolabels.VTX" "$work/half.csv"
out_is "FAIL $work/nolabels.VTX: no input or output named Sum (inputs: A, B; outputs: T1, T2)"
# The expected table itself unreadable or malformed.
run 2 "$vtxtool" check "$half" "$work/none.csv"
err_is "$work/none.csv: cannot read: No such file or directory"
printf 'A,B,Sum\n0,0,0\n1,1,2\n' >"$work/bad.csv"
run 2 "$vtxtool" check "$half" "$work/bad.csv"
err_is "$work/bad.csv:3: Sum: \"2\" is not 0, 1 or x (any)"
out_is ""

# ------------------------------------------------------- grading a folder
mkdir -p "$work/hand/B" "$work/hand/sub"
cp "$half" "$work/hand/b.vtx"
cp "$ex/class/ALICE.VTX" "$work/hand/A.VTX"
cp "$ex/class/CHLOE.VTX" "$work/hand/my adder.Vtx"
cp "$half" "$work/hand/B.vtx"
cp "$ex/class/BORIS.VTX" "$work/hand/B/x.vtx"
cp "$ex/class/DAVID.VTX" "$work/hand/sub/z.VTX"
echo "not a circuit" >"$work/hand/notes.txt"
cd "$work" || exit 2
# Byte order of the names; .vtx in any case; subfolders only when asked.
run 1 "$vtxtool" check hand --expect "$work/half.csv"
out_is "PASS hand/A.VTX
PASS hand/B.vtx
PASS hand/b.vtx
FAIL hand/my adder.Vtx: A=0 B=1: Carry is 1, expected 0 ($work/half.csv line 3)
3 passed, 1 failed (4 files)"
# A subfolder takes the place of "name/": B.vtx before B/x.vtx, as the paths sort.
run 1 "$vtxtool" check hand/ "$work/half.csv" --recursive
out_is "PASS hand/A.VTX
PASS hand/B.vtx
PASS hand/B/x.vtx
PASS hand/b.vtx
FAIL hand/my adder.Vtx: A=0 B=1: Carry is 1, expected 0 ($work/half.csv line 3)
ERROR hand/sub/z.VTX:4: type 71 is not an object type (1 to 16) (+1 more)
4 passed, 1 failed, 1 unreadable (6 files)"
run 0 "$vtxtool" check hand/B --expect "$work/half.csv"
out_is "PASS hand/B/x.vtx
1 passed, 0 failed (1 file)"
run 1 "$vtxtool" check hand/sub --expect "$work/half.csv"
run 0 "$vtxtool" check hand/B --expect "$work/half.csv" --json
out_is "{\"expected\": \"$work/half.csv\",
 \"files\": [
  {\"file\": \"hand/B/x.vtx\", \"verdict\": \"pass\"}
 ],
 \"totals\": {\"files\": 1, \"passed\": 1, \"failed\": 0, \"errors\": 0}}"
run 1 "$vtxtool" check hand --recursive --json --expect "$work/half.csv"
if command -v jq >/dev/null; then
  [ "$(jq -c '[.files[].verdict] + [.totals.files, .totals.passed, .totals.failed, .totals.errors]' "$work/out")" = \
    '["pass","pass","pass","pass","fail","error",6,4,1,1]' ] || fail "check --json: $(cat "$work/out")"
  [ "$(jq -r '.files[4] | "\(.line) \(.difference)"' "$work/out")" = \
    "3 A=0 B=1: Carry is 1, expected 0 ($work/half.csv line 3)" ] || fail "check --json fail entry"
  [ "$(jq -r '.files[5].problems[1]' "$work/out")" = \
    "hand/sub/z.VTX:6: input A names object 2 on line 4, which is not an object" ] || fail "check --json error entry"
else
  echo "jq not installed: the JSON document is not parsed" >&2
fi
# Names that JSON must escape come back as they are.
mkdir "$work/odd"
cp "$half" "$work/odd/"$'say "hi"\\\ttab.vtx'
run 0 "$vtxtool" check "$work/odd" --expect "$work/half.csv" --json
out_has '"file": "'"$work"'/odd/say \"hi\"\\\ttab.vtx"'
if command -v jq >/dev/null; then
  [ "$(jq -r '.files[0].file' "$work/out")" = "$work/odd/"$'say "hi"\\\ttab.vtx' ] || fail "JSON file name"
fi
run 1 "$vtxtool" check "$work/broken" --expect "$work/half.csv" --json
out_has '"verdict": "error", "problems": ["'
mkdir "$work/empty-class"
run 1 "$vtxtool" check "$work/empty-class" --expect "$work/half.csv"
out_has "ERROR $work/empty-class: no circuit files (*.vtx) in this folder"
# A broken expected table is the teacher's: status 2, one message, nothing graded.
printf 'A,B,Sum,Carry\n0,0,0,0\n0,1,1\n' >"$work/short.csv"
for json in "" --json; do
  run 2 "$vtxtool" check hand --recursive --expect "$work/short.csv" $json
  out_is ""
  err_is "$work/short.csv:3: 3 values, but the header on line 1 names 4 columns"
done
printf 'A,B,Sum\nx,0,1\n' >"$work/xin.csv"
run 2 "$vtxtool" check hand --expect "$work/xin.csv"
err_is "$work/xin.csv:2: input A must be 0 or 1, not x (it is a button in every circuit that has it)"
# table NAME opens NAME.VTX whatever its case; names are otherwise as given.
run 0 "$vtxtool" table hand/A --format csv
out_has "A,B,Sum,Carry"
run 0 "$vtxtool" table "hand/my adder" --format csv
out_has "A,B,Sum,Carry"
run 2 "$vtxtool" table "hand/myadder"
err_is "hand/myadder: cannot read: No such file or directory"
run 2 "$vtxtool" table "hand/my  adder.Vtx"
err_is "hand/my  adder.Vtx: cannot read: No such file or directory"

# ----------------------------------------------------------------- verilog
run 0 "$vtxtool" verilog "$half"
cp "$work/out" "$work/half-stdout.v"
out_has "module HALFADD (
  input wire A,"
out_has "  assign xor_2 = A ^ B;"
run 0 "$vtxtool" verilog "$half" -o "$work/half.v"
out_is ""
cmp -s "$work/half.v" "$work/half-stdout.v" || fail "verilog -o wrote something else than standard output"
run 2 "$vtxtool" verilog "$half" -o "$work/no/such/folder.v"
err_has "vtxtool verilog: cannot write $work/no/such/folder.v: "
run 2 "$vtxtool" verilog "$half" --testbench -1
err_has "--testbench needs a whole number from 0 to"
# Nothing that loads is refused: a NOT fed by itself is written literally.
crlf 2 "4	0	0	-1	-1	0" "3	40	0	1	-1	0" >"$work/self.VTX"
run 0 "$vtxtool" verilog "$work/self.VTX" -o "$work/self.v"
out_is ""
grep -qF "// Style: literal" "$work/self.v" || fail "a NOT fed by itself is not written literally"
run 2 "$vtxtool" verilog "$half" --press A@1
err_has "--press is for the testbench (--testbench N)"
run 2 "$vtxtool" verilog "$half" --testbench 3 --press Sum@1
err_has "Sum is a TERMINAL, not a button (buttons: A, B)"
if command -v iverilog >/dev/null; then
  # The examples, a NOT fed by itself, an empty circuit and one of labels
  # only (a module without ports), with a button pressed where there is one.
  for file in "$ex"/{HALFADD,COUNTER4,SHIFT4,LATCH}.VTX "$work/self.VTX" "$work/empty.VTX" "$work/labels.VTX"; do
    [ -e "$file" ] || crlf 1 "16	100	79	0	0	26952" >"$file"
    name=$(basename "$file" .VTX)
    press=()
    button=$("$vtxtool" table "$file" --format csv 2>/dev/null | head -1 | cut -d, -f1)
    [ "$name" != COUNTER4 ] && [ -n "$button" ] && press=(--press "$button@0,7,20")
    run 0 "$vtxtool" verilog "$file" --testbench 40 "${press[@]}" -o "$work/$name.v"
    for standard in -g2005 -g2012; do
      iverilog $standard -o "$work/$name.vvp" "$work/$name.v" || fail "iverilog $standard refused $name.v"
      diff <(vvp -n "$work/$name.vvp") \
        <("$vtxtool" trace "$file" --ticks 40 "${press[@]}" --all --format csv 2>/dev/null) >/dev/null ||
        fail "$name: iverilog $standard and vtxtool trace differ"
    done
  done
else
  echo "iverilog not installed: the examples are not simulated" >&2
fi

# ------------------------------------------------------------ decode-print
if [ -n "$headless" ] && [ -x "$headless" ]; then
  mkdir "$work/print"
  cp "$half" "$work/print/HALFADD.VTX"
  printf 'key 112\nwait 4\nkey 112\nwait 4\nkey 27\n' >"$work/print/print.script"
  (cd "$work/print" && VOLTARIX_SCRIPT=print.script VOLTARIX_PRINTER=job.pcl "$headless" HALFADD.VTX >/dev/null 2>&1) ||
    fail "the program did not print"
  run 0 "$vtxtool" decode-print "$work/print/job.pcl" -o "$work/print/job.png"
  size_is "$work/print/job.png" 640x467
  if [ -n "$decode" ] && [ -x "$decode" ]; then
    "$decode" "$work/print/job.pcl" -o "$work/print/same.png" || fail "decode_print refused the job"
    cmp -s "$work/print/job.png" "$work/print/same.png" || fail "vtxtool decode-print and decode_print disagree"
  fi
  run 0 "$vtxtool" decode-print "$work/print/job.pcl" -o "$work/print/big.png" --scale 2
  size_is "$work/print/big.png" 1280x934
  run 2 "$vtxtool" decode-print "$work/print/job.pcl" -o "$work/print/two.png" --job 2
  err_is "$work/print/job.pcl: holds only 1 job"
  run 2 "$vtxtool" decode-print "$half" -o "$work/print/none.png"
  err_has "$half: job 1: "
  err_has "not a print job"
  run 2 "$vtxtool" decode-print "$work/print/none.pcl" -o "$work/print/none.png"
  err_is "$work/print/none.pcl: cannot read: No such file or directory"
else
  echo "decode-print: no voltarix-headless given, skipped" >&2
fi

# ------------------------------------------- the sample class and the guide
mkdir "$work/class"
bash "$ex/class/make_class.sh" "$work/class"
for f in "$ex"/class/*.VTX; do
  cmp -s "$f" "$work/class/$(basename "$f")" || fail "make_class.sh does not make $(basename "$f") as committed"
done
diff <(grep -v '^#' "$ex/class/halfadder.csv") <("$vtxtool" table "$half" --format csv) >/dev/null ||
  fail "halfadder.csv is not the model answer's table"

# Every console example of docs/vtxtool.md and of the README, run from a copy of the top folder
# with build/vtxtool standing for the tool: each "$ " line is a command, the
# lines up to the next command or the end of the block its exact output
# (standard output and standard error together).
mkdir "$work/doc"
ln -s "$ex" "$work/doc/examples"
# The guide decodes a job the Print command wrote: the one printed above.
[ -f "$work/print/job.pcl" ] && cp "$work/print/job.pcl" "$work/doc/PRINT001.PCL"
blocks=0
in_block=0
command=""
expected=""
last=0
run_doc_command() {
  [ -n "$command" ] || return 0
  if [[ "$command" == *decode-print* ]] && [ ! -f "$work/doc/PRINT001.PCL" ]; then
    command=""
    expected=""
    return 0
  fi
  checks=$((checks + 1))
  local actual
  actual=$(
    cd "$work/doc" || exit 2
    (exit "$last")
    eval "${command//build\/vtxtool/\"\$vtxtool\"}" 2>&1
    echo "status=$?"
  )
  last=${actual##*status=}
  actual=${actual%status=*}
  actual=${actual%$'\n'}
  if [ "$actual" != "$expected" ]; then
    fail "$guide: \$ $command
--- expected
$expected
--- got
$actual"
  fi
  command=""
  expected=""
}
for guide in docs/vtxtool.md README.md; do
while IFS= read -r line; do
  if [ "$in_block" = 0 ]; then
    [ "$line" = '```console' ] && in_block=1 && blocks=$((blocks + 1))
    continue
  fi
  if [ "$line" = '```' ]; then
    run_doc_command
    in_block=0
  elif [ "${line:0:2}" = '$ ' ]; then
    run_doc_command
    command=${line:2}
  else
    expected+=${expected:+$'\n'}$line
  fi
done <"$src/$guide"
done
[ "$blocks" -ge 12 ] || fail "only $blocks console examples found in docs/vtxtool.md and README.md"
for picture in halfadd.png counter.png chloe.png; do
  size=$(png_size "$work/doc/$picture")
  [ "$size" != "not a PNG" ] || fail "the guide's example did not draw $picture"
done

if [ "$failures" != 0 ]; then
  echo "$failures of $checks checks failed" >&2
  exit 1
fi
echo "vtxtool: $checks checks passed"
