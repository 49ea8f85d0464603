#!/usr/bin/env bash
# Saves that know their file, on the real headless program with script
# files: a save never replaces unasked a file that changed on disk since it
# was loaded, another existing file, a file it could not read whole, or the
# user's own file of the same name in the folder the program works in when
# the circuit came from a folder it cannot write; a name too long for the
# field and a symbolic link are saved back to their own file; an empty
# circuit and the backups are saved only through Save As. Each table row
# is one route, checked by what is on disk.
#   saves_know_their_file.sh PATH/TO/voltarix-headless
set -u
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
# A folder the program cannot write needs a read-only mount when the tests
# run as root (root writes anywhere else): in a mount namespace of our own,
# which goes with the test.
if [ "$(id -u)" = 0 ] && [ -z "${VOLTARIX_IN_NAMESPACE:-}" ] && command -v unshare >/dev/null &&
   unshare --mount --propagation private true 2>/dev/null; then
  exec env VOLTARIX_IN_NAMESPACE=1 unshare --mount --propagation private bash "$here/$(basename "$0")" "$@"
fi
work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; umount "$work"/*/ro 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

one=$'1\r\n1\t100\t100\t-1\t-1\t0\r\n'
theirs=$'3\r\n4\t100\t52\t-1\t-1\t0\r\n3\t140\t52\t0\t-1\t-1\r\n16\t100\t79\t0\t0\t26952\r\n'
add='move 301 301
key 97'
exit_no='key 27
wait 4
key 110'

# count FILE: the object count on its first line.
count() { head -n1 "$1" 2>/dev/null | tr -d '\r'; }

# run SCRIPT ARGUMENTS...: runs the program in the current folder; status in
# STATUS. A script line "sync" stops the program there while the shell runs
# $ACTION (another program saving the file): the program writes a picture
# into one pipe, which the shell reads to the end (the program has come so
# far), then waits to open a second, which the shell opens once the action
# is done.
run() {
  local text=$1
  shift
  STATUS=0
  if [[ "$text" == *sync* ]]; then
    rm -f sync1 sync2
    mkfifo sync1 sync2
    text=${text//sync/snapshot sync1$'\n'snapshot sync2}
    printf '%s\n' "$text" >script.txt
    VOLTARIX_SCRIPT=script.txt "$program" "$@" >out.txt 2>err.txt &
    local pid=$!
    timeout 30 cat sync1 >/dev/null || fail "the program never reached the sync point: $(cat err.txt)"
    eval "$ACTION"
    timeout 30 cat sync2 >/dev/null || fail "the program did not go on after the sync point"
    wait "$pid" || STATUS=$?
    rm -f sync1 sync2
  else
    printf '%s\n' "$text" >script.txt
    VOLTARIX_SCRIPT=script.txt "$program" "$@" >out.txt 2>err.txt || STATUS=$?
  fi
}

# trim NAME...: strips the blanks around the values of the named variables
# (the table columns are aligned with blanks).
trim() {
  local v value
  for v; do
    value=${!v}
    value=${value#"${value%%[![:space:]]*}"}
    value=${value%"${value##*[![:space:]]}"}
    printf -v "$v" '%s' "$value"
  done
}

fresh() {  # a new folder for a case, entered
  mkdir -p "$work/$1" && cd "$work/$1" || fail "no folder $1"
}

# ---- A file changed since it was loaded is not replaced unasked ----------
# Another program writes LAB.VTX while ours edits it: in place (an editor),
# or by renaming a new file over it (a second window of ours). The save
# asks; "y" replaces it, "n" and Esc write nothing, and inside Exit, Load and
# Kill All a "no" stops that command.
in_place='printf "%s" "$theirs" >LAB.VTX'
renamed='printf "%s" "$theirs" >new.tmp && mv new.tmp LAB.VTX'
while IFS='|' read -r name action keys answer after lab backup; do
  trim name action keys answer after lab backup
  [ -z "$name" ] && continue
  fresh "changed_$name"
  printf '%s' "$one" >LAB.VTX
  ACTION=${!action}
  run "$add
sync
${keys//;/$'\n'}
wait 8
key $answer
wait 4
${after//;/$'\n'}" LAB
  [ "$STATUS" = 0 ] || fail "changed, $name: exit status $STATUS ($(cat err.txt))"
  [ "$(count LAB.VTX)" = "$lab" ] || fail "changed, $name: LAB.VTX holds $(count LAB.VTX) objects, expected $lab"
  [ "$(count _BACKUP_.VTX)" = "$backup" ] || fail "changed, $name: the backup holds $(count _BACKUP_.VTX), expected $backup"
  echo "ok: changed elsewhere: $name"
done <<'TABLE'
ctrl_s_yes     |in_place|key 19                          |121|key 27                       |2|2
ctrl_s_no      |in_place|key 19                          |110|key 27;wait 4;key 110        |3|2
ctrl_s_esc     |renamed |key 19                          |27 |key 27;wait 4;key 110        |3|2
save_as_no     |renamed |key 115;wait 4;key 13           |110|key 27;wait 4;key 110        |3|2
exit_yes_no    |in_place|key 27;wait 4;key 121;wait 4;key 13|110|key 97;key 27;wait 4;key 110|3|3
load_yes_no    |renamed |key 108;wait 4;key 121;wait 4;key 13|110|key 97;key 27;wait 4;key 110|3|3
kill_all_yes_no|in_place|key 75;wait 4;key 121;wait 4;key 13|110|key 27;wait 4;key 110     |3|2
TABLE
# The fields above: name, how the file changes, the keys that save, the
# answer to the question, the keys after it, then the objects in LAB.VTX and
# in the backup at the end. After a "no" inside Exit or Load the program
# still runs (the key a adds a third gate, which the backup shows).

# ---- Save As onto another existing file asks -----------------------------
while IFS='|' read -r name victim answer kept; do
  trim name victim answer kept
  [ -z "$name" ] && continue
  fresh "other_$name"
  printf '%s' "$theirs" >"$victim"
  run "$add
key 115
wait 4
type VICTIM
key 13
wait 8
key $answer
wait 4
key 27
wait 4
key 110"
  [ "$STATUS" = 0 ] || fail "Save As onto $victim, $name: exit status $STATUS"
  if [ "$kept" = yes ]; then
    printf '%s' "$theirs" | cmp -s - "$victim" || fail "Save As onto $victim, $name: it was replaced"
  else
    [ "$(count "$victim")" = 1 ] || fail "Save As onto $victim, $name: not replaced after yes"
  fi
  echo "ok: Save As onto an existing $victim: $name"
done <<'TABLE'
no        |VICTIM.VTX|110|yes
esc       |victim.vtx|27 |yes
yes       |VICTIM.VTX|121|no
TABLE

# ---- A file from a folder the program cannot write -----------------------
# The program stays where it was started; Ctrl+S opens Save As there (the
# offered name is the file's own), and the user's file of that name, in any
# case, is replaced only after the question.
read_only() {  # makes folder $1 read-only for the program
  if [ "$(id -u)" = 0 ]; then
    mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" "$1"
  else
    chmod a-w "$1"
  fi
}
ro_ready=yes
mkdir -p "$work/probe/ro"
if ! read_only "$work/probe/ro" 2>/dev/null || touch "$work/probe/ro/x" 2>/dev/null; then
  ro_ready=no
  echo "SKIP: a folder the program cannot write (no read-only mount here)"
fi
umount "$work/probe/ro" 2>/dev/null
while [ "$ro_ready" = yes ] && IFS='|' read -r name edit mine answer written; do
  trim name edit mine answer written
  [ -z "$name" ] && continue
  fresh "read_only_$name"
  mkdir -p ro start
  printf '%s' "$theirs" >ro/LAB.VTX
  read_only ro || fail "read-only folder"
  [ -n "$mine" ] && printf '%s' "$one" >"start/$mine"
  cd start
  run "${edit:+$add}
key 19
wait 4
key 13
wait 8
key $answer
wait 4
key 27
wait 4
key 110" ../ro/LAB.VTX
  [ "$STATUS" = 0 ] || fail "read-only folder, $name: exit status $STATUS"
  printf '%s' "$theirs" | cmp -s - ../ro/LAB.VTX || fail "read-only folder, $name: the file there changed"
  if [ -n "$mine" ]; then
    [ "$(count "$mine")" = "$written" ] || fail "read-only folder, $name: $mine holds $(count "$mine"), expected $written"
    [ "$(ls | grep -ic '^lab.vtx$')" = 1 ] || fail "read-only folder, $name: another LAB.VTX beside $mine: $(ls)"
  else
    [ "$(count LAB.VTX)" = "$written" ] || fail "read-only folder, $name: LAB.VTX holds $(count LAB.VTX)"
  fi
  cd .. && umount ro
  echo "ok: a file from a read-only folder: $name"
done <<'TABLE'
own_lab_no        |edit|lab.vtx|110|1
own_LAB_unedited  |    |LAB.VTX|110|1
own_lab_yes       |edit|lab.vtx|121|4
no_file_here      |edit|       |110|4
TABLE
# (no_file_here: nothing to replace, so Enter saves a new LAB.VTX at once;
# the "n" that follows adds a NOT, which exits unsaved.)

# ---- Names, links, damaged and empty circuits, backups -------------------
# Each: the files, the arguments, the keys, then a check of what is on disk.
# A name too long for the field: saved back to the file itself.
fresh long_name
printf '%s' "$one" >half_adder_final_version_checked.vtx
run "$add
key 19
wait 8
key 27" Half_Adder_Final_Version_Checked.vtx
[ "$STATUS" = 0 ] || fail "long name: exit status $STATUS"
[ "$(count half_adder_final_version_checked.vtx)" = 2 ] || fail "long name: the file was not saved"
[ "$(ls | grep -vc -e '^_BACKUP_' -e '\.txt$')" = 1 ] || fail "long name: other files: $(ls)"
echo "ok: a name too long for the field is saved back to its own file"

# A symbolic link: the file it points to gets the circuit, the link stays.
for how in ctrl_s save_as; do
  keys="key 19"
  [ "$how" = save_as ] && keys=$'key 115\nwait 4\nkey 13'
  fresh "link_$how"
  mkdir real
  printf '%s' "$one" >real/lab.vtx
  ln -s real/lab.vtx LAB.VTX
  run "$add
$keys
wait 8
key 27" LAB.VTX
  [ "$STATUS" = 0 ] || fail "link, $how: exit status $STATUS"
  [ -L LAB.VTX ] || fail "link, $how: LAB.VTX is no longer a link"
  [ "$(count real/lab.vtx)" = 2 ] || fail "link, $how: the file it points to was not saved"
  echo "ok: a symbolic link is saved through: $how"
done

# A damaged file beeps at the load, counts as changed, and the first save
# over it asks.
while IFS='|' read -r name rows answer kept; do
  trim name rows answer kept
  [ -z "$name" ] && continue
  fresh "damaged_$name"
  printf "$rows" >LAB.VTX
  cp LAB.VTX before.vtx
  run "key 19
wait 8
key $answer
wait 4
key 27
wait 4
key 110" LAB
  [ "$STATUS" = 0 ] || fail "damaged, $name: exit status $STATUS"
  [ "$(head -n1 err.txt)" = beep ] || fail "damaged, $name: no beep at the load: $(cat err.txt)"
  if [ "$kept" = yes ]; then
    cmp -s before.vtx LAB.VTX || fail "damaged, $name: replaced after $answer"
  else
    cmp -s before.vtx LAB.VTX && fail "damaged, $name: not replaced after yes"
  fi
  echo "ok: a damaged file: $name"
done <<'TABLE'
row_left_out_no |2\r\n1\t100\t100\t-1\t-1\t0\r\n71\t140\t100\t0\t-1\t0\r\n|110|yes
wire_cleared_esc|1\r\n1\t100\t100\t9\t-1\t0\r\n|27|yes
row_left_out_yes|2\r\n1\t100\t100\t-1\t-1\t0\r\n71\t140\t100\t0\t-1\t0\r\n|121|no
TABLE
# (After "n" the exit asks "Save changes?", answered by the last "n": the
# damaged file counts as changed.)

# Ctrl+S never writes an empty circuit over a file: Save As opens, and Esc
# there writes nothing.
while IFS='|' read -r name file keys; do
  trim name file keys
  [ -z "$name" ] && continue
  fresh "empty_$name"
  printf "$file" >LAB.VTX
  cp LAB.VTX before.vtx
  run "${keys//;/$'\n'}
key 19
wait 4
key 27
wait 4
key 27" LAB
  [ "$STATUS" = 0 ] || fail "empty, $name: exit status $STATUS ($(cat err.txt))"
  cmp -s before.vtx LAB.VTX || fail "empty, $name: LAB.VTX was replaced by $(od -c LAB.VTX | head -2)"
  echo "ok: no empty circuit over a file: $name"
done <<'TABLE'
after_kill_all|1\r\n1\t100\t100\t-1\t-1\t0\r\n|key 75
empty_file    |0\n|
TABLE

# A circuit opened from a backup is saved through Save As: the exit's
# rotation never replaces what the user saved.
for backup in _BACKUP_.VTX _BACKUP_.BAK; do
  fresh "from_$backup"
  printf '%s' "$one" >"$backup"
  run "$add
key 19
wait 4
type MINE
key 13
wait 8
key 27" "$backup"
  [ "$STATUS" = 0 ] || fail "from $backup: exit status $STATUS"
  [ "$(count MINE.VTX)" = 2 ] || fail "from $backup: Ctrl+S did not go through Save As"
  echo "ok: a circuit from $backup is saved through Save As"
done
echo "saves know their file: all passed"
