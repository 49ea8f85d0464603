#!/usr/bin/env bash
# Builds Voltarix for the browser into BUILD_DIR/web (default build-web/web)
# with Debian's emscripten, and with --serve serves it on 127.0.0.1.
#
#   tools/build_web.sh [--install] [--serve [PORT]] [BUILD_DIR]
#
#   --install   apt-get install emscripten first (when emcc is missing)
#   --serve     then serve BUILD_DIR/web on http://127.0.0.1:PORT/ (default 8080)
#               until Ctrl+C
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
install=0 serve=0 port=8080 build=
while [ $# -gt 0 ]; do
  case $1 in
    --install) install=1 ;;
    --serve)
      serve=1
      if [ $# -gt 1 ] && [[ $2 =~ ^[0-9]+$ ]]; then port=$2; shift; fi
      ;;
    -h|--help) sed -n '2,11p' "$0"; exit 0 ;;
    *) build=$1 ;;
  esac
  shift
done
build=${build:-$root/build-web}

if ! command -v emcc >/dev/null 2>&1; then
  if [ $install -eq 1 ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends emscripten cmake ninja-build
  else
    echo "emcc not found: run with --install, or apt-get install emscripten" >&2
    exit 1
  fi
fi

# Debian's emscripten finds its JavaScript tools (for -O2) through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# Its system libraries come prebuilt; nothing is downloaded.
export EM_FROZEN_CACHE=${EM_FROZEN_CACHE:-1}

if [ ! -f "$build/build.ninja" ]; then
  emcmake cmake -S "$root/web" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log" >&2; exit 1; }
  rm -f "$build.configure.log"
fi
ninja -C "$build" -j2
# What a first visit downloads (fflate.js only when a .zip is made), in
# bytes as built and as gzip -9 sends them.
sizes() {
  local raw=0 packed=0 f
  for f in "$@"; do
    raw=$((raw + $(stat -c %s "$f")))
    packed=$((packed + $(gzip -9c "$f" | wc -c)))
  done
  echo "$raw bytes, $packed gzipped"
}
web=$build/web
echo "built: $web: wasm $(sizes "$web/voltarix.wasm"); voltarix.js $(sizes "$web/voltarix.js");" \
  "data $(sizes "$web/voltarix.data"); the whole first visit $(sizes "$web"/voltarix.{wasm,js,data} \
  "$web"/index.html "$web"/sw.js "$web"/manifest.webmanifest "$web"/voltarix.png)"

if [ $serve -eq 1 ]; then
  echo "serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$build/web" "$port"
fi
