#!/usr/bin/env python3
"""Regenerate font6x12.txt from the X11 misc-fixed 6x12 font.

The glyphs come from Debian's xfonts-base ("Public domain font.  Share and
enjoy."). To rebuild the table:

    apt-get install -y --no-install-recommends xfonts-base pcf2bdf
    zcat /usr/share/fonts/X11/misc/6x12.pcf.gz > /tmp/6x12.pcf
    pcf2bdf -o /tmp/6x12.bdf /tmp/6x12.pcf
    python3 extract_font.py /tmp/6x12.bdf > font6x12.txt

The program's text is 8-bit code page 437, so every code is mapped to its
Unicode character and that glyph is taken from the ISO10646 font. A few
glyphs are redrawn afterwards (see OVERRIDES) where the original reads badly
in our use.
"""

import sys

W, H = 6, 12

# Codes 0..31 and 127 are graphic symbols in code page 437, not controls.
CP437_LOW = (
    "\u0000\u263A\u263B\u2665\u2666\u2663\u2660\u2022"
    "\u25D8\u25CB\u25D9\u2642\u2640\u266A\u266B\u263C"
    "\u25BA\u25C4\u2195\u203C\u00B6\u00A7\u25AC\u21A8"
    "\u2191\u2193\u2192\u2190\u221F\u2194\u25B2\u25BC"
)


def cp437_to_unicode(code):
    if code < 32:
        return ord(CP437_LOW[code])
    if code == 127:
        return 0x2302
    return ord(bytes([code]).decode("cp437"))


# Hand-drawn replacements, as rows of '.' (paper) and '#' (ink).
OVERRIDES = {
    # Code 0 is drawn by empty label places: it must stay blank.
    0: ["......"] * 12,
    # The check mark of the Grid item: bolder than the square-root sign that
    # the font offers for this code.
    251: [
        "......",
        "......",
        "......",
        "......",
        ".....#",
        "....##",
        "#..##.",
        "##.##.",
        ".###..",
        "..#...",
        "......",
        "......",
    ],
}


def parse_bdf(path):
    glyphs = {}
    ascent = None
    with open(path, encoding="latin-1") as f:
        lines = iter(f.read().splitlines())
    for line in lines:
        if line.startswith("FONT_ASCENT"):
            ascent = int(line.split()[1])
        if not line.startswith("STARTCHAR"):
            continue
        enc = bbx = None
        rows = []
        for line in lines:
            if line.startswith("ENCODING"):
                enc = int(line.split()[1])
            elif line.startswith("BBX"):
                bbx = [int(v) for v in line.split()[1:5]]
            elif line == "BITMAP":
                for line in lines:
                    if line == "ENDCHAR":
                        break
                    rows.append((int(line, 16), len(line) * 4))
                break
        bw, bh, bx, by = bbx
        cell = [["."] * W for _ in range(H)]
        top = ascent - (bh + by)
        for r, (bits, nbits) in enumerate(rows):
            for c in range(bw):
                if bits >> (nbits - 1 - c) & 1:
                    x, y = bx + c, top + r
                    if 0 <= x < W and 0 <= y < H:
                        cell[y][x] = "#"
        glyphs[enc] = ["".join(row) for row in cell]
    return glyphs


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: extract_font.py 6x12.bdf > font6x12.txt")
    glyphs = parse_bdf(sys.argv[1])
    out = [
        "# Voltarix font: 256 glyphs of 6x12 pixels in code page 437 order.",
        "# Derived from the X11 misc-fixed 6x12 font (Debian package xfonts-base),",
        '# which is marked "Public domain font.  Share and enjoy."',
        "# Regenerate with tools/artwork/extract_font.py, which redraws codes 0 and",
        "# 251.",
        "# Each glyph: a line 'code N U+XXXX', then 12 rows of 6 ('#' = ink).",
    ]
    for code in range(256):
        uni = cp437_to_unicode(code)
        rows = OVERRIDES.get(code) or glyphs.get(uni)
        if rows is None:
            sys.exit(f"no glyph for code {code} (U+{uni:04X})")
        assert len(rows) == H and all(len(r) == W for r in rows)
        out.append(f"code {code} U+{uni:04X}")
        out.extend(rows)
    print("\n".join(out))


if __name__ == "__main__":
    main()
