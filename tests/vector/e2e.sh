#!/usr/bin/env bash
# vtxtool's vector pictures as real renderers draw them: every example, in
# both palettes and with the report options, rendered as SVG and PDF,
# rasterised by librsvg (rsvg-convert) and poppler (pdftoppm) at their own
# size must be render's PNG pixel for pixel, and at four times their size the
# PNG at scale 4, in the palette's colours only (no blurred edge). The
# timing diagram's vectors must rasterise with sharp waves and keep their
# names as text. The README's picture must be what render makes of it.
#
#   e2e.sh VTXTOOL SOURCE_DIR
#
# Needs rsvg-convert (librsvg2-bin), pdftoppm and pdftotext (poppler-utils)
# and ImageMagick's compare and convert (tools/setup-debian.sh installs them).
set -uo pipefail
export LC_ALL=C
vtxtool=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
checks=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
for tool in rsvg-convert pdftoppm pdftotext compare convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (tools/setup-debian.sh installs it)" >&2; exit 1; }
done

# differing A B: how many pixels differ (ImageMagick's absolute error count).
differing() { compare -metric AE "$1" "$2" null: 2>&1; }
# colours FILE: its distinct colours, one a line, as #RRGGBB (fully opaque
# pixels only; a pixel that is not is reported as "alpha").
colours() {
  [ "$(convert "$1" -format '%[opaque]' info:)" = True ] || echo alpha
  convert "$1" -alpha off -depth 8 -unique-colors txt:- | awk 'NR > 1 { print $3 }' | sort -u
}
same_pixels() {  # WHAT EXPECTED.png GOT.png
  checks=$((checks + 1))
  local d
  d=$(differing "$2" "$3")
  [ "$d" = 0 ] || fail "$1: $d pixels differ from $(basename "$2")"
}
palette_only() {  # WHAT PALETTE_SOURCE.png GOT.png
  checks=$((checks + 1))
  local extra
  extra=$(comm -13 <(colours "$2") <(colours "$3"))
  [ -z "$extra" ] || fail "$1: colours outside the palette (a blurred edge): $(echo $extra | head -c 200)"
}
# sharp WHAT 1x.png 4x.png GOT.png: at 4x the picture is the PNG at scale 4,
# which has only the palette's colours; when it is not, say which colours
# came in as well.
sharp() {
  checks=$((checks + 1))
  local d
  d=$(differing "$3" "$4")
  [ "$d" = 0 ] && return
  fail "$1: $d pixels differ from $(basename "$3")"
  palette_only "$1" "$2" "$4"
}

# check_render NAME FILE OPTIONS...: PNG, SVG and PDF of one picture agree at
# 1x and at 4x.
check_render() {
  local name=$1 file=$2
  shift 2
  local base=$work/$name
  "$vtxtool" render "$file" "$@" -o "$base.png" || { fail "$name: render to PNG failed"; return; }
  "$vtxtool" render "$file" "$@" -o "$base.svg" || { fail "$name: render to SVG failed"; return; }
  "$vtxtool" render "$file" "$@" -o "$base.pdf" || { fail "$name: render to PDF failed"; return; }
  "$vtxtool" render "$file" "$@" --scale 4 -o "$base.x4.png" || { fail "$name: render at scale 4 failed"; return; }
  rsvg-convert "$base.svg" -o "$base.svg.png" || fail "$name: rsvg-convert refused the SVG"
  rsvg-convert -z 4 "$base.svg" -o "$base.svg.x4.png" || fail "$name: rsvg-convert refused the SVG at 4x"
  pdftoppm -r 72 -png -singlefile "$base.pdf" "$base.pdf" || fail "$name: pdftoppm refused the PDF"
  pdftoppm -r 288 -png -singlefile "$base.pdf" "$base.pdf.x4" || fail "$name: pdftoppm refused the PDF at 4x"
  same_pixels "$name SVG at 1x" "$base.png" "$base.svg.png"
  same_pixels "$name PDF at 1x" "$base.png" "$base.pdf.png"
  sharp "$name SVG at 4x" "$base.png" "$base.x4.png" "$base.svg.x4.png"
  sharp "$name PDF at 4x" "$base.png" "$base.x4.png" "$base.pdf.x4.png"
}

