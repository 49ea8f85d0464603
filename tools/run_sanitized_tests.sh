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
asan_common+=":check_initialization_order=1:strict_init_order=1:detect_invalid_pointer_pairs=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:report_error_type=1"
# SDL and the audio/video drivers it loads keep memory until exit on purpose;
# those reports would say nothing about our code. The suppressions name only
# the libraries, never our own functions.
suppressions=$(mktemp)
trap 'rm -f "$suppressions"' EXIT
cat >"$suppressions" <<'EOF'
leak:libSDL2
leak:libdbus
leak:libX11
leak:libpulse
leak:libasound
leak:libfontconfig
EOF
export LSAN_OPTIONS="suppressions=$suppressions:print_suppressions=0"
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

# Every test of the normal build runs here; none is excluded. The desktop
# tests use SDL's dummy video and disk audio drivers, which work under ASan.
ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
