#!/usr/bin/env python3
"""Writes the seed inputs of fuzz_program and fuzz_artwork.

fuzz_program reads its bytes as operations (see BuildScript in
fuzz_program.cpp); the seeds below are short sessions a user might have, so
the fuzzer starts from inputs that reach the menus, the dialogs, wiring and
every editing command rather than from noise. The artwork seeds are small
bitmaps and broken headers; the real VOLTARIX.BMP is added by
tools/run_fuzzers.sh.

    fuzz/make_seeds.py      (from the repository root)
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# Must match KEY_TABLE in fuzz_program.cpp.
KEY_TABLE = [
    -72, -80, -75, -77, 'p', 'P', 'h', 'H', -59, '?', -60, 's', 'S', 'l', 'L',
    'i', 'I', -82, 'K', 'a', 'A', 'o', 'O', 'n', 'N', 'b', 'B', 'd', 'D', 'r', 'R', 'x', 'X',
    'q', 'Q', 'f', 'F', 'e', 'E', 'c', 'C', 't', 'T', '"', 'g', 'G', 'm', 'M', 'v', 'V', -83,
    8, 24, 13, 22, 'u', 'U', 27, 3,
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',
    'k', 9, 10, -61, -73, 'y', 'z', 1, 255]
KEYS = [ord(k) if isinstance(k, str) else k for k in KEY_TABLE]
ENTER, ESC, DELETE, BACKSPACE = 13, 27, -83, 8


class Session:
    def __init__(self, args_choice=0):
        self.b = bytearray([args_choice])

    def move(self, x, y):
        self.b += bytes([0, x * 256 // 640, y * 256 // 480])
        return self

    def nudge(self, dx, dy):
        self.b += bytes([2, (dx + 8) | ((dy + 8) << 4)])
        return self

    def down(self):
        self.b.append(3)
        return self

    def up(self):
        self.b.append(4)
        return self

    def click(self):
        self.b.append(5)
        return self

    def shift(self, on):
        self.b.append(6 if on else 7)
        return self

    def key(self, k):
        self.b += bytes([8, KEYS.index(ord(k) if isinstance(k, str) else k)])
        return self

    def text(self, s):
        self.b += bytes([15, len(s)]) + bytes(ord(c) - 32 for c in s)
        return self

    def wait(self, n):
        self.b += bytes([12, n])
        return self

    def aim(self, row, kind):  # kind: 0 input A, 1 input B, 2 centre, 3 output, 4 body, 5 box
        self.b += bytes([13, row, kind])
        return self

    def menu(self, title):  # 0 File, 1 Edit, 2 View, 3 Parts, 4 Help
        self.b += bytes([14, title])
        return self

    def item(self, row):  # 1-based item row of the open menu
        self.b += bytes([14, 128 + row - 1])
        return self


def program_seeds():
    seeds = {}
    # A gate wired from a button, the button pressed, then exit without saving.
    s = Session().move(100, 50).key('a').move(200, 100).key('b')
    s.aim(0, 0).down().aim(1, 2).up().aim(1, 2).click().wait(6).key(ESC).key('n')
    seeds['wire_and_press'] = s
    # Load the example from the command line, save it under a new name, insert it.
    s = Session(1).key('s').text('COPY').key(ENTER).wait(4).move(300, 300).key('i').text('EXCOPY').key(ENTER)
    s.key(ENTER).key(DELETE).key('u').key(ESC)
    seeds['save_and_insert'] = s
    # Menus: Parts > AND, Edit > Duplicate, View > Grid, Help > About.
    s = Session().move(300, 200).menu(3).down().item(1).up().wait(4)
    s.menu(1).down().item(2).up().menu(2).down().item(1).up().menu(4).down().item(2).up().wait(8).click()
    seeds['menus'] = s
    # A label typed with Shift held, a box selection, invert, DeMorgan, delete.
    s = Session().move(100, 100).key('"').shift(True).text('AB').shift(False).key(ENTER)
    s.move(140, 100).key('d').move(90, 80).down().move(200, 140).up().key('v').key('m').key(BACKSPACE)
    s.key('K').key('y').text('KEEP').key(ENTER)
    seeds['label_select_edit'] = s
    # Clocks, a flip-flop and a latch at fast rates, Help open and closed.
    s = Session().move(100, 100).key('c').move(160, 100).key('f').move(220, 100).key('q')
    s.aim(1, 1).down().aim(0, 3).up().key('1').wait(30).key('h').wait(10).key('x').key('0')
    seeds['clocks'] = s
    # The Load dialog: the example is listed; click it.
    s = Session().key('l').wait(4).move(78, 64).click().wait(6).key(ESC)
    seeds['load_listed'] = s
    # Print to a file: the printer dialog and its buttons.
    s = Session(2).key('p').wait(4).key(ENTER).wait(6).key('p').key(ESC)
    seeds['print'] = s
    # Two rows short of a full table (BIG.VTX): fill it, then select all and
    # duplicate, add, insert and label at the limit.
    s = Session(15).move(300, 470).key('a').key('a').move(4, 16).down().move(636, 476).up()
    s.key(ENTER).key('b').key('"').key('i').text('EX').key(ENTER).key('u').key(DELETE)
    seeds['full_table'] = s
    return seeds


def bmp(width, height, pixels=b'', palette=None, bits=8):
    header = b'BM' + struct.pack('<IHHI', 54 + 1024 + len(pixels), 0, 0, 54 + 1024)
    info = struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, len(pixels), 2835, 2835, 256, 0)
    if palette is None:
        palette = b''.join(bytes([i, i, i, 0]) for i in range(256))
    return header + info + palette + pixels


def artwork_seeds():
    return {
        'small_16x16': bmp(16, 16, bytes(range(256))),
        'header_only_320x200': bmp(320, 200)[:54],
        'palette_only_320x200': bmp(320, 200),
        'too_wide': bmp(321, 200),
        'top_down': bmp(320, -200),
        'high_bits_of_width': bmp(0x10000 + 320, 200)[:1100],
    }


def write(folder, seeds):
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        data = bytes(data.b) if isinstance(data, Session) else data
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    write(os.path.join(HERE, 'corpus', 'program'), program_seeds())
    write(os.path.join(HERE, 'corpus', 'artwork'), artwork_seeds())
