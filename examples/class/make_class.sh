#!/usr/bin/env bash
# Makes the sample class of half adders from examples/HALFADD.VTX by editing
# its numbers, the way a student's file would differ from the model answer:
#   ALICE.VTX  correct, the whole circuit placed 40 pixels further right and down
#   BORIS.VTX  correct, saved with both buttons pressed
#   CHLOE.VTX  wrong: an OR gate (type 2) where the carry needs an AND (type 1)
#   DAVID.VTX  broken: the XOR gate's type typed as 71
#   make_class.sh [OUTPUT_FOLDER]   (default: this folder)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here}
model=$here/../HALFADD.VTX

# edit ROW FIELD VALUE ...: sets field FIELD (1 = type ... 6 = state) of object
# ROW (0 = the first object); every line keeps its CR LF.
edit() {
  awk -v edits="$*" 'BEGIN { FS = OFS = "\t"; n = split(edits, e, " ") }
    { sub(/\r$/, "") }
    NR > 1 { for (i = 1; i + 2 <= n; i += 3) if (NR - 2 == e[i]) $(e[i + 1]) = e[i + 2] }
    { printf "%s\r\n", $0 }' "$model"
}

# shift DX DY: moves every object.
shift_all() {
  awk -v dx="$1" -v dy="$2" 'BEGIN { FS = OFS = "\t" }
    { sub(/\r$/, "") }
    NR > 1 { $2 += dx; $3 += dy }
    { printf "%s\r\n", $0 }' "$model"
}

shift_all 40 40 >"$out/ALICE.VTX"
edit 0 6 -1 1 6 -1 >"$out/BORIS.VTX"
edit 3 1 2 >"$out/CHLOE.VTX"
edit 2 1 71 >"$out/DAVID.VTX"
