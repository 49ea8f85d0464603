#!/usr/bin/env bash
# The files vtxtool writes (render -o as PNG, SVG or PDF, verilog -o, trace
# --png, --svg, --pdf and --wavedrom, decode-print -o) go through one writer: a write-protected target is refused for every
# user, root included; the temporary file has a name of its own (a user's
# OUT.v.tmp is never taken over); an output that is one of the inputs is
# refused; a folder as output says so; a full disk leaves the old output
# whole.
#   outputs.sh PATH/TO/vtxtool REPOSITORY [PATH/TO/voltarix-headless]
set -u
vtxtool=$(realpath "$1")
repo=$(realpath "$2")
headless=${3:+$(realpath "$3")}
here=$(cd "$(dirname "$0")" && pwd)
# A full disk is a tiny tmpfs, which needs root: in a mount namespace of our
# own, which goes with the test.
if [ "$(id -u)" = 0 ] && [ -z "${VOLTARIX_IN_NAMESPACE:-}" ] && command -v unshare >/dev/null &&
   unshare --mount --propagation private true 2>/dev/null; then
  exec env VOLTARIX_IN_NAMESPACE=1 unshare --mount --propagation private bash "$here/$(basename "$0")" "$@"
fi
work=$(mktemp -d)
trap 'umount "$work/full" 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
cd "$work" || exit 1
cp "$repo/examples/HALFADD.VTX" "$repo/examples/COUNTER4.VTX" .

# A real print job for decode-print, printed by the program.
job=
if [ -n "$headless" ]; then
  printf 'key 112\nwait 4\nkey 112\nwait 4\nkey 27\n' >print.script
  VOLTARIX_SCRIPT=print.script VOLTARIX_PRINTER=JOB.PCL "$headless" HALFADD.VTX >/dev/null 2>&1 &&
    job=JOB.PCL
  rm -f _BACKUP_.VTX print.script
fi

# command NAME OUT: the arguments of command NAME writing to OUT.
command_line() {
  case $1 in
    render) echo "render HALFADD.VTX -o $2" ;;
    render-svg) echo "render HALFADD.VTX --format svg -o $2" ;;
    render-pdf) echo "render HALFADD.VTX --format pdf -o $2" ;;
    verilog) echo "verilog COUNTER4.VTX -o $2" ;;
    trace) echo "trace COUNTER4.VTX --ticks 4 --png $2" ;;
    trace-svg) echo "trace COUNTER4.VTX --ticks 4 --svg $2" ;;
    trace-pdf) echo "trace COUNTER4.VTX --ticks 4 --pdf $2" ;;
    trace-wavedrom) echo "trace COUNTER4.VTX --ticks 4 --wavedrom $2" ;;
    decode-print) echo "decode-print $job -o $2" ;;
  esac
}
# The input each command reads.
input_of() {
  case $1 in
    render*) echo HALFADD.VTX ;;
    verilog | trace*) echo COUNTER4.VTX ;;
    decode-print) echo "$job" ;;
  esac
}

# vtx EXPECTED-STATUS ARGS...: the error message in $message.
vtx() {
  local want=$1 status=0
  shift
  # shellcheck disable=SC2068
  "$vtxtool" $@ >stdout.txt 2>stderr.txt || status=$?
  message=$(cat stderr.txt)
  [ "$status" = "$want" ] || fail "vtxtool $*: status $status, expected $want: $message"
}

for command in render render-svg render-pdf verilog trace trace-svg trace-pdf trace-wavedrom decode-print; do
  if [ "$command" = decode-print ] && [ -z "$job" ]; then
    echo "SKIP: decode-print (no print job without voltarix-headless)"
    continue
  fi
  # Each case: how the target is made, then the words the refusal must
  # hold ("" when the output must be written).
  while IFS='|' read -r case target reason; do
    case=${case// /} target=${target// /}
    reason=${reason#"${reason%%[![:space:]]*}"}
    [ -z "$case" ] && continue
    rm -rf out.* OUT.* folder
    case $case in
      protected) printf old >out.bin && chmod 0444 out.bin ;;
      folder) mkdir folder ;;
      own_tmp) printf mine >OUT.tmp && printf mine >out.bin.tmp ;;
      input) target=$(input_of "$command") ;;
      link) mkdir -p real && printf old >real/target.bin && ln -s real/target.bin out.bin ;;
    esac
    cp "$target" before.bin 2>/dev/null || rm -f before.bin
    if [ -n "$reason" ]; then
      vtx 2 "$(command_line "$command" "$target")"
      [[ "$message" == *"cannot write $target: $reason"* ]] || fail "$command, $case: the message is: $message"
      if [ -f before.bin ]; then cmp -s before.bin "$target" || fail "$command, $case: $target was changed"; fi
    else
      vtx 0 "$(command_line "$command" "$target")"
      [ -s "$target" ] || fail "$command, $case: nothing written"
    fi
    case $case in
      own_tmp) [ "$(cat out.bin.tmp)" = mine ] && [ "$(cat OUT.tmp)" = mine ] || fail "$command: the user's .tmp file was taken over" ;;
      link) [ -L out.bin ] && ! cmp -s before.bin real/target.bin || fail "$command: the link was not written through" ;;
    esac
    [ -z "$(ls -A | grep vtxsave)" ] || fail "$command, $case: a temporary file was left: $(ls -A)"
    echo "ok: $command, $case"
  done <<'TABLE'
protected | out.bin | it is write-protected
folder    | folder  | it is a folder
input     |         | it is also an input
own_tmp   | out.bin |
link      | out.bin |
TABLE
done

# ---- Every output of trace is checked before any is written ---------------
rm -rf out.* OUT.*
printf old >out.pdf && chmod 0444 out.pdf
vtx 2 trace COUNTER4.VTX --ticks 4 --png out.png --svg out.svg --wavedrom out.json --pdf out.pdf
[[ "$message" == *"cannot write out.pdf: it is write-protected"* ]] || fail "trace, a protected --pdf: the message is: $message"
[ ! -e out.png ] && [ ! -e out.svg ] && [ ! -e out.json ] || fail "trace wrote some outputs before refusing another: $(ls -A)"
[ -z "$(cat stdout.txt)" ] || fail "trace ran before refusing its --pdf: $(cat stdout.txt)"
echo "ok: trace checks every output before it writes any"

# ---- A full disk leaves the old output whole -----------------------------
mkdir full
if [ "$(id -u)" = 0 ] && mount -t tmpfs -o size=64k tmpfs full 2>/dev/null; then
  vtx 0 render HALFADD.VTX -o full/old.png --scale 1
  cp full/old.png old.png
  head -c 200000 /dev/zero >full/filler 2>/dev/null
  vtx 2 render HALFADD.VTX -o full/old.png --scale 3
  [[ "$message" == *"cannot write full/old.png: No space left on device"* ]] || fail "full disk: the message is: $message"
  cmp -s old.png full/old.png || fail "a full disk left a cut-off picture"
  [ "$(ls -A full)" = "$(printf 'filler\nold.png')" ] || fail "full disk: files left: $(ls -A full)"
  echo "ok: a full disk leaves the old output whole"
else
  echo "SKIP: a full disk (needs root for a tiny tmpfs)"
fi
echo "vtxtool outputs: all passed"
