#!/usr/bin/env bash
# vtxtool trace --wavedrom, read back through WaveDrom itself: the examples
# (every signal, clocks included) and a circuit whose names need escaping are
# traced (one with buttons pressed along the way), the JSON is drawn by the
# wavedrom-cli package from npm, and the names and levels in its drawing must
# equal trace's values.
#
#   check.sh VTXTOOL SOURCE_DIR WORK_DIR
#
# wavedrom-cli is installed with `npm ci` from this folder's package-lock.json
# into WORK_DIR (a folder of the build), with npm's cache there too; it is
# installed again only when the lock file changes.
set -uo pipefail
export LC_ALL=C.UTF-8
vtxtool=$1
src=$2
install=$3/wavedrom-cli
here=$src/tests/wavedrom
command -v npm >/dev/null && command -v node >/dev/null || { echo "FAIL: node and npm are needed" >&2; exit 1; }

mkdir -p "$install"
if ! cmp -s "$here/package-lock.json" "$install/package-lock.json" || [ ! -x "$install/node_modules/.bin/wavedrom-cli" ]; then
  cp "$here/package.json" "$here/package-lock.json" "$install/"
  (cd "$install" && HOME="$install" npm_config_cache="$install/.npm" npm_config_update_notifier=false \
    npm ci --no-audit --no-fund --loglevel=error) || { echo "FAIL: npm ci of wavedrom-cli failed" >&2; exit 1; }
fi
cli=$install/node_modules/.bin/wavedrom-cli

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A clock feeding a terminal labelled ü"\x (code page 437 0x81, a quote, a
# backslash): the name must reach WaveDrom as it is.
printf '3\r\n11\t40\t100\t-1\t-1\t-1\r\n12\t100\t100\t0\t-1\t-1\r\n16\t112\t100\t30812\t0\t8833\r\n' >"$work/NAMES.VTX"

failures=0
checks=0
for file in "$src"/examples/*.VTX "$work/NAMES.VTX"; do
  name=$(basename "$file" .VTX)
  checks=$((checks + 1))
  if ! "$vtxtool" trace "$file" --ticks 24 --all --format csv --wavedrom "$work/$name.json" >"$work/$name.csv" \
    2>"$work/$name.err"; then
    echo "FAIL: vtxtool trace $file --wavedrom failed" >&2
    failures=$((failures + 1))
    continue
  fi
  node "$here/check.mjs" "$cli" "$work/$name.json" "$work/$name.csv" || failures=$((failures + 1))
done
# Buttons pressed along the way: the waves follow the presses as the table does.
checks=$((checks + 1))
pressed=(--press E@1,3 --press d@2)
if "$vtxtool" trace "$src/examples/LATCH.VTX" --ticks 6 "${pressed[@]}" --all --format csv \
  --wavedrom "$work/PRESSED.json" >"$work/PRESSED.csv" 2>"$work/PRESSED.err"; then
  node "$here/check.mjs" "$cli" "$work/PRESSED.json" "$work/PRESSED.csv" || failures=$((failures + 1))
  # ... and they are not the waves of the trace without them.
  "$vtxtool" trace "$src/examples/LATCH.VTX" --ticks 6 --all --wavedrom "$work/UNPRESSED.json" >/dev/null 2>&1 &&
    ! cmp -s "$work/PRESSED.json" "$work/UNPRESSED.json" ||
    { echo "FAIL: the presses changed nothing in the WaveDrom file" >&2; failures=$((failures + 1)); }
else
  echo "FAIL: vtxtool trace --press ... --wavedrom failed: $(cat "$work/PRESSED.err")" >&2
  failures=$((failures + 1))
fi
checks=$((checks + 1))
grep -qF '"name": "ü\"\\x"' "$work/NAMES.json" || { echo "FAIL: the name is not escaped as JSON: $(cat "$work/NAMES.json")" >&2; failures=$((failures + 1)); }

if [ "$failures" != 0 ]; then
  echo "$failures of $checks checks failed" >&2
  exit 1
fi
echo "WaveDrom: $checks checks passed"
