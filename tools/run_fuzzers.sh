#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, ASan, UBSan) and runs each for
# a bounded time on its corpus. Any crash or sanitizer report fails the run.
#   tools/run_fuzzers.sh [SECONDS_PER_TARGET]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DVOLTARIX_FUZZ=ON -DVOLTARIX_DESKTOP=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz --target $(cd fuzz && ls fuzz_*.cpp | sed 's/\.cpp$//' | grep -v -e fuzz_draw -e fuzz_support) >/dev/null
for src in fuzz/fuzz_*.cpp; do
  name=$(basename "$src" .cpp)
  case $name in fuzz_draw|fuzz_support) continue;; esac
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/ 2>/dev/null || true
  echo "== $name: ${seconds}s"
  log=build-fuzz/$name.log
  status=0
  (cd build-fuzz && ./"$name" -max_total_time="$seconds" -print_final_stats=1 -max_len=20000 \
      "$work" ../"$corpus") >"$log" 2>&1 || status=$?
  grep -E 'stat::number_of_executed_units|ERROR|SUMMARY' "$log" || true
  rm -rf "$work"
  if [ "$status" != 0 ]; then
    tail -n 60 "$log"
    echo "$name failed (status $status)"
    exit 1
  fi
done
