#!/usr/bin/env bash
# The backup written at exit fails after its file was created (here: a file
# size limit of 0 blocks, as on a full disk): the program still ends, shows
# the I/O error line on the console, exits with status 3, and the previous
# _BACKUP_.VTX is left whole, with no temporary file beside it.
#   backup_write_fails.sh PATH/TO/voltarix-headless
set -u
program=$(realpath "$1")
work=$(mktemp -d)
# A recovery journal of its own, outside the folder whose files are checked.
state=$(mktemp -d)
export XDG_STATE_HOME=$state
trap 'rm -rf "$work" "$state"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work" || exit 1

old=$'1\r\n4\t100\t52\t-1\t-1\t0\r\n'
printf '%s' "$old" >_BACKUP_.VTX
cp _BACKUP_.VTX old.vtx
# Add an AND, then exit without saving it.
printf 'move 101 50\nkey 97\nkey 27\nkey 110\n' >script.txt

# The console goes through a pipe: the limit applies to regular files only.
status=0
console=$( (ulimit -f 0 && VOLTARIX_SCRIPT=script.txt exec "$program" 2>stderr.txt) ) || status=$?
[ "$status" = 3 ] || fail "exit status $status, expected 3 ($(cat stderr.txt))"
expected=$'\nERROR 3: I/O ERROR '
[ "$console" = "$expected" ] || fail "console: $(printf '%s' "$console" | od -c)"
cmp -s old.vtx _BACKUP_.VTX || fail "the old _BACKUP_.VTX was changed"
leftover=$(ls -A | grep -v -x -e _BACKUP_.VTX -e old.vtx -e script.txt -e stderr.txt)
[ -z "$leftover" ] || fail "files left behind: $leftover"

# The same exit without the limit writes the backup and ends with status 0.
status=0
console=$(VOLTARIX_SCRIPT=script.txt "$program" 2>stderr.txt) || status=$?
[ "$status" = 0 ] || fail "without the limit: exit status $status"
[ -z "$console" ] || fail "without the limit: console $console"
[ "$(head -c 3 _BACKUP_.VTX)" = $'1\r' ] && ! cmp -s old.vtx _BACKUP_.VTX || fail "without the limit: backup not written"
echo ok
