#!/usr/bin/env bash
# The exit's backup on the real headless program: two programs ending
# together (a logout signals both) keep both circuits; a write-protected
# _BACKUP_.BAK is kept while the new backup is still written; a backup that
# cannot be written for any reason ends with "ERROR 3: I/O ERROR" and status
# 3; saves and backups sync their folder after the rename; a temporary file
# left by a killed save is removed at the next start, when its writer is
# gone.
#   backups.sh PATH/TO/voltarix-headless
# VOLTARIX_TRIALS sets how many times the two programs end together (30).
set -u
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# Real mounts (a read-only folder, a file system without free inodes) need
# root; they are made in a mount namespace of our own, which goes with the
# test.
if [ "$(id -u)" = 0 ] && [ -z "${VOLTARIX_IN_NAMESPACE:-}" ] && command -v unshare >/dev/null &&
   unshare --mount --propagation private true 2>/dev/null; then
  exec env VOLTARIX_IN_NAMESPACE=1 unshare --mount --propagation private bash "$here/$(basename "$0")" "$@"
fi
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; done
  chmod -R u+w "$work" 2>/dev/null
  for m in "$work"/*/mnt; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
count() { head -n1 "$1" 2>/dev/null | tr -d '\r'; }
first_type() { sed -n 2p "$1" 2>/dev/null | cut -f1; }
mounts=no
[ -n "${VOLTARIX_IN_NAMESPACE:-}" ] && mounts=yes

# start NAME SCRIPT: runs the program in the current folder in the
# background; its process in $pid.
start() {
  printf '%s\n' "$2" >"$work/$1.txt"
  VOLTARIX_SCRIPT="$work/$1.txt" "$program" >"$work/$1.out" 2>"$work/$1.err" &
  pid=$!
  pids+=("$pid")
}
# wait_for FILE: until the program has written its picture FILE.
wait_for() {
  for _ in $(seq 1 3000); do
    [ -s "$1" ] && return 0
    sleep 0.01
  done
  fail "no $1 after 30 s"
}
# Minutes of retraces: the program runs until it is signalled.
forever=$(for _ in $(seq 1 100); do echo "wait 9999999"; done)

# ---- Two programs ending together keep both circuits ---------------------
trials=${VOLTARIX_TRIALS:-30}
mkdir "$work/logout" && cd "$work/logout" || exit 1
lost=0
for trial in $(seq 1 "$trials"); do
  rm -f ./*.png _BACKUP_.*
  start and "move 301 301
key 97
snapshot $work/logout/and.png
$forever"
  a=$pid
  start or "move 301 301
key 111
snapshot $work/logout/or.png
$forever"
  b=$pid
  wait_for and.png
  wait_for or.png
  kill -TERM "$a" "$b"
  wait "$a" || fail "trial $trial: the first program ended with status $?"
  wait "$b" || fail "trial $trial: the second program ended with status $?"
  pids=()
  kept=$( (first_type _BACKUP_.VTX; first_type _BACKUP_.BAK) | sort | tr '\n' ' ')
  [ "$kept" = "1 2 " ] || lost=$((lost + 1))
done
[ "$lost" = 0 ] || fail "two programs ending together lost a circuit in $lost of $trials trials"
[ -z "$(ls -A | grep -v -e '\.png$' -e '^_BACKUP_\.')" ] || fail "files left beside the backups: $(ls -A)"
echo "ok: two programs ending together kept both circuits in $trials of $trials trials"

# ---- A write-protected _BACKUP_.BAK is kept ------------------------------
mkdir "$work/bak" && cd "$work/bak" || exit 1
printf '1\r\n4\t100\t52\t-1\t-1\t0\r\n' >_BACKUP_.BAK
printf '1\r\n3\t100\t52\t-1\t-1\t0\r\n' >_BACKUP_.VTX
chmod 0444 _BACKUP_.BAK
cp _BACKUP_.BAK kept.bak
start bak $'move 301 301\nkey 97\nkey 27\nwait 4\nkey 110'
wait "$pid" || fail "a write-protected _BACKUP_.BAK: exit status $?"
cmp -s kept.bak _BACKUP_.BAK || fail "the write-protected _BACKUP_.BAK was replaced"
[ "$(first_type _BACKUP_.VTX)" = 1 ] || fail "no new backup beside a write-protected _BACKUP_.BAK"
echo "ok: a write-protected _BACKUP_.BAK is kept, the new backup written"

# ---- A backup that cannot be written: status 3 ---------------------------
no_inodes() {  # a file system without a free inode
  mount -t tmpfs -o size=1m,nr_inodes=16 tmpfs mnt || return 1
  local n=0
  while touch "mnt/f$n" 2>/dev/null; do n=$((n + 1)); done
  cd mnt
}
read_only() {  # a read-only folder
  mount --bind mnt mnt && mount -o remount,bind,ro mnt || return 1
  cd mnt
}
backup_is_a_folder() { mkdir _BACKUP_.VTX; }
folder_gone() { rm -rf "$work/gone"; }
while IFS='|' read -r name needs setup ending; do
  name=${name// /} needs=${needs// /} setup=${setup// /} ending=${ending// /}
  [ -z "$name" ] && continue
  if [ "$needs" = mounts ] && [ "$mounts" = no ]; then
    echo "SKIP: $name (needs root for a real mount)"
    continue
  fi
  mkdir -p "$work/$name/mnt" && cd "$work/$name" || exit 1
  if [ "$ending" = deleted ]; then
    # The folder goes while the program runs, then the user exits.
    mkdir "$work/gone" && cd "$work/gone" || exit 1
    rm -f "$work/sync1" "$work/sync2"
    mkfifo "$work/sync1" "$work/sync2"
    start "$name" "move 301 301
key 97
snapshot $work/sync1
snapshot $work/sync2
key 27
wait 4
key 110"
    timeout 30 cat "$work/sync1" >/dev/null || fail "$name: no sync"
    cd "$work" && $setup
    timeout 30 cat "$work/sync2" >/dev/null || fail "$name: no sync"
  else
    $setup || fail "$name: the setup failed"
    if [ "$ending" = sigterm ]; then
      start "$name" "move 301 301
key 97
snapshot $work/$name/ready.png
$forever"
      wait_for "$work/$name/ready.png"
      kill -TERM "$pid"
    else
      start "$name" $'move 301 301\nkey 97\nkey 27\nwait 4\nkey 110'
    fi
  fi
  status=0
  wait "$pid" || status=$?
  pids=()
  [ "$status" = 3 ] || fail "$name: exit status $status, expected 3 ($(cat "$work/$name.err"))"
  grep -q '^ERROR 3: I/O ERROR' "$work/$name.out" || fail "$name: no I/O error line: $(cat "$work/$name.out")"
  cd "$work" || exit 1
  echo "ok: a backup that cannot be written ends with status 3: $name"
done <<'TABLE'
no_free_inodes     |mounts|no_inodes         |keys
read_only_sigterm  |mounts|read_only         |sigterm
folder_deleted     |      |folder_gone       |deleted
backup_is_a_folder |      |backup_is_a_folder|keys
TABLE

# ---- A save survives a power cut: the folder is synced after the rename --
if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
  mkdir "$work/sync" && cd "$work/sync" || exit 1
  printf '1\r\n1\t100\t100\t-1\t-1\t0\r\n' >LAB.VTX
  printf '1\r\n1\t100\t100\t-1\t-1\t0\r\n' >_BACKUP_.VTX
  printf 'move 301 301\nkey 97\nkey 19\nwait 4\nkey 27\n' >"$work/sync.txt"
  # LeakSanitizer cannot run under a tracer (the sanitizer suite).
  VOLTARIX_SCRIPT="$work/sync.txt" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    strace -f -qq -o "$work/sync.strace" \
    -e trace=openat,rename,renameat,renameat2,fsync,close "$program" LAB >/dev/null 2>&1 ||
    fail "the traced program failed"
  # Each rename into place must be followed by an fsync of a descriptor
  # opened on its folder with O_DIRECTORY, before the next rename.
  awk '
    /rename/ && /vtxsave-/ { pending = $0; n++; next }
    /openat\(/ && /= [0-9]+$/ { if ($0 ~ /O_DIRECTORY/) dir[$NF] = 1; else delete dir[$NF]; next }
    /fsync\(/ { split($0, a, /[()]/); if (pending != "" && (a[2] in dir)) { synced++; pending = "" } }
    END { if (n < 2 || synced != n) { print "renames " n ", folder syncs after them " synced; exit 1 } }
  ' "$work/sync.strace" || fail "a rename without a folder sync after it (see the trace above)"
  echo "ok: the save and the backup sync their folder after the rename"
else
  echo "SKIP: the folder sync after a rename (strace cannot trace here)"
fi

# ---- Temporary files of a killed save are removed at the next start ------
mkdir "$work/stale" && cd "$work/stale" || exit 1
host=$(uname -n | tr -c 'A-Za-z0-9._\n-' '_')
sleep 0 &
gone=$!
wait "$gone"
touch ".vtxsave-$host-$gone-abcdef" ".vtxsave-$host-$$-abcdef" ".vtxsave-elsewhere-$gone-abcdef" ".vtxsave-Xy12ab"
start stale 'key 27'
wait "$pid" || fail "stale temporaries: exit status $?"
[ ! -e ".vtxsave-$host-$gone-abcdef" ] || fail "the temporary file of a writer that is gone was left"
for kept in ".vtxsave-$host-$$-abcdef" ".vtxsave-elsewhere-$gone-abcdef" ".vtxsave-Xy12ab"; do
  [ -e "$kept" ] || fail "$kept was removed: its writer may still be saving"
done
echo "ok: a killed save's temporary file goes at the next start, a running one's stays"
echo "backups: all passed"
