#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for
# a bounded time on its corpus. Any crash, sanitizer report, broken invariant
# or hang (a single input running longer than the timeout) fails the run.
#   tools/run_fuzzers.sh [SECONDS_PER_TARGET] [TARGET...]
# Each target fuzz/fuzz_NAME.cpp starts from fuzz/corpus/NAME/; extra
# libFuzzer flags for one target may be given in fuzz/fuzz_NAME.options (one
# line). New inputs found are kept in build-fuzz/corpus/NAME, crash inputs go
# to build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-60}
shift || true
build=$root/build-fuzz
jobs=${VOLTARIX_JOBS:-2}

targets=()
if [ $# -gt 0 ]; then
  targets=("$@")
else
  for src in fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    case $name in fuzz_draw|fuzz_support) continue;; esac
    targets+=("$name")
  done
fi

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVOLTARIX_FUZZ=ON -DVOLTARIX_DESKTOP=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# artwork_copy puts VOLTARIX.BMP beside the fuzzers, where they load it from.
cmake --build "$build" -j "$jobs" --target artwork_copy "${targets[@]}" >/dev/null

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1"
mkdir -p "$build/artifacts"
for name in "${targets[@]}"; do
  seeds=$root/fuzz/corpus/${name#fuzz_}
  # Inputs found by earlier runs are kept between runs, outside the repository.
  kept=$build/corpus/${name#fuzz_}
  mkdir -p "$kept"
  # The artwork the program ships is the best start for the artwork loader.
  if [ "$name" = fuzz_artwork ]; then cp assets/VOLTARIX.BMP "$kept/shipped.bmp"; fi
  extra=()
  if [ -f "fuzz/$name.options" ]; then read -r -a extra <"fuzz/$name.options"; fi
  echo "== $name: ${seconds}s"
  log=$build/$name.log
  status=0
  # Absolute paths throughout: some targets change their current folder.
  (cd "$build" && "./$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      -print_final_stats=1 -max_len=20000 -artifact_prefix="$build/artifacts/$name-" \
      "${extra[@]}" "$kept" "$seeds") >"$log" 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units|stat::new_units_added|ERROR|SUMMARY|invariant' "$log" || true
  if [ "$status" != 0 ]; then
    tail -n 60 "$log"
    echo "$name failed (status $status); the input is in $build/artifacts/"
    exit 1
  fi
done
