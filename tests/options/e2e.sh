#!/usr/bin/env bash
# The options of the real headless program, end to end: --help, --version,
# bad usage, options anywhere among the name's words, a lone "--", and the
# palette chosen on the command line or in the configuration file reaching
# the snapshots.
#   e2e.sh PATH/TO/voltarix-headless
set -u
program=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work" || exit 1
export HOME=$work XDG_CONFIG_HOME=$work/cfg XDG_STATE_HOME=$work/state
mkdir -p cfg/voltarix

run() {  # expected status, arguments...
  local want=$1
  shift
  local status=0
  VOLTARIX_SCRIPT=script.txt "$program" "$@" >stdout.txt 2>stderr.txt || status=$?
  [ "$status" = "$want" ] || fail "[$*]: exit status $status, not $want: $(cat stderr.txt)"
}

: >script.txt
run 0 --help
grep -q -- '--palette=classic|safe' stdout.txt || fail "--help: $(cat stdout.txt)"
grep -q -- '--fullscreen' stdout.txt || fail "--help lists --fullscreen"
run 0 -h
grep -q -- '-h, --help' stdout.txt || fail "-h: $(cat stdout.txt)"
run 0 CIRCUIT --version
grep -qx 'voltarix-headless [0-9.]*' stdout.txt || fail "--version: $(cat stdout.txt)"
run 2 --nonsense
grep -q 'unknown option --nonsense' stderr.txt || fail "unknown option: $(cat stderr.txt)"
[ ! -s stdout.txt ] || fail "a usage error writes nothing on standard output"
run 2 --palette=pink
grep -q 'classic or safe' stderr.txt || fail "bad palette: $(cat stderr.txt)"

# A button that is false, wired to a terminal: one false wire on the screen.
printf '2\r\n4\t100\t100\t-1\t-1\t0\r\n12\t200\t140\t0\t-1\t0\r\n' >WIRE.VTX
snap() {  # picture name, arguments...
  local name=$1
  shift
  printf 'snapshot %s\nkey 27\n' "$name" >script.txt
  run 0 "$@"
}
snap classic.png WIRE
snap safe.png --palette=safe WIRE
snap after.png WI --palette=safe RE --scale=3 --fullscreen
cmp -s classic.png safe.png && fail "the safe palette changes nothing"
cmp -s safe.png after.png || fail "options after and between the name's words"
printf '# mine\npalette=safe\n' >cfg/voltarix/voltarix.conf
snap config.png WIRE
cmp -s safe.png config.png || fail "palette=safe in the configuration file"
snap override.png --palette=classic WIRE
cmp -s classic.png override.png || fail "the command line wins over the file"
printf 'palette=pink\n' >cfg/voltarix/voltarix.conf
snap bad.png WIRE
grep -q "cfg/voltarix/voltarix.conf:1: palette is classic or safe" stderr.txt || fail "bad line: $(cat stderr.txt)"
cmp -s classic.png bad.png || fail "a bad line changes nothing"
rm cfg/voltarix/voltarix.conf

# After a lone "--" an argument that starts with "--" is part of the name.
printf '1\r\n12\t200\t100\t-1\t-1\t-1\r\n' >./--palette=safe.VTX
printf 'key 27\n' >script.txt
rm -f _BACKUP_.VTX
run 0 -- --palette=safe
cmp -s ./--palette=safe.VTX _BACKUP_.VTX || fail "-- --palette=safe did not open that file"
echo "options e2e: all passed"
