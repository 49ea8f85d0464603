#!/usr/bin/env bash
# Processor time of the desktop program in the four cases that matter, each
# measured over 10 s under Xvfb with tools/measure_idle_cpu.sh:
#   nothing happening, a menu open, Help open (targets: under 3 % of a core),
#   a 500-row circuit whose clocks tick on every pass (target: under 15 %),
#   also at the fractional scale of a 1366x768 screen;
# then the program's resident memory with nothing happening on a 1366x768
# screen, the way it chooses for itself and with each way forced through
# VOLTARIX_PRESENT (target without a graphics processor: at most 25 MB).
#
#   tools/measure_cpu_cases.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
program=$build/voltarix
work=$(mktemp -d /tmp/voltarix-cpu-XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$root/assets/VOLTARIX.BMP" "$work/"

# A clock feeding 499 gates spread over the screen, so every toggle changes
# the whole picture.
python3 - "$work/BIG.VTX" <<'PY'
import sys
rows = ["11\t20\t20\t-1\t-1\t0"]
for i in range(1, 500):
    kind = (3, 1, 6, 7, 10)[i % 5]
    x, y = 40 + (i % 24) * 24, 40 + (i // 24) * 20
    rows.append("%d\t%d\t%d\t%d\t%d\t-1" % (kind, x, y, i - 1, 0))
with open(sys.argv[1], "w", newline="") as f:
    f.write("500\r\n" + "".join(r + "\r\n" for r in rows))
PY

measure() { "$root/tools/measure_idle_cpu.sh" -s "$seconds" -d "$work" "$@"; }
echo "nothing happening:  $(measure "$program")"
echo "File menu open:     $(measure -x "mousemove 40 10 click 1" "$program")"
echo "Help open:          $(measure -x "key h" "$program")"
echo "500 rows, digit 1:  $(measure -x "key 1" "$program" BIG)"
small() { XVFB_SCREEN=1366x768x24 measure "$@"; }
echo "1366x768, chosen:   $(small "$program")"
echo "1366x768, renderer: $(VOLTARIX_PRESENT=renderer small "$program")"
echo "1366x768, surface:  $(VOLTARIX_PRESENT=surface small "$program")"
# The heaviest case at the scale 1.6 that screen gets: every pass reduces
# the changed rows linearly.
echo "1366x768, 500 rows: $(small -x "key 1" "$program" BIG)"
