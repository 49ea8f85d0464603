#!/usr/bin/env bash
# The examples are made by the program itself: rebuilding them from their
# scripts must give the committed files byte for byte.
set -euo pipefail
build=$1
src=$(cd "$(dirname "$0")/.." && pwd)
out=$(mktemp -d)
export XDG_STATE_HOME=$out/state  # a recovery journal of its own
trap 'rm -rf "$out"' EXIT
python3 "$src/tools/make_examples.py" "$build" "$out" >/dev/null
for f in "$out"/*.VTX; do
  cmp "$f" "$src/examples/$(basename "$f")"
done
for f in "$out"/scripts/*.txt; do
  cmp "$f" "$src/examples/scripts/$(basename "$f")"
done
echo "examples match"
