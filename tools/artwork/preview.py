#!/usr/bin/env python3
"""Look at VOLTARIX.BMP the way the program uses it.

    preview.py VOLTARIX.BMP OUTDIR [SCALE]

Writes OUTDIR/sheet.png (the whole bitmap, enlarged, on a grey grid so that
the rectangles are easy to check) and OUTDIR/screen-*.png: 640 x 480 mock
screens composed from the cut-out pictures the way the program draws them
(top bar, parts and wires, a pull-down menu, the dialogs), enlarged by SCALE
(default 2). Uses only the standard library.
"""

import os
import struct
import sys
import zlib

# Cut-out rectangles (x, y, w, h) of the pictures in the artwork.
PICTURES = {
    "AND": (0, 0, 22, 17),
    "OR": (0, 20, 22, 17),
    "NOT": (0, 40, 22, 17),
    "BUTTON": (0, 60, 22, 17),
    "BUTTON_ON": (0, 80, 22, 17),
    "NAND": (40, 0, 26, 17),
    "NOR": (40, 20, 26, 17),
    "XOR": (40, 40, 26, 17),
    "LATCH": (80, 0, 23, 17),
    "FLIP_FLOP": (80, 20, 23, 17),
    "NODE": (80, 60, 22, 17),
    "CLOCK": (80, 40, 23, 17),
    "TERMINAL": (40, 60, 22, 17),
    "TERMINAL_ON": (40, 80, 22, 17),
    "NAND_DEMORGAN": (280, 20, 26, 17),
    "NOR_DEMORGAN": (280, 0, 26, 17),
    "NOT_DEMORGAN": (280, 40, 22, 17),
    "CLOSE": (120, 0, 15, 13),
    "CLOSE_PRESSED": (140, 0, 15, 13),
    "RADIO_OFF": (140, 20, 9, 9),
    "RADIO_ON": (140, 40, 9, 9),
    "RADIO_OFF_PRESSED": (150, 20, 9, 9),
    "RADIO_ON_PRESSED": (150, 40, 9, 9),
    "FRAME_BL": (160, 38, 12, 30),
    "FRAME_B": (173, 38, 6, 30),
    "FRAME_BR": (201, 38, 12, 30),
    "FRAME_L": (160, 25, 12, 12),
    "FRAME_R": (201, 25, 12, 12),
    "FRAME_TL": (160, 0, 12, 24),
    "FRAME_T": (173, 0, 6, 24),
    "FRAME_TR": (215, 0, 30, 24),
    "FIELD_L": (180, 38, 6, 30),
    "FIELD_M": (187, 38, 6, 30),
    "FIELD_R": (194, 38, 6, 30),
    "BUTTON_YES": (140, 70, 42, 14),
    "BUTTON_NO": (186, 70, 42, 14),
    "BUTTON_CANCEL": (232, 70, 42, 14),
    "BUTTON_PRINT": (232, 40, 42, 14),
    "BUTTON_YES_PRESSED": (140, 85, 42, 14),
    "BUTTON_NO_PRESSED": (186, 85, 42, 14),
    "BUTTON_CANCEL_PRESSED": (232, 85, 42, 14),
    "BUTTON_PRINT_PRESSED": (232, 55, 42, 14),
}

WIDTH = {"AND": 22, "OR": 22, "NOT": 22, "BUTTON": 22, "NAND": 26, "NOR": 26,
         "XOR": 26, "LATCH": 22, "FLIP_FLOP": 22, "NODE": 4, "CLOCK": 22,
         "TERMINAL": 4, "NAND_DEMORGAN": 26, "NOR_DEMORGAN": 26,
         "NOT_DEMORGAN": 22}


def read_bmp(path):
    data = open(path, "rb").read()
    w, h = struct.unpack_from("<ii", data, 18)
    pal = [tuple(data[54 + 4 * i + k] for k in (2, 1, 0)) for i in range(256)]
    pix = [[0] * w for _ in range(h)]
    for i in range(h):
        row = data[1078 + i * w:1078 + (i + 1) * w]
        pix[h - 1 - i] = list(row)
    return pal, pix


def write_png(path, rgb_rows):
    h, w = len(rgb_rows), len(rgb_rows[0])
    raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in rgb_rows)

    def chunk(tag, body):
        return (struct.pack(">I", len(body)) + tag + body +
                struct.pack(">I", zlib.crc32(tag + body)))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def scaled(rows, s):
    out = []
    for row in rows:
        big = [p for p in row for _ in range(s)]
        out.extend([big] * s)
    return out


