#!/usr/bin/env bash
# Measures how long the desktop program takes from its start to its first
# shown frame, on a private Xvfb server: the time from just before the
# program is started to the moment its trace (VOLTARIX_TRACE) holds the line
# "frame 1", read every millisecond. The program then gets SIGTERM.
#
#   tools/measure_first_frame.sh [-r RUNS] PROGRAM [ARGUMENTS...]
#
#   -r RUNS  how many starts (default 15)
#
# Prints "first frame: median M ms (min A, max B over RUNS starts)". The
# program starts in a scratch folder with VOLTARIX.BMP beside it; give it a
# circuit file's path to measure a start with a circuit.
set -euo pipefail

runs=15
while getopts "r:" opt; do
  case $opt in
    r) runs=$OPTARG ;;
    *) sed -n '2,13p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { sed -n '2,13p' "$0" >&2; exit 2; }
program=$(realpath "$1")
shift

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
SCRATCH=$(mktemp -d /tmp/voltarix-first-frame-XXXXXX)
# shellcheck source=../tests/desktop/xvfb_lib.sh
. "$root/tests/desktop/xvfb_lib.sh"
trap 'stop_xvfb; rm -rf "$SCRATCH"' EXIT

private_home
export SDL_VIDEODRIVER=x11
start_xvfb
mkdir -p "$SCRATCH/run"
cp "$root/assets/VOLTARIX.BMP" "$SCRATCH/run/"

python3 - "$runs" "$SCRATCH" "$program" "$@" <<'PY'
import os, signal, statistics, subprocess, sys, time
runs, scratch, program, args = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
times = []
for k in range(runs):
    trace = os.path.join(scratch, "trace%d.txt" % k)
    open(trace, "w").close()
    env = dict(os.environ, VOLTARIX_TRACE=trace)
    start = time.monotonic()
    p = subprocess.Popen([program] + args, cwd=os.path.join(scratch, "run"), env=env,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    shown = None
    while time.monotonic() - start < 30 and p.poll() is None:
        with open(trace) as f:
            if any(line.startswith("frame 1 ") for line in f):
                shown = time.monotonic()
                break
        time.sleep(0.001)
    p.send_signal(signal.SIGTERM)
    try:
        p.wait(10)
    except subprocess.TimeoutExpired:
        p.kill()
        p.wait()
    if shown is None:
        sys.exit("the program showed no frame (start %d)" % (k + 1))
    times.append(1000 * (shown - start))
print("first frame: median %.0f ms (min %.0f, max %.0f over %d starts)"
      % (statistics.median(times), min(times), max(times), runs))
PY
