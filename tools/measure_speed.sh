#!/usr/bin/env bash
# Compares the speed of `vtxtool trace` with two Verilog simulators on the
# three circuits of bench/circuits (a 21-stage ripple counter, a 32-bit LFSR,
# and that LFSR driving a 32-bit ripple-carry adder of gates), in one run:
#
#   - Voltarix: vtxtool trace FILE --ticks N --final (the native code it
#     makes for a synchronous circuit kept in BUILD_DIR/speed-cache too,
#     emptied at the start: the first run's figure includes making it);
#   - Verilator: the module `vtxtool verilog` exports, built with -O3 into a
#     C++ loop that toggles the clock N times and prints the TERMINALs (built
#     once and kept in BUILD_DIR/speed-cache);
#   - Icarus Verilog: the module with the testbench `vtxtool verilog
#     --testbench N` writes, changed to print only the last tick.
#
# Each tool's final outputs must equal what vtxtool trace prints, or the
# script stops. Each figure is the median of REPEATS runs of the whole
# process, less the median of the same tool with 0 ticks (start-up, loading),
# divided by N. Prints ns per tick for each tool and the ratios.
#
#   tools/measure_speed.sh [-n TICKS] [-r REPEATS] [-i ICARUS_TICKS] [BUILD_DIR]
#
#   -n TICKS         clock toggles for vtxtool and Verilator (default 2097152 = 2^21)
#   -r REPEATS       runs of each measurement (default 7)
#   -i ICARUS_TICKS  toggles for Icarus, which is far slower (default TICKS / 8)
set -euo pipefail

ticks=2097152
repeats=7
icarus_ticks=
while getopts "n:r:i:" opt; do
  case $opt in
    n) ticks=$OPTARG ;;
    r) repeats=$OPTARG ;;
    i) icarus_ticks=$OPTARG ;;
    *) sed -n '2,23p' "$0" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -le 1 ] || { sed -n '2,23p' "$0" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "${1:-$root/build}")
vtxtool=$build/vtxtool
[ -x "$vtxtool" ] || { echo "no $vtxtool: build first" >&2; exit 2; }
icarus_ticks=${icarus_ticks:-$((ticks / 8))}
cache=$build/speed-cache
mkdir -p "$cache"
# vtxtool keeps the code it makes in $XDG_CACHE_HOME/voltarix.
export XDG_CACHE_HOME=$cache/vtxtool
rm -rf "$XDG_CACHE_HOME"
mkdir -p "$XDG_CACHE_HOME"
work=$(mktemp -d /tmp/voltarix-speed-XXXXXX)
trap 'rm -rf "$work"' EXIT

have() { command -v "$1" >/dev/null 2>&1; }

