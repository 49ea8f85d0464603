#!/usr/bin/env bash
# Routes that once lost or misplaced a user's work, taken on the real
# headless program with script files, as a user would (a file manager
# passing a path, the backup of the session before, a write-protected
# backup, typing non-ASCII text into a label), checked by what is on disk.
#   keeping_work.sh PATH/TO/voltarix-headless
set -u
program=$(realpath "$1")
work=$(mktemp -d)
export XDG_STATE_HOME=$work/state  # a recovery journal of its own
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work" || exit 1
circuit=$'1\r\n12\t200\t100\t-1\t-1\t-1\r\n'

# run FOLDER SCRIPT-TEXT ARGUMENTS...: runs the program in FOLDER; its exit
# status in STATUS, its standard output in FOLDER/out.txt.
run() {
  local folder=$1 text=$2
  shift 2
  printf '%s' "$text" >"$work/script.txt"
  STATUS=0
  (cd "$folder" && VOLTARIX_SCRIPT="$work/script.txt" "$program" "$@" >out.txt 2>err.txt) || STATUS=$?
}

# A path with spaces, as a file manager passes it: that file is loaded, and
# Save As with Enter and the backup both go beside it.
mkdir -p "My Circuits" start
printf '%s' "$circuit" >"My Circuits/lab 3.vtx"
run start $'move 301 301\nkey 97\nkey 115\nwait 4\nkey 13\nwait 8\nkey 27\n' "$work/My Circuits/lab 3.vtx"
[ "$STATUS" = 0 ] || fail "a path with spaces: exit status $STATUS"
head -c 3 "My Circuits/lab 3.vtx" | grep -q '^2' || fail "Save As did not write the file given: $(od -c "My Circuits/lab 3.vtx" | head -2)"
cmp -s "My Circuits/lab 3.vtx" "My Circuits/_BACKUP_.VTX" || fail "the backup is not beside the file"
[ -z "$(ls start | grep -v -e out.txt -e err.txt)" ] || fail "files written where the program was started: $(ls start)"
echo "ok: a path with spaces is loaded, saved and backed up beside itself"

# The session before is kept as _BACKUP_.BAK when an empty one ends.
mkdir -p bak
run bak $'move 301 301\nkey 97\nkey 27\nkey 110\n'
cp bak/_BACKUP_.VTX work.vtx
run bak $'key 27\n'
[ "$STATUS" = 0 ] || fail "an empty session: exit status $STATUS"
cmp -s bak/_BACKUP_.BAK work.vtx || fail "_BACKUP_.BAK does not hold the session before"
printf '0\r\n' | cmp -s - bak/_BACKUP_.VTX || fail "the empty session's backup is $(od -c bak/_BACKUP_.VTX)"
echo "ok: the previous backup is kept as _BACKUP_.BAK"

# A write-protected backup stays; the program says so and ends with status 3.
mkdir -p ro
printf '%s' "$circuit" >ro/_BACKUP_.VTX
chmod 0444 ro/_BACKUP_.VTX
run ro $'move 301 301\nkey 97\nkey 27\nkey 110\n'
[ "$STATUS" = 3 ] || fail "a write-protected backup: exit status $STATUS"
grep -q '^ERROR 3: I/O ERROR' ro/out.txt || fail "no I/O error line: $(cat ro/out.txt)"
printf '%s' "$circuit" | cmp -s - ro/_BACKUP_.VTX || fail "the write-protected backup was replaced"
echo "ok: a write-protected backup stays, status 3"

# UTF-8 text typed into a label becomes its code page 437 characters.
mkdir -p label
run label $'move 301 301\nkey 34\ntype µé\nkey 13\nkey 27\nkey 110\n'
[ "$STATUS" = 0 ] || fail "typing UTF-8: exit status $STATUS"
# Label text bytes 1 and 2 are its state: 230 + 130 * 256 = 33510, read as -32026.
grep -q $'\t-32026\r$' label/_BACKUP_.VTX || fail "the label holds $(od -c label/_BACKUP_.VTX | head -3)"
echo "ok: type µé gives the label the code page 437 characters 230 and 130"
echo "keeping work: all passed"
