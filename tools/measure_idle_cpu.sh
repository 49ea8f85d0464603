#!/usr/bin/env bash
# Measures how much processor time a desktop program uses while it sits in its
# window with nothing happening: it runs on a private Xvfb server, and once it
# has shown its first frame and settled, its user and system time are read
# from /proc/PID/stat at the start and the end of the measuring period.
#
#   tools/measure_idle_cpu.sh [-s SECONDS] [-d FOLDER] [-x XDOTOOL] PROGRAM [ARGUMENTS...]
#
#   -s SECONDS  length of the measurement (default 10)
#   -d FOLDER   the folder to start the program in (default: an empty scratch
#               folder with VOLTARIX.BMP beside it); put a circuit there to
#               measure a window with something in it
#   -x XDOTOOL  xdotool arguments run once the window shows, to set the scene
#               (for example "key h" for Help, or "mousemove 40 10 click 1"
#               to open the File menu of a 2x window)
#
# Prints "idle CPU: P % of one core over S s, resident R MB (peak H MB)
# (PROGRAM ARGUMENTS)" and exits 0: R is the resident memory at the end
# (VmRSS), H the most it ever held (VmHWM).
# The program gets VOLTARIX_TRACE to tell when it has shown its first frame,
# and SIGTERM at the end.
set -euo pipefail

seconds=10
folder=
scene=
while getopts "s:d:x:" opt; do
  case $opt in
    s) seconds=$OPTARG ;;
    d) folder=$OPTARG ;;
    x) scene=$OPTARG ;;
    *) sed -n '2,20p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n '2,20p' "$0" >&2; exit 2; }
program=$(realpath "$1")
shift

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
SCRATCH=$(mktemp -d /tmp/voltarix-idle-XXXXXX)
# shellcheck source=../tests/desktop/xvfb_lib.sh
. "$root/tests/desktop/xvfb_lib.sh"

APP_PID=
cleanup() {
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    kill -TERM "$APP_PID" 2>/dev/null || true
    wait_exit "$APP_PID" 10 || kill -KILL "$APP_PID" 2>/dev/null || true
  fi
  stop_xvfb
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

private_home
export SDL_VIDEODRIVER=x11
start_xvfb

if [ -z "$folder" ]; then
  folder="$SCRATCH/run"
  mkdir -p "$folder"
  cp "$root/assets/VOLTARIX.BMP" "$folder/"
fi
trace="$SCRATCH/trace.txt"
: >"$trace"
(cd "$folder" && VOLTARIX_TRACE="$trace" exec "$program" "$@") >"$SCRATCH/stdout" 2>"$SCRATCH/stderr" &
APP_PID=$!

wait_line "$trace" '^frame ' 30
settle "$trace"
if [ -n "$scene" ]; then
  # shellcheck disable=SC2086 # the scene is a list of xdotool words
  xdotool $scene
  # A scene may keep the window busy (running clocks), so give it a second
  # instead of waiting for the trace to fall quiet.
  sleep 1
fi

ticks() { awk '{ print $14 + $15 }' "/proc/$APP_PID/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks)
start_ns=$(date +%s%N)
# The measurement itself: a wait of the requested length.
sleep "$seconds"
t1=$(ticks)
end_ns=$(date +%s%N)
kill -0 "$APP_PID" 2>/dev/null || { echo "the program ended during the measurement" >&2; exit 1; }
kb() { awk -v key="$1:" '$1 == key { print $2 }' "/proc/$APP_PID/status"; }
rss=$(kb VmRSS)
peak=$(kb VmHWM)

awk -v d="$((t1 - t0))" -v hz="$hz" -v ns="$((end_ns - start_ns))" -v what="$(basename "$program") $*" \
  -v rss="$rss" -v peak="$peak" \
  'BEGIN { printf "idle CPU: %.2f %% of one core over %.1f s, resident %.1f MB (peak %.1f MB) (%s)\n",
                  100 * d / hz / (ns / 1e9), ns / 1e9, rss / 1024, peak / 1024, what }'
