#!/bin/sh
# Checks that the folders of src/ form one-way layers: a file includes only
# headers of its own folder or of a folder below it (src/README.md lists
# them). Prints every include that reaches up and fails if there is any.
# Usage: tools/check_layers.sh [SRC_DIR]
set -eu
src=${1:-$(dirname "$0")/../src}
# Lowest first.
layers="model platform display io ui shell analysis programs"

rank() {
  n=0
  for l in $layers; do
    [ "$l" = "$1" ] && { echo $n; return; }
    n=$((n + 1))
  done
  echo -1
}

bad=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  own=$(rank "$folder")
  if [ "$own" -lt 0 ]; then
    echo "src/$folder: a folder that is not a layer (add it to src/README.md and here)"
    bad=1
    continue
  fi
  # Subfolders (a program's own sources) belong to their layer.
  find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) | sort | while IFS= read -r file; do
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z_]*/' "$file" | while IFS= read -r line; do
      target=$(printf '%s\n' "$line" | sed 's/.*include[[:space:]]*"\([a-z_]*\)\/.*/\1/')
      other=$(rank "$target")
      if [ "$other" -lt 0 ] || [ "$other" -gt "$own" ]; then
        echo "src/${file#"$src"/}:${line%%:*}: includes $target/, which is not below $folder/"
      fi
    done
  done
done >"${TMPDIR:-/tmp}/check_layers.$$"
if [ -s "${TMPDIR:-/tmp}/check_layers.$$" ]; then bad=1; fi
cat "${TMPDIR:-/tmp}/check_layers.$$"
rm -f "${TMPDIR:-/tmp}/check_layers.$$"
[ "$bad" -eq 0 ] && echo "layers: every include goes down ($layers)"
exit "$bad"
