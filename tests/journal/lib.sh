# shellcheck shell=bash
# What the journal's tests share. Source it after setting `program` (the
# scripted program) and `vtxtool`.

# circuit ROW...: a circuit file's text, each ROW six numbers separated by
# blanks.
circuit() {
  local row
  printf '%s\r\n' "$#"
  for row in "$@"; do printf '%s\r\n' "${row// /$'\t'}"; done
}

# new_case NAME: a fresh folder with a journal of its own, made current.
new_case() {
  CASE=$work/$1
  mkdir -p "$CASE"
  cd "$CASE" || exit 1
  export XDG_STATE_HOME=$CASE/state
}

# run SCRIPT-TEXT [ARGUMENT...]: the program on the script in the current
# folder to its end; STATUS, its standard error in err.txt.
run() {
  local text=$1
  shift
  printf '%s\n' "$text" >script.txt
  STATUS=0
  VOLTARIX_SCRIPT=script.txt "$program" "$@" >out.txt 2>err.txt || STATUS=$?
}

# killed SCRIPT-TEXT [ARGUMENT...]: the program on the script, killed with
# SIGKILL once every step is done.
killed() {
  local text=$1 pid
  shift
  rm -f killed.png
  { printf '%s\nsnapshot killed.png\n' "$text"; for _ in $(seq 1 50); do echo "wait 9999999"; done; } >script.txt
  VOLTARIX_SCRIPT=script.txt "$program" "$@" >out.txt 2>err.txt &
  pid=$!
  for _ in $(seq 1 3000); do
    [ -s killed.png ] && break
    kill -0 "$pid" 2>/dev/null || fail "the program ended before its kill: $(cat err.txt)"
    sleep 0.01
  done
  [ -s killed.png ] || fail "the script did not finish in 30 s"
  kill -KILL "$pid"
  wait "$pid" 2>/dev/null
}

# The sessions vtxtool lists, one a line.
sessions() { "$vtxtool" recover --list; }

# The editing session the journal tests kill and recover: LAB3.VTX (a button
# feeding a NOT), then six rounds of adding a gate and a button, wiring the
# gate from the button, clicking the button, two steps back, a click there
# (which keeps the versions ahead), two steps forward, and now and then a
# new part two steps back (which drops them), a save, a delete or an undo. No clock runs, so the circuit changes only by
# the script's steps.
LAB3=$'2\r\n4\t100\t52\t-1\t-1\t0\r\n3\t140\t52\t0\t-1\t-1\r\n'

# write_edits FILE: the script, ending with `snapshot done.png` and minutes of
# waiting, so the program is still running when it is killed.
write_edits() {
  local r dy
  {
    for r in 1 2 3 4 5 6; do
      dy=$((60 * r))
      echo "move 101 $((50 + dy))"
      echo "key 97"
      echo "move 201 $((100 + dy))"
      echo "key 98"
      echo "move 96 $((44 + dy))"
      echo "down"
      echo "move 150 $((70 + dy))"
      echo "move 204 $((100 + dy))"
      echo "up"
      echo "down"
      echo "up"
      echo "key 26"
      echo "key 26"
      echo "down"
      echo "up"
      # In round 3 a new part there drops the two versions ahead.
      [ "$r" = 3 ] && echo "key 120"
      echo "key 25"
      echo "key 25"
      case $r in
        2 | 5) echo "key 19" ;;
        3) echo "key -83" ;;
        4) echo "key 117" ;;
      esac
    done
    echo "snapshot done.png"
    for _ in $(seq 1 100); do echo "wait 9999999"; done
  } >"$1"
}