class Screen:
    """Just enough of the program's drawing to compose a screen."""

    def __init__(self, art, pal):
        self.art, self.pal = art, pal
        self.pix = [[0] * 640 for _ in range(480)]
        self.x = self.y = self.margin = 0
        self.ink, self.paper = 0, 15

    def plot(self, x, y, c):
        if 0 <= x < 640 and 0 <= y < 480:
            self.pix[y][x] = c

    def image(self, name, x, y, transparent):
        ax, ay, w, h = PICTURES[name]
        for j in range(h):
            for i in range(w):
                c = self.art[ay + j][ax + i]
                if c or not transparent:
                    self.plot(x + i, y + j, c)

    def line(self, x0, y0, x1, y1, c, pattern=0):
        mask = 0x80
        for x in range(min(x0, x1), max(x0, x1) + 1):
            if not mask & pattern:
                self.plot(x, min(y0, y1), c)
            mask = mask >> 1 or 0x80
        for y in range(min(y0, y1), max(y0, y1) + 1):
            if not mask & pattern:
                self.plot(min(x0, x1), y, c)
            mask = mask >> 1 or 0x80

    def char(self, code):
        if code == 13:
            self.x = self.margin
            return
        if code == 10:
            self.y += 12
            return
        gx, gy = 6 * (code % 32), 100 + 12 * (code // 32)
        for j in range(12):
            for i in range(6):
                if self.art[gy + j][gx + i]:
                    self.plot(self.x + i, self.y + j, self.ink)
                elif self.paper >= 0:
                    self.plot(self.x + i, self.y + j, self.paper)
        self.x += 6

    def text(self, s, x=None, y=None):
        if x is not None:
            self.x, self.y = x, y
        for ch in s:
            self.char(ch if isinstance(ch, int) else ord(ch))

    def title(self, x, y, s):
        self.paper = -1
        for p in range(4):
            self.x, self.y = x + 2 - (p + 1) // 2, y + 1 - (p >= 2)
            self.ink = 15 if p >= 2 else 0
            for i, ch in enumerate(s):
                self.char(ord(ch))
                if i < len(s) - 1:
                    self.x += 1

    def recolour(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                if self.pix[j][i]:
                    self.pix[j][i] = c

    def wire(self, inx, iny, outx, outy, state):
        c = 5 if state else 10
        pts = []
        if outx <= inx:
            xm = int((outx + inx) / 2)
            pts = [(outx, outy), (xm, outy), (xm, iny), (inx, iny)]
        else:
            ym = int((iny + outy) / 2)
            pts = [(outx, outy), (outx + 1, outy), (outx + 1, ym), (inx - 1, ym),
                   (inx - 1, iny), (inx, iny)]
        for a, b in zip(pts, pts[1:]):
            self.line(a[0], a[1], b[0], b[1], c)

    def grid(self):
        for r in range(60):
            for col in range(80):
                self.plot(8 * col, 8 * r, 15 if col % 4 == 0 and r % 4 == 0 else 10)

    def top_bar(self, title="Voltarix", px=100, py=60, free=487):
        self.ink, self.paper = 0, 15
        self.text("  File  Edit  View  Parts  Help          ", 0, 0)
        self.paper = 5
        self.text("|" + " " * 22)
        self.title(282, 0, title)
        self.x, self.y, self.ink, self.paper = 378, 0, 0, 15
        self.text("|" + " " * 41)
        self.text("%d,%d" % (px // 4, py // 4), 450, 0)
        self.text("%d" % free, 540, 0)
        self.line(0, 12, 633, 12, 5)
        self.plot(246, 12, 0)
        self.plot(378, 12, 0)
        self.image("CLOSE", 625, 0, False)

    def window(self, col, row, cols, rows, title):
        R, B = 6 * (col + cols), 12 * (row + rows)
        L, T = 6 * col - 12, 12 * row - 24
        for y in range(12 * row, B):
            self.line(6 * col, y, R - 1, y, 15)
        self.image("FRAME_TL", L, T, False)
        for i in range(cols - 3):
            self.image("FRAME_T", 6 * col + 6 * i, T, False)
        self.image("FRAME_TR", R - 18, T, False)
        for i in range(rows):
            self.image("FRAME_L", L, 12 * row + 12 * i, False)
            self.image("FRAME_R", R, 12 * row + 12 * i, False)
        self.image("FRAME_BL", L, B, False)
        for i in range(cols):
            self.image("FRAME_B", 6 * col + 6 * i, B, False)
        self.image("FRAME_BR", R, B, False)
        self.title(6 * col + 12, 12 * row - 18, title)

    def pull_down(self, t, w, items):
        n = len(items)
        self.ink, self.paper = 0, 15
        for k, item in enumerate(items, 1):
            self.text(item, 6 * t, 12 * k + 2)
        L, R, T, B = 6 * t - 1, 6 * (t + w), 12, 12 * (n + 1) + 1
        self.line(L, T, R, T, 0)
        for a, b in (((L, T + 1), (R, T + 1)), ((R, T + 1), (R, B + 1)),
                     ((L, B + 1), (R, B + 1)), ((L, T + 1), (L, B + 1))):
            self.line(a[0], a[1], b[0], b[1], 15)
        self.line(R + 1, T, R + 1, B + 2, 5)
        self.line(L, B + 2, R + 1, B + 2, 5)
        for d in range(1, 4):
            self.line(R + 1 + d, T + 1, R + 1 + d, B + 2 + d, 0)
            self.line(L - d, B + 2 + d, R + 1 + d, B + 2 + d, 0)
            self.line(L - d, T + 2, L - d, B + 2 + d, 0)

    def pointer(self, x, y, square, hot):
        sx, sy = square
        for j in range(16):
            for i in range(16):
                v = self.art[sy + j][sx + i]
                if v:
                    self.plot(x - hot[0] + i, y - hot[1] + j, 15 if v == 15 else 0)

    def png(self, path, scale):
        rows = [[self.pal[c] for c in row] for row in self.pix]
        write_png(path, scaled(rows, scale))


def circuit(s):
    """A few parts and wires: a half adder, a latch and a flip-flop."""
    objs = {}

    def put(name, kind, x, y, state=0):
        objs[name] = (kind, x, y, state)
        img = kind
        if kind == "BUTTON" and state:
            img = "BUTTON_ON"
        if kind == "TERMINAL" and state:
            img = "TERMINAL_ON"
        s.image(img, x, y, True)

    def out(name):
        kind, x, y, state = objs[name]
        return x + WIDTH[kind], y + 8, state

    def connect(src, dst, pin):
        ox, oy, st = out(src)
        kind, x, y, _ = objs[dst]
        if kind in ("NODE", "TERMINAL"):
            ix, iy = x + 4, y + 8
        elif kind in ("NOT", "NOT_DEMORGAN"):
            ix, iy = x, y + 8
        else:
            ix, iy = x, y + (4 if pin == "A" else 12)
        s.wire(ix, iy, ox, oy, st)

    put("a", "BUTTON", 40, 60, 1)
    put("b", "BUTTON", 40, 100, 0)
    put("n1", "NODE", 96, 60)
    put("x", "XOR", 140, 52)
    put("and", "AND", 140, 100)
    put("s", "TERMINAL", 220, 52, 1)
    put("c", "TERMINAL", 220, 100, 0)
    put("clk", "CLOCK", 40, 160, 1)
    put("ff", "FLIP_FLOP", 120, 156, 0)
    put("lat", "LATCH", 120, 200, 1)
    put("inv", "NOT", 200, 156, 1)
    put("q", "TERMINAL", 280, 156, 1)
    put("or", "OR", 300, 60, 1)
    put("nor", "NOR", 300, 100, 0)
    put("nand", "NAND", 360, 60, 1)
    put("ndm", "NAND_DEMORGAN", 360, 100, 1)
    put("nodm", "NOR_DEMORGAN", 420, 60, 0)
    put("notdm", "NOT_DEMORGAN", 420, 100, 0)
    connect("a", "n1", "A")
    connect("n1", "x", "A")
    connect("b", "x", "B")
    connect("n1", "and", "A")
    connect("b", "and", "B")
    connect("x", "s", "A")
    connect("and", "c", "A")
    connect("clk", "ff", "B")
    connect("inv", "ff", "A")
    connect("ff", "inv", "A")
    connect("inv", "q", "A")
    connect("clk", "lat", "B")
    connect("a", "lat", "A")
    connect("s", "or", "A")
    connect("c", "or", "B")
    connect("or", "nand", "A")
    connect("nor", "nand", "B")
    connect("c", "nor", "A")
    connect("c", "nor", "B")
    connect("nand", "nodm", "A")
    connect("ndm", "nodm", "B")
    connect("nor", "notdm", "A")
    s.ink, s.paper = 15, -1
    s.text("Adder", 40, 139)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    pal, art = read_bmp(sys.argv[1])
    outdir = sys.argv[2]
    scale = int(sys.argv[3]) if len(sys.argv) == 4 else 2
    os.makedirs(outdir, exist_ok=True)

    # The sheet: unread areas shown in a grey checker so rectangles stand out.
    sheet = []
    for y, row in enumerate(art):
        sheet.append([pal[c] if c else ((60, 60, 60) if (x // 4 + y // 4) % 2 else
                                         pal[0]) for x, c in enumerate(row)])
    for name, (x, y, w, h) in PICTURES.items():
        for j in range(h):
            for i in range(w):
                sheet[y + j][x + i] = pal[art[y + j][x + i]]
    for y in range(100, 196):
        for x in range(192):
            sheet[y][x] = pal[art[y][x]]
    write_png(os.path.join(outdir, "sheet.png"), scaled(sheet, 4))

    # Screen 1: a circuit with the Edit menu open.
    s = Screen(art, pal)
    s.grid()
    circuit(s)
    s.top_bar("Adder", 332, 148, 481)
    s.recolour(42, 0, 36, 12, 5)
    s.pull_down(7, 18, [
        "  Undo       u    ", "\xc4" * 18,
        [32, 32] + [ord(c) for c in "Duplicate  "] + [17, 196, 217, 32, 32],
        "  Invert     v    ", "  Delete     Del  ", "  Kill All   K    ",
        "\xc4" * 18, "  DeMorgan   m    "])
    s.recolour(42, 12 * 3 + 2, 108, 12, 5)
    s.pointer(140, 58, (120, 20), (5, 5))
    s.png(os.path.join(outdir, "screen-circuit.png"), scale)

    # Screen 2: the View menu, the Caution dialog and the Print dialog.
    s = Screen(art, pal)
    circuit(s)
    s.top_bar()
    s.pull_down(13, 13, [[32, 251] + [ord(c) for c in " Grid   g  "]])
    s.window(19, 8, 29, 7, "Caution!")
    s.ink, s.paper, s.margin = 0, -1, 114
    s.text("\r\n  Save changes?", 114, 96)
    s.image("BUTTON_YES", 126, 156, False)
    s.image("BUTTON_NO_PRESSED", 180, 156, False)
    s.image("BUTTON_CANCEL", 234, 156, False)
    s.image("CLOSE", 274, 78, False)
    s.window(60, 7, 26, 9, "Print")
    ox = 6 * 40  # the Print dialog moved 40 cells right of its real place
    s.ink, s.paper, s.margin = 0, -1, 120 + ox
    s.text("\r\n Select printer:\r\n\r\n       Laser/Ink\r\n       Dot matrix",
           120 + ox, 84)
    s.line(162 + ox, 130, 166 + ox, 130, 0)
    s.line(162 + ox, 142, 166 + ox, 142, 0)
    s.image("RADIO_ON", 144 + ox, 121, False)
    s.image("RADIO_OFF_PRESSED", 144 + ox, 133, False)
    s.image("BUTTON_PRINT", 144 + ox, 168, False)
    s.image("BUTTON_CANCEL_PRESSED", 210 + ox, 168, False)
    s.image("CLOSE_PRESSED", 262 + ox, 66, False)
    s.pointer(230, 162, (120, 40), (0, 0))
    s.png(os.path.join(outdir, "screen-dialogs.png"), scale)

    # Screen 3: the file-name dialog.
    s = Screen(art, pal)
    circuit(s)
    s.top_bar()
    s.window(11, 5, 60, 19, "Load Circuit File")
    s.ink, s.paper = 0, -1
    s.text("File name: ", 78, 296)
    s.image("FIELD_L", 144, 288, False)
    for i in range(33):
        s.image("FIELD_M", 150 + 6 * i, 288, False)
    s.image("FIELD_R", 348, 288, False)
    names = ["4bit", "Adder", "Clock", "Counter", "Decoder", "Flipflop", "Latch",
             "Mux", "Shifter", "Zed_1"] * 3
    for k, name in enumerate(names[:24]):
        s.text((name + " " * 8)[:8], 72 + 60 * (k // 19), 60 + 12 * (k % 19))
    s.recolour(66, 60 + 12 * 2, 60, 12, 5)
    s.ink, s.paper = 0, 15
    s.text("counter_", 150, 296)
    s.png(os.path.join(outdir, "screen-file.png"), scale)

    # Every character, as labels and as menu text.
    s = Screen(art, pal)
    s.top_bar()
    s.ink, s.paper = 15, -1
    for r in range(8):
        s.text(bytes(range(32 * r, 32 * r + 32)), 20, 30 + 14 * r)
    s.window(4, 17, 90, 18, "All characters")
    s.ink, s.paper = 0, -1
    for r in range(8):
        s.text(bytes(range(32 * r, 32 * r + 32)), 40, 210 + 12 * r)
    s.text("The quick brown fox jumps over the lazy dog. 0123456789 (a+b)*c",
           40, 320)
    s.text("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! @#$%^&[]{}<>", 40, 332)
    s.png(os.path.join(outdir, "screen-font.png"), scale)


if __name__ == "__main__":
    main()
