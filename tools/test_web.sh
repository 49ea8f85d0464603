#!/usr/bin/env bash
# The browser build's end-to-end test: installs what it needs (Debian's
# emscripten and chromium, playwright-core from npm into web/test), builds the
# page, and runs web/test/e2e.mjs, which serves it on 127.0.0.1 on a free
# port, drives it in headless chromium, and stops the server.
#
#   tools/test_web.sh [BUILD_DIR]      (default: build-web)
#
# It also builds voltarix-headless, vtxtool and the benchmark natively (in
# build/, or VOLTARIX_NATIVE_BUILD): the page's pictures and analyses are
# checked against the first two and its speed reported beside the third.
# Output of a failed run (screenshot, trace, downloads): web/test/output/.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-web}
started=$SECONDS

need=()
command -v emcc >/dev/null 2>&1 || need+=(emscripten)
[ -x /usr/bin/chromium ] || need+=(chromium)
command -v npm >/dev/null 2>&1 || need+=(npm)
command -v ninja >/dev/null 2>&1 || need+=(ninja-build)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q >/dev/null
  apt-get install -y -q --no-install-recommends "${need[@]}" >/dev/null
fi

# playwright-core only: the browser is Debian's, nothing else is downloaded.
(
  cd "$root/web/test"
  if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
  fi
)

"$root/tools/build_web.sh" "$build"

# The native programs the test measures the page against: voltarix-headless
# (the picture a share link must give, with the artwork beside it), vtxtool
# (the truth table and trace) and the benchmark (a main-loop pass).
native=${VOLTARIX_NATIVE_BUILD:-$root/build}
if [ ! -f "$native/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null 2>&1 && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$root" -B "$native" -G Ninja "${launcher[@]}" >/dev/null
fi
ninja -C "$native" -j2 voltarix-headless voltarix_bench vtxtool artwork_copy >/dev/null
export VOLTARIX_NATIVE_BUILD=$native
# The native program the test runs keeps a recovery journal: a fresh one of
# its own, never the user's.
export XDG_STATE_HOME=$(realpath -m "$build/test-state")
rm -rf "$XDG_STATE_HOME"

echo "web test: installed and built in $((SECONDS - started)) s"
# The test serves the page itself, on 127.0.0.1 and a free port, and stops
# the server when it ends. Its last line is the count: "N passed, N failed".
cd "$root/web/test"
VOLTARIX_WEB_DIR="$build/web" exec node e2e.mjs