# The median wall time in ns of REPEATS runs of a command (its output kept
# in $work/out from the last run).
median_ns() {
  local times=() start end
  for ((k = 0; k < repeats; k++)); do
    start=$(date +%s%N)
    "$@" >"$work/out"
    end=$(date +%s%N)
    times+=($((end - start)))
  done
  printf '%s\n' "${times[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}

# ns per tick from the medians at N and at 0 ticks.
per_tick() { awk -v a="$1" -v b="$2" -v n="$3" 'BEGIN { v = (a - b) / n; printf "%.1f", v < 0 ? 0 : v }'; }

# The Verilator harness for a module: its clocks start false (as the
# circuits' CLOCKs do), each tick toggles them all, and the last line is
# "N,T1,T2,..." in the order of the module's outputs, which is the order of
# vtxtool trace's columns.
verilator_sim() {  # verilator_sim NAME FILE.v -> prints the simulator's path
  local name=$1 source=$2 key dir
  key=$( (cat "$source"; verilator --version; echo harness-1) | sha256sum | cut -c1-16)
  dir=$cache/verilator-$name-$key
  if [ ! -x "$dir/obj_dir/sim" ]; then
    rm -rf "$dir"
    mkdir -p "$dir"
    cp "$source" "$dir/$name.v"
    local inputs outputs
    inputs=$(sed -n 's/^  input wire \([A-Za-z0-9_]*\).*/\1/p' "$source")
    outputs=$(sed -n 's/^  output wire \([A-Za-z0-9_]*\).*/\1/p' "$source")
    {
      echo "#include <cstdio>"
      echo "#include <cstdlib>"
      echo "#include \"V$name.h\""
      echo "#include \"verilated.h\""
      echo "int main(int argc, char** argv) {"
      echo "  const unsigned long long n = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 0;"
      echo "  VerilatedContext context;"
      echo "  V$name m{&context};"
      for i in $inputs; do echo "  m.$i = 0;"; done
      echo "  m.eval();"
      echo "  for (unsigned long long t = 0; t < n; ++t) {"
      for i in $inputs; do echo "    m.$i = !m.$i;"; done
      echo "    m.eval();"
      echo "  }"
      echo "  std::printf(\"%llu\", n);"
      for o in $outputs; do echo "  std::printf(\",%d\", static_cast<int>(m.$o));"; done
      echo "  std::printf(\"\\n\");"
      echo "  m.final();"
      echo "}"
    } >"$dir/harness.cpp"
    (cd "$dir" && verilator --cc --exe --build -O3 --x-assign fast --x-initial fast -Wno-fatal -Wno-lint -Wno-style \
      -CFLAGS -O3 -MAKEFLAGS "OPT_FAST=-O3 OPT_SLOW=-O3 OPT_GLOBAL=-O3" --top-module "$name" "$name.v" harness.cpp \
      -o sim >build.log 2>&1) ||
      { echo "Verilator could not build $name (see $dir/build.log)" >&2; exit 1; }
  fi
  echo "$dir/obj_dir/sim"
}

icarus_sim() {  # icarus_sim NAME FILE.VTX N -> prints the compiled testbench's path
  local name=$1 file=$2 n=$3 key dir
  "$vtxtool" verilog "$file" --testbench "$n" -o "$work/$name.v"
  # Only the last tick's line: the figure is the simulation, not the printing.
  grep -q '      #1 \$display(' "$work/$name.v" || { echo "the testbench's form changed: adapt $0" >&2; exit 1; }
  sed -i "s/^      #1 \\\$display(/      #1 if (tick == 64'd$n) \$display(/" "$work/$name.v"
  key=$( (cat "$work/$name.v"; iverilog -V 2>&1 | head -n 1) | sha256sum | cut -c1-16)
  dir=$cache/icarus-$name-$key
  if [ ! -f "$dir/sim.vvp" ]; then
    mkdir -p "$dir"
    iverilog -g2005 -o "$dir/sim.vvp" "$work/$name.v" || { echo "Icarus could not compile $name" >&2; exit 1; }
  fi
  echo "$dir/sim.vvp"
}

echo "ns per clock toggle (tick): median of $repeats runs less start-up;" \
  "$ticks ticks (Icarus $icarus_ticks); $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-10s %5s %10s %10s %10s %10s %14s %14s\n' circuit rows Voltarix "(1st run)" Verilator Icarus \
  "Verilator/us" "Icarus/us"
for name in RIPPLE21 LFSR32 ADDER32; do
  file=$root/bench/circuits/$name.VTX
  rows=$(head -n 1 "$file" | tr -d '\r')

  # Voltarix
  start=$(date +%s%N)
  "$vtxtool" trace "$file" --ticks "$ticks" --final --format csv >"$work/expected"
  first=$(($(date +%s%N) - start))
  a=$(median_ns "$vtxtool" trace "$file" --ticks "$ticks" --final --format csv)
  b=$(median_ns "$vtxtool" trace "$file" --ticks 0 --final --format csv)
  ours=$(per_tick "$a" "$b" "$ticks")
  first=$(per_tick "$first" "$b" "$ticks")

  vl=-
  if have verilator; then
    "$vtxtool" verilog "$file" -o "$work/$name.v"
    sim=$(verilator_sim "$name" "$work/$name.v")
    "$sim" "$ticks" >"$work/vl"
    if [ "$(tail -n 1 "$work/vl")" != "$(tail -n 1 "$work/expected")" ]; then
      echo "$name: Verilator ends with $(tail -n 1 "$work/vl")" >&2
      echo "$name: vtxtool trace ends with $(tail -n 1 "$work/expected")" >&2
      exit 1
    fi
    a=$(median_ns "$sim" "$ticks")
    b=$(median_ns "$sim" 0)
    vl=$(per_tick "$a" "$b" "$ticks")
  fi

  ic=-
  if have iverilog && have vvp; then
    vvp_file=$(icarus_sim "$name" "$file" "$icarus_ticks")
    zero_file=$(icarus_sim "$name" "$file" 0)
    "$vtxtool" trace "$file" --ticks "$icarus_ticks" --all --final --format csv >"$work/expected-all"
    vvp -n "$vvp_file" | grep -v '^VCD info' >"$work/ic" || true
    if ! diff -q "$work/ic" "$work/expected-all" >/dev/null; then
      echo "$name: Icarus prints otherwise than vtxtool trace --all --final:" >&2
      diff "$work/ic" "$work/expected-all" >&2 || true
      exit 1
    fi
    a=$(median_ns vvp -n "$vvp_file")
    b=$(median_ns vvp -n "$zero_file")
    ic=$(per_tick "$a" "$b" "$icarus_ticks")
  fi

  ratio() {  # how many times faster Voltarix is than the other (below 1: slower)
    [ "$1" = - ] && { echo -; return; }
    awk -v them="$1" -v us="$ours" 'BEGIN { if (us <= 0) print "-"; else printf "%.2fx", them / us }'
  }
  printf '%-10s %5s %10s %10s %10s %10s %14s %14s\n' "$name" "$rows" "$ours" "($first)" "$vl" "$ic" \
    "$(ratio "$vl")" "$(ratio "$ic")"
done
echo "Verilator/us, Icarus/us: their ns per tick over ours (above 1: Voltarix is faster)."
echo "(1st run): Voltarix's first run, which makes the native code of a synchronous circuit."
