#!/usr/bin/env bash
# Installs everything Voltarix needs to build, test and run on Debian 12.
set -euo pipefail
# libcairo2-dev, libfontconfig-dev, zlib1g-dev and fonts-dejavu-core:
# vtxtool's PDF and .svgz pictures; librsvg2-bin and poppler-utils: the tests
# that rasterise them.
packages=(cmake ninja-build g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev libbenchmark-dev iverilog verilator jq
          libpng-dev libsqlite3-dev sqlite3 pkg-config libsdl2-dev xvfb xdotool imagemagick x11-utils strace openbox
          libcairo2-dev libfontconfig-dev zlib1g-dev fonts-dejavu-core librsvg2-bin poppler-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm (for the WaveDrom test's wavedrom-cli), unless a Node.js with its own npm is there.
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" = 0 ] || sudo_cmd=sudo
  $sudo_cmd apt-get update -qq
  $sudo_cmd env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
