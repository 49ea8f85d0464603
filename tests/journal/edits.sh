# shellcheck shell=bash
# The editing session the journal tests kill and recover: LAB3.VTX (a button
# feeding a NOT), then six rounds of adding a gate and a button, wiring the
# gate from the button, clicking the button, two steps back, a click there
# (which keeps the versions ahead), two steps forward, and now and then a
# save, a delete or an undo. No clock runs, so the circuit changes only by
# the script's steps. Source it; it defines LAB3 and write_edits.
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
