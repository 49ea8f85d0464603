#!/usr/bin/env bash
# The journal never stops the program: when its folder is read-only, its
# file is damaged, the disk fills up (a small tmpfs, or a file-size limit),
# or there is no home at all, one line on standard error says so, and the
# program runs and ends as it would without a journal: the same backup, the
# same status. A session whose versions are damaged is refused with a beep
# and the program goes on; vtxtool reports a damaged journal.
#   failures.sh VOLTARIX_HEADLESS VTXTOOL
set -u
program=$(realpath "$1")
vtxtool=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
immutable=
cleanup() {
  if [ -n "$immutable" ]; then chattr -i "$immutable" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=lib.sh
. "$here/lib.sh"

# 400 buttons, so that each version weighs 5.6 kB and a small disk fills
# within a few of them.
{
  printf '400\r\n'
  for i in $(seq 0 399); do printf '4\t%d\t%d\t-1\t-1\t0\r\n' $((8 + i % 30 * 20)) $((20 + i / 30 * 24)); done
} >"$work/BIG.VTX"
# Two gates, a step back and forward, a third gate; then the exit answered No.
edits=$'move 601 410\nkey 97\nmove 611 430\nkey 97\nkey 26\nkey 25\nmove 621 450\nkey 111\nkey 27\nkey 110'
printf '%s\n' "$edits" >"$work/script.txt"
# What that leaves in _BACKUP_.VTX, from a run with a journal that works.
mkdir "$work/good" && cd "$work/good" && cp ../BIG.VTX . || exit 1
XDG_STATE_HOME=$work/good/state VOLTARIX_SCRIPT=../script.txt "$program" BIG.VTX >/dev/null 2>err.txt ||
  fail "the run with a working journal failed: $(cat err.txt)"
[ ! -s err.txt ] || fail "a working journal said: $(cat err.txt)"
good=$work/good/_BACKUP_.VTX

can_mount() { [ "$(id -u)" = 0 ] && unshare --mount --propagation private true 2>/dev/null; }

# check NAME PATTERN [WRAPPER...]: runs the edits in a fresh folder (state
# in ./state, prepared by the caller through PREPARE, a function name or
# "") with WRAPPER before the program; the status must be 0, the backup
# the good one, and standard error exactly one line matching PATTERN.
check() {
  local name=$1 pattern=$2
  shift 2
  local dir=$work/$name
  mkdir -p "$dir/state" && cd "$dir" && cp ../BIG.VTX . || exit 1
  if [ -n "${PREPARE:-}" ]; then "$PREPARE" "$dir/state" || fail "$name: cannot prepare"; fi
  local status=0
  XDG_STATE_HOME=$dir/state VOLTARIX_SCRIPT=../script.txt "$@" "$program" BIG.VTX >/dev/null 2>err.txt || status=$?
  [ "$status" = 0 ] || fail "$name: status $status ($(cat err.txt))"
  cmp -s _BACKUP_.VTX "$good" || fail "$name: the backup differs from a run with a working journal"
  [ "$(wc -l <err.txt)" = 1 ] && grep -Eq "^voltarix: $pattern" err.txt ||
    fail "$name: standard error is not one line matching '$pattern': $(cat err.txt)"
  echo "ok: $name: $(cat err.txt)"
}

# A tmpfs of SIZE at the state folder, in a mount namespace of its own.
with_tmpfs() {
  local options=$1 dir=$2
  shift 2
  unshare --mount --propagation private bash -c 'mount -t tmpfs -o "$1" tmpfs "$2" || exit 97; shift 2; exec "$@"' \
    _ "$options" "$dir" "$@"
}

# ---- A read-only folder --------------------------------------------------------
if can_mount; then
  check read-only-mount "no recovery journal: cannot make .*: Read-only file system" \
    with_tmpfs ro,size=64k "$work/read-only-mount/state"
elif [ "$(id -u)" != 0 ]; then
  make_read_only() { chmod 555 "$1"; }
  PREPARE=make_read_only check read-only-folder "no recovery journal: cannot make .*: Permission denied"
elif mkdir -p "$work/read-only-immutable/state" && chattr +i "$work/read-only-immutable/state" 2>/dev/null; then
  immutable=$work/read-only-immutable/state
  check read-only-immutable "no recovery journal: cannot make .*: Operation not permitted"
  chattr -i "$immutable"
  immutable=
else
  echo "skipped: no way to make a folder read-only for root here (no mount, no immutable flag)"
fi

# ---- A damaged file ------------------------------------------------------------------
damage() { mkdir -p "$1/voltarix" && head -c 8192 /dev/urandom >"$1/voltarix/journal.sqlite"; }
PREPARE=damage check damaged-file "no recovery journal: cannot use .*journal.sqlite: file is not a database"
XDG_STATE_HOME=$work/damaged-file/state "$vtxtool" recover --list >out.txt 2>err.txt
status=$?
[ "$status" = 2 ] && grep -q "file is not a database" err.txt || fail "vtxtool on a damaged journal: $status $(cat err.txt)"
echo "ok: vtxtool recover --list: $(cat err.txt)"

# ---- A full disk ---------------------------------------------------------------------------
# 96 kB: the journal opens, and a few versions later the disk is full.
if can_mount; then
  check full-disk "the recovery journal stops: cannot write .*: database or disk is full" \
    with_tmpfs size=96k "$work/full-disk/state"
  check full-disk-at-start "no recovery journal: cannot use .*: database or disk is full" \
    with_tmpfs size=48k "$work/full-disk-at-start/state"
else
  echo "skipped: a small tmpfs needs root (the file-size limit below stands in)"
fi
limited() { (ulimit -f 96 && exec "$@"); }
check file-size-limit "the recovery journal stops: cannot write .*: disk I/O error" limited

# ---- No home ------------------------------------------------------------------------------------
check no-home "no recovery journal: neither XDG_STATE_HOME nor HOME is set" env -u HOME -u XDG_STATE_HOME

# ---- A session whose versions are damaged ------------------------------------------------------
new_case damaged-session
killed $'move 101 110\nkey 97'
sqlite3 "$XDG_STATE_HOME/voltarix/journal.sqlite" "UPDATE versions SET rows = x'6300010002000300040005000600'" ||
  fail "cannot damage the session"
id=$(sessions | cut -f1)
"$vtxtool" recover "$id" >out.txt 2>err.txt
status=$?
[ "$status" = 2 ] && grep -q "is damaged" err.txt || fail "vtxtool recover of a damaged session: $status $(cat err.txt)"
run $'key 121\nmove 101 110\nkey 111\nkey 27\nkey 110'
[ "$STATUS" = 0 ] || fail "Yes to a damaged session: status $STATUS ($(cat err.txt))"
grep -q "^voltarix: cannot recover: session $id .* is damaged" err.txt && grep -q '^beep$' err.txt ||
  fail "Yes to a damaged session: $(cat err.txt)"
[ "$(cat _BACKUP_.VTX)" = "$(circuit '2 96 100 -1 -1 -1')" ] || fail "the program did not go on after the refusal"
echo "ok: a damaged session is refused with a beep and a line, and the program goes on"
