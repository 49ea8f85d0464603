#!/usr/bin/env bash
# End-to-end tests of vtxtool on the example circuits and on broken files.
#   e2e.sh VTXTOOL SOURCE_DIR
set -uo pipefail
vtxtool=$1
src=$2
"$vtxtool" table "$src/examples/HALFADD.VTX" >/dev/null
