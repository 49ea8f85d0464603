#!/usr/bin/env bash
# File names on the command line that a shell would expand or run are only
# ever file names: the program loads exactly the file the name gives (with
# its spaces removed and ".VTX" added when there is no full stop), and never
# runs a command. Each name's file holds a circuit; loading it and exiting
# writes it back unchanged as _BACKUP_.VTX, which shows which file was read.
#   shell_names.sh PATH/TO/voltarix-headless
set -u
program=$(realpath "$1")
work=$(mktemp -d)
# A recovery journal of its own, outside the folder whose files are checked.
state=$(mktemp -d)
export XDG_STATE_HOME=$state
trap 'rm -rf "$work" "$state"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work" || exit 1
printf 'key 27\n' >script.txt
circuit=$'1\r\n12\t200\t100\t-1\t-1\t-1\r\n'
empty=$'0\r\n'

check() {  # expected backup, file to create or "", arguments...
  local want=$1 file=$2 backup=${BACKUP:-_BACKUP_.VTX}
  shift 2
  rm -f "$backup"
  [ -n "$file" ] && printf '%s' "$circuit" >"$file"
  local status=0
  VOLTARIX_SCRIPT=script.txt "$program" "$@" >/dev/null 2>stderr.txt || status=$?
  [ "$status" = 0 ] || fail "[$*]: exit status $status"
  [ ! -e PWNED ] || fail "[$*]: a command was run"
  printf '%s' "$want" >want.vtx
  cmp -s want.vtx "$backup" || fail "[$*]: $backup is $(od -c "$backup" | head -3)"
  [ -z "$file" ] || rm -f -- "$file"
}

check "$circuit" '$(touchPWNED).VTX' '$(touch PWNED)'
check "$circuit" '`touchPWNED`.VTX' '`touch PWNED`'
check "$circuit" ';touchPWNED;.VTX' ';touch PWNED;'
check "$circuit" '|touchPWNED.VTX' '|touch PWNED'
check "$circuit" '&&touchPWNED&.VTX' '&&touch' 'PWNED&'
check "$circuit" "a'b\"c.VTX" "a'b\"c"
check "$circuit" $'new\nline.VTX' $'new\nline'
check "$circuit" 'star*.VTX' 'star*'
check "$circuit" '~.VTX' '~'
check "$circuit" '-rf.VTX' '-rf'
mkdir sub
# A file in another folder: the program works there, and backs up there.
BACKUP=sub/_BACKUP_.VTX check "$circuit" 'sub/x.VTX' 'sub/x'
rm -f sub/_BACKUP_.VTX sub/_BACKUP_.BAK
# A name starting with a full stop ("..", "../x") loads nothing.
check "$empty" '' '../x'
check "$empty" '' '..'
# No file of that name: nothing else is loaded in its place.
printf '%s' "$circuit" >a.VTX
check "$empty" '' '*'
check "$empty" '' '?.VTX'
rm a.VTX
leftover=$(ls -A | grep -v -x -e script.txt -e stderr.txt -e want.vtx -e _BACKUP_.VTX -e _BACKUP_.BAK -e sub)
[ -z "$leftover" ] || fail "files left behind: $leftover"
echo ok
