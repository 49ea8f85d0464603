#!/usr/bin/env bash
# Measures how fast `vtxtool check` grades a large class, and that its memory
# does not grow with the class: a folder of N copies of the sample class
# (a quarter each passing, passing, failing and unreadable, as in
# examples/class) is graded once as text and once as JSON, then a folder of a
# hundredth of the size for the memory to compare.
#
#   tools/measure_grading.sh [VTXTOOL] [N]     (default build/vtxtool, 10000)
#
# Prints the files per second and the peak memory of each run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
vtxtool=${1:-$here/build/vtxtool}
count=${2:-10000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
class=$here/examples/class
students=(ALICE BORIS CHLOE DAVID)

make_class() {  # make_class FOLDER N
  mkdir -p "$1"
  for ((i = 0; i < $2; i++)); do
    cp "$class/${students[i % 4]}.VTX" "$(printf '%s/s%06d.vtx' "$1" "$i")"
  done
}
measure() {  # measure LABEL FILES ARGUMENTS...
  local label=$1 files=$2
  shift 2
  local start end status=0
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$work/rss" "$vtxtool" check "$@" --expect "$class/halfadder.csv" >"$work/out" || status=$?
  end=$(date +%s.%N)
  [ "$status" -le 1 ] || { echo "vtxtool check failed with status $status" >&2; exit 1; }
  awk -v l="$label" -v n="$files" -v s="$start" -v e="$end" -v m="$(tail -n 1 "$work/rss")" \
    'BEGIN { printf "%-28s %6d files in %.2f s: %7.0f files/s, peak memory %d KB\n", l, n, e - s, n / (e - s), m }'
}

make_class "$work/big" "$count"
small=$((count / 100 > 0 ? count / 100 : 1))
make_class "$work/small" "$small"
"$vtxtool" check "$work/big" --expect "$class/halfadder.csv" >/dev/null || true  # files into the cache
measure "check FOLDER" "$count" "$work/big"
measure "check FOLDER --json" "$count" "$work/big" --json
measure "check FOLDER (small)" "$small" "$work/small"
