#!/usr/bin/env bash
# Measures the browser page in headless chromium and prints its figures
# beside the desktop's (web/test/measure_page.mjs): the first frame on
# first visits and from the service worker's cache, with when the program,
# its wasm and its data were asked for; the page's main thread over 10 s with
# nothing happening; and a main-loop pass of two 500-row circuits whose
# clock ticks on every pass (the page's main-thread time and a frame shown),
# beside the desktop's CPU for the same pass (voltarix_bench,
# BM_h_MainLoopPass500DesktopWindow and ...SpreadDesktopWindow); and the
# frames shown while the pointer moves over an example whose clock runs.
# Nothing is asserted; on a machine shared with other work the figures move.
#
#   tools/measure_page.sh [--runs N] [--only first|idle|pass|frames] [BUILD_DIR]
#
#   --runs N    first frames measured N times each (default 5), the others up to 3
#   --only      one of them
#   BUILD_DIR   the browser build (default build-web); the native one is
#               build/ (or VOLTARIX_NATIVE_BUILD)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
args=() build=
while [ $# -gt 0 ]; do
  case $1 in
    --runs|--only)
      [ $# -ge 2 ] || { echo "$1 needs a value" >&2; exit 2; }
      args+=("$1" "$2"); shift ;;
    -h|--help) sed -n '2,19p' "$0"; exit 0 ;;
    -*) echo "unknown option $1 (see --help)" >&2; exit 2 ;;
    *) build=$1 ;;
  esac
  shift
done
build=${build:-$root/build-web}
native=${VOLTARIX_NATIVE_BUILD:-$root/build}

(cd "$root/web/test" && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; })
"$root/tools/build_web.sh" "$build" >/dev/null
if [ ! -f "$native/build.ninja" ]; then
  cmake -S "$root" -B "$native" -G Ninja >/dev/null
fi
ninja -C "$native" -j2 voltarix_bench artwork_copy >/dev/null
cd "$root/web/test"
VOLTARIX_WEB_DIR="$build/web" VOLTARIX_NATIVE_BUILD="$native" exec node measure_page.mjs "${args[@]}"
