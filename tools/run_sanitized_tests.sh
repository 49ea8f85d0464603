#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer in
# build-asan and runs the whole CTest suite under them. Any sanitizer report
# ends the process that made it with a failure, so it fails its test.
#   tools/run_sanitized_tests.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VOLTARIX_ASAN_BUILD:-build-asan}
jobs=${VOLTARIX_JOBS:-2}

# halt_on_error: the first report ends the process (UBSan already cannot
# recover: -fno-sanitize-recover=all). abort_on_error stays off so the exit
# status is the sanitizer's own and CTest sees a failure, not a signal that a
# test harness might interpret. Leak checking is switched on below if it works.
asan_common="halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
asan_common+=":check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:report_error_type=1"
export ASAN_OPTIONS="$asan_common:detect_leaks=0"

cmake -S . -B "$build" -G Ninja -DVOLTARIX_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$jobs"

# LeakSanitizer stops the process with ptrace to scan it; where that is not
# allowed (some containers) it dies with a fatal error of its own, which would
# fail every test for a reason that is not ours. Probe once with a binary we
# just built and say loudly when leak checking is off.
if ASAN_OPTIONS="$asan_common:detect_leaks=1" "$build/voltarix_tests" --gtest_list_tests >/dev/null 2>"$build/lsan-probe.log"; then
  export ASAN_OPTIONS="$asan_common:detect_leaks=1"
  echo "run_sanitized_tests: ASan + UBSan, leak checking on"
elif grep -q "LeakSanitizer has encountered a fatal error" "$build/lsan-probe.log"; then
  echo "run_sanitized_tests: WARNING: LeakSanitizer cannot run here (ptrace refused); leak checking off" >&2
else
  cat "$build/lsan-probe.log" >&2
  echo "run_sanitized_tests: the test binary fails under the sanitizers before any test runs" >&2
  exit 1
fi

# Every test of the normal build runs here; none is excluded and no leak is
# suppressed. The desktop tests use SDL's dummy video and disk audio drivers
# (and Xvfb), which run clean under ASan and LeakSanitizer.
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
