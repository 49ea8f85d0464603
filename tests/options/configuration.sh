#!/usr/bin/env bash
# The configuration file and the script's pictures, on the real headless
# program: a byte-order mark at the start of voltarix.conf is skipped; a
# configuration path that is a folder or cannot be read is told on standard
# error with its name, and the program runs; a relative snapshot name is
# taken from the folder the program was started in, also when it moves to
# the folder of the circuit it opens.
#   configuration.sh PATH/TO/voltarix-headless
set -u
program=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+rwx "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work" || exit 1
chmod 755 "$work"
export HOME=$work XDG_CONFIG_HOME=$work/cfg
conf=$work/cfg/voltarix/voltarix.conf
mkdir -p cfg/voltarix

# A false button wired to a terminal: the palette shows in the picture.
printf '2\r\n4\t100\t100\t-1\t-1\t0\r\n12\t200\t140\t0\t-1\t0\r\n' >WIRE.VTX
# snap PICTURE ARGUMENTS...: a snapshot and Esc; status must be 0.
snap() {
  local picture=$1
  shift
  printf 'snapshot %s\nkey 27\n' "$picture" >script.txt
  local status=0
  VOLTARIX_SCRIPT=script.txt "$@" >stdout.txt 2>stderr.txt || status=$?
  [ "$status" = 0 ] || fail "[$*]: exit status $status: $(cat stderr.txt)"
}
snap classic.png "$program" WIRE
snap safe.png "$program" --palette=safe WIRE

# ---- The configuration file ----------------------------------------------
# Each case: how voltarix.conf is made, the picture it must give, and what
# standard error must hold ("" for nothing).
unreadable() {  # a file its reader may not read: as another user when root
  printf 'palette=safe\n' >"$conf" && chmod 000 "$conf"
}
while IFS='|' read -r name make picture says; do
  name=${name// /} picture=${picture// /}
  says=${says#"${says%%[![:space:]]*}"}
  [ -z "$name" ] && continue
  rm -rf "$conf"
  eval "$make"
  runner=("$program")
  if [ "$name" = unreadable ] && [ "$(id -u)" = 0 ]; then
    if ! command -v setpriv >/dev/null; then
      echo "SKIP: unreadable (root reads any file, and setpriv is missing)"
      continue
    fi
    runner=(setpriv --reuid=65534 --regid=65534 --clear-groups "$program")
    chmod -R a+rwX "$work" && chmod 000 "$conf"
  fi
  snap "$name.png" "${runner[@]}" WIRE
  cmp -s "$picture" "$name.png" || fail "configuration, $name: the picture is not the $picture one"
  if [ -z "$says" ]; then
    [ ! -s stderr.txt ] || fail "configuration, $name: standard error: $(cat stderr.txt)"
  else
    grep -qF "$conf: $says" stderr.txt || fail "configuration, $name: standard error: $(cat stderr.txt)"
  fi
  echo "ok: configuration, $name"
done <<'TABLE'
byte_order_mark | printf '\357\273\277palette=safe\n' >"$conf" | safe.png    |
mark_and_crlf   | printf '\357\273\277# mine\r\npalette=safe\r\n' >"$conf" | safe.png |
folder          | mkdir -p "$conf"                            | classic.png | is a folder, not a configuration file (ignored)
unreadable      | unreadable                                  | classic.png | cannot be read: Permission denied (ignored)
TABLE
rm -rf "$conf"

# ---- A relative snapshot name is taken from where the program started ----
mkdir -p start lab
cp WIRE.VTX lab/WIRE.VTX
(cd start && snap shot.png "$program" ../lab/WIRE.VTX)
[ -s start/shot.png ] || fail "the snapshot is not in the folder the program was started in: $(ls start lab)"
[ ! -e lab/shot.png ] || fail "the snapshot went to the circuit's folder"
cmp -s classic.png start/shot.png || fail "the snapshot shows something else"
echo "ok: a relative snapshot name is taken from the start folder"
echo "configuration: all passed"