sizes=""
for file in "$src"/examples/*.VTX; do
  name=$(basename "$file" .VTX)
  for palette in classic safe; do
    check_render "$name-$palette" "$file" --palette "$palette"
    size=$(stat -c %s "$work/$name-$palette.svg")
    sizes+="$name ($palette) $size bytes; "
    checks=$((checks + 1))
    [ "$size" -lt 20480 ] || fail "$name-$palette.svg is $size bytes, over 20 KB"
  done
done
echo "SVG sizes: $sizes"
check_render counter-grid "$src/examples/COUNTER4.VTX" --grid
check_render counter-report "$src/examples/COUNTER4.VTX" --grid --palette safe --crop
check_render latch-no-bar "$src/examples/LATCH.VTX" --no-bar

# The cuts: sizes of the pictures.
checks=$((checks + 1))
[ "$(convert "$work/latch-no-bar.png" -format %wx%h info:)" = 640x467 ] || fail "--no-bar is not 640 x 467"
checks=$((checks + 1))
crop=$(convert "$work/counter-report.png" -format %wx%h info:)
[ "$crop" != 640x480 ] && [ "$crop" != 640x467 ] || fail "--crop cut nothing ($crop)"

# .svgz is the same SVG, gzipped; --format wins over the name.
checks=$((checks + 1))
"$vtxtool" render "$src/examples/HALFADD.VTX" -o "$work/half.svg" &&
  "$vtxtool" render "$src/examples/HALFADD.VTX" -o "$work/half.SVGZ" &&
  gzip -dc "$work/half.SVGZ" >"$work/half.unzipped.svg" &&
  cmp -s "$work/half.unzipped.svg" "$work/half.svg" || fail ".svgz is not the SVG gzipped"
checks=$((checks + 1))
"$vtxtool" render "$src/examples/HALFADD.VTX" --format pdf -o "$work/half.picture" &&
  [ "$(head -c 5 "$work/half.picture")" = "%PDF-" ] || fail "--format pdf did not write a PDF"
checks=$((checks + 1))
"$vtxtool" render "$src/examples/HALFADD.VTX" --format svg -o "$work/half.png" &&
  [ "$(head -c 4 "$work/half.png")" = "<svg" ] || fail "--format svg did not write an SVG"
checks=$((checks + 1))
out=$("$vtxtool" render "$src/examples/HALFADD.VTX" --format gif -o "$work/x.gif" 2>&1)
[ $? = 2 ] && [[ $out == *'--format is png, svg or pdf, not "gif"'* ]] || fail "--format gif: $out"
checks=$((checks + 1))
out=$("$vtxtool" render "$src/examples/HALFADD.VTX" -o "$work/no/such/folder.svg" 2>&1)
[ $? = 2 ] && [ "$out" = "vtxtool render: cannot write $work/no/such/folder.svg: no such folder $work/no/such" ] ||
  fail "an SVG that cannot be written: $out"

# The timing diagram: the names as text, the waves sharp.
"$vtxtool" trace "$src/examples/COUNTER4.VTX" --ticks 40 --all --final --palette safe \
  --png "$work/trace.png" --svg "$work/trace.svg" --pdf "$work/trace.pdf" >/dev/null ||
  fail "trace to PNG, SVG and PDF failed"
checks=$((checks + 1))
pdftotext "$work/trace.pdf" "$work/trace.txt" || fail "pdftotext refused the diagram"
for name in CLK1 Q0 Q3 FF4; do
  grep -q ">$name</text>" "$work/trace.svg" || fail "the diagram's SVG has no text $name"
  grep -qx "$name" "$work/trace.txt" || fail "the diagram's PDF has no text $name"
done
checks=$((checks + 1))
[ "$(convert "$work/trace.png" -format %wx%h info:)" = "$(rsvg-convert "$work/trace.svg" | convert - -format %wx%h info:)" ] ||
  fail "the diagram's SVG is not the size of its PNG"
# Without its words, the diagram at 4x shows only the palette's colours.
sed '/<g font-family/,/<\/g>/d' "$work/trace.svg" >"$work/shapes.svg"
rsvg-convert -z 4 "$work/shapes.svg" -o "$work/shapes.x4.png" || fail "rsvg-convert refused the diagram"
"$vtxtool" render "$src/examples/COUNTER4.VTX" --palette safe -o "$work/safe-palette.png"
palette_only "the diagram's shapes at 4x" "$work/safe-palette.png" "$work/shapes.x4.png"
checks=$((checks + 1))
"$vtxtool" trace "$src/examples/COUNTER4.VTX" --ticks 3000 --final --svg "$work/long.svgz" >/dev/null &&
  gzip -dc "$work/long.svgz" >"$work/long.svg" &&
  grep -q "ticks 0 to 2048 of 3000" "$work/long.svg" || fail "a long trace's SVG does not show 2048 ticks"

# The README's picture is what render makes of its circuit.
checks=$((checks + 1))
"$vtxtool" render "$src/docs/ADDER.VTX" --grid -o "$work/screenshot.svg" &&
  cmp -s "$work/screenshot.svg" "$src/docs/screenshot.svg" ||
  fail "docs/screenshot.svg is not what render makes: vtxtool render docs/ADDER.VTX --grid -o docs/screenshot.svg"

if [ "$failures" != 0 ]; then
  echo "$failures of $checks checks failed" >&2
  exit 1
fi
echo "vector pictures: $checks checks passed"
