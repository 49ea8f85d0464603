#!/usr/bin/env python3
"""Writes the course set: circuits a digital-logic course builds, as .VTX
files, and course.txt, which says how long to trace each one and which
buttons to press when. The Verilog export must handle every one of them
exactly (tests/vtxtool/verilog_differential.cpp --course).

    tests/vtxtool/course/make_course.py [OUT_DIR]

The files are committed; run this again only to change the set.
"""
import os
import sys

AND, OR, NOT, BUTTON, NAND, NOR, XOR, LATCH, FLIP_FLOP, NODE, CLOCK, TERMINAL = range(1, 13)
NAND_DM, NOR_DM, NOT_DM, LABEL = 13, 14, 15, 16


def s16(v):
    return v - 65536 if v >= 32768 else v


class Circuit:
    """Objects on a grid of columns and rows; buttons and clocks get their
    label on the left, terminals on the right."""

    def __init__(self, name, ticks, presses=()):
        self.name, self.ticks, self.presses = name, ticks, list(presses)
        self.rows, self.labels = [], []

    def add(self, kind, col, row, a=-1, b=-1, on=False):
        self.rows.append([kind, 60 + 70 * col, 20 + 32 * row, a, b, on])
        return len(self.rows) - 1

    def wire(self, i, a=None, b=None):
        if a is not None:
            self.rows[i][3] = a
        if b is not None:
            self.rows[i][4] = b

    def label(self, text, x, y):
        t = list(text.encode("ascii")) + [0] * (6 - len(text))
        self.labels.append([LABEL, x, y, s16(t[2] | t[3] << 8), s16(t[4] | t[5] << 8), s16(t[0] | t[1] << 8)])

    def button(self, name, row, on=False):
        i = self.add(BUTTON, 0, row, on=on)
        self.label(name, 60 - 6 * len(name) - 6, self.rows[i][2] + 2)
        return i

    def clock(self, name, row, on=False):
        i = self.add(CLOCK, 0, row, on=on)
        self.label(name, 60 - 6 * len(name) - 6, self.rows[i][2] + 2)
        return i

    def out(self, name, source, col, row):
        i = self.add(TERMINAL, col, row, a=source)
        self.label(name, self.rows[i][1] + 14, self.rows[i][2] + 2)
        return i

    def text(self):
        lines = [str(len(self.rows) + len(self.labels))]
        for kind, x, y, a, b, on in self.rows:
            lines.append("\t".join(str(v) for v in (kind, x, y, a, b, -1 if on else 0)))
        for row in self.labels:
            lines.append("\t".join(str(v) for v in row))
        return "\r\n".join(lines) + "\r\n"


# ------------------------------------------------------------ latches

def sr_nor():
    c = Circuit("SR_NOR", 10, ["S@1", "S@2", "R@4", "R@5", "S@7,8", "R@7"])
    s, r = c.button("S", 0), c.button("R", 2)
    q, qn = c.add(NOR, 1, 0), c.add(NOR, 1, 2)
    c.wire(q, r, qn)
    c.wire(qn, s, q)
    c.out("Q", q, 3, 0)
    c.out("NQ", qn, 3, 2)
    return c


def sr_nand():
    c = Circuit("SR_NAND", 10, ["NS@1", "NS@2", "NR@3", "NR@5", "NS@6", "NR@6", "NS@8", "NR@8"])
    s, r = c.button("NS", 0, on=True), c.button("NR", 2, on=True)
    q, qn = c.add(NAND, 1, 0), c.add(NAND, 1, 2)
    c.wire(q, s, qn)
    c.wire(qn, r, q)
    c.out("Q", q, 3, 0)
    c.out("NQ", qn, 3, 2)
    return c


def sr_nand_loaded_both_low():
    # Saved with both inputs low: both outputs high, and releasing both at
    # once is the textbook race, settled by the order of the objects.
    c = Circuit("SR_RACE", 8, ["NS@2", "NR@2", "NR@4", "NS@6"])
    s, r = c.button("NS", 0), c.button("NR", 2)
    qn = c.add(NAND, 1, 2)
    q = c.add(NAND, 1, 0, a=s, b=qn)
    c.wire(qn, r, q)
    c.out("Q", q, 3, 0)
    c.out("NQ", qn, 3, 2)
    return c


def gated_sr():
    c = Circuit("GATED_SR", 10, ["S@1", "E@2", "S@3", "R@4", "E@5", "E@7", "R@8"])
    s, e, r = c.button("S", 0), c.button("E", 1), c.button("R", 2)
    gs, gr = c.add(NAND, 1, 0, s, e), c.add(NAND, 1, 2, r, e)
    q, qn = c.add(NAND, 2, 0), c.add(NAND, 2, 2)
    c.wire(q, gs, qn)
    c.wire(qn, gr, q)
    c.out("Q", q, 4, 0)
    return c


def d_latch_nand():
    c = Circuit("DLATCH", 10, ["D@1", "E@2", "D@3", "E@4", "D@5,6", "E@8", "D@9"])
    d, e = c.button("D", 0), c.button("E", 2)
    nd = c.add(NOT, 1, 1, d)
    s, r = c.add(NAND, 2, 0, d, e), c.add(NAND, 2, 2, nd, e)
    q, qn = c.add(NAND, 3, 0), c.add(NAND, 3, 2)
    c.wire(q, s, qn)
    c.wire(qn, r, q)
    c.out("Q", q, 5, 0)
    c.out("NQ", qn, 5, 2)
    return c


def d_latch_nor():
    c = Circuit("DLATCHNR", 10, ["D@1", "E@2", "D@3", "E@5", "D@6"])
    d, e = c.button("D", 0), c.button("E", 2)
    nd = c.add(NOT, 1, 1, d)
    r, s = c.add(AND, 2, 0, nd, e), c.add(AND, 2, 2, d, e)
    q, qn = c.add(NOR, 3, 0), c.add(NOR, 3, 2)
    c.wire(q, r, qn)
    c.wire(qn, s, q)
    c.out("Q", q, 5, 0)
    return c


def latch_part():
    c = Circuit("LATCH1", 8, ["D@1", "E@2", "D@3,4", "E@5", "D@6"])
    d, e = c.button("D", 0), c.button("E", 1, on=True)
    q = c.add(LATCH, 1, 0, d, e)
    c.out("Q", q, 3, 0)
    return c


def latch_on_clock():
    c = Circuit("LATCHCLK", 12, ["D@1", "D@4", "D@7"])
    d, k = c.button("D", 0), c.clock("CLK", 1)
    q = c.add(LATCH, 1, 0, d, k)
    c.out("Q", q, 3, 0)
    return c


def master_slave_nand():
    c = Circuit("MS_NAND", 16, ["D@1", "D@6", "D@11"])
    d, k = c.button("D", 0), c.clock("CLK", 3)
    nk = c.add(NOT, 1, 3, k)
    nd = c.add(NOT, 1, 1, d)
    # master: open while the clock is low
    ms, mr = c.add(NAND, 2, 0, d, nk), c.add(NAND, 2, 2, nd, nk)
    mq, mqn = c.add(NAND, 3, 0), c.add(NAND, 3, 2)
    c.wire(mq, ms, mqn)
    c.wire(mqn, mr, mq)
    # slave: open while the clock is high
    ss, sr = c.add(NAND, 4, 0, mq, k), c.add(NAND, 4, 2, mqn, k)
    q, qn = c.add(NAND, 5, 0), c.add(NAND, 5, 2)
    c.wire(q, ss, qn)
    c.wire(qn, sr, q)
    c.out("Q", q, 7, 0)
    c.out("M", mq, 7, 1)
    return c


def master_slave_jk():
    c = Circuit("JK_MS", 20, ["J@1", "J@5", "K@5", "J@9", "K@13"])
    j, kk, k = c.button("J", 0), c.button("K", 2), c.clock("CLK", 4)
    nk = c.add(NOT, 1, 4, k)
    q, qn = c.add(NAND, 5, 0), c.add(NAND, 5, 2)
    # the master opens while the clock is high, for J when Q is low and for
    # K when Q is high; the slave copies it while the clock is low
    ms = c.add(NAND, 2, 0, c.add(AND, 1, 0, j, qn), k)
    mr = c.add(NAND, 2, 2, c.add(AND, 1, 2, kk, q), k)
    mq, mqn = c.add(NAND, 3, 0), c.add(NAND, 3, 2)
    c.wire(mq, ms, mqn)
    c.wire(mqn, mr, mq)
    ss, sr = c.add(NAND, 4, 0, mq, nk), c.add(NAND, 4, 2, mqn, nk)
    c.wire(q, ss, qn)
    c.wire(qn, sr, q)
    c.out("Q", q, 7, 0)
    c.out("NQ", qn, 7, 2)
    return c


# ------------------------------------------------------------ clocks

def gated_clock():
    c = Circuit("GATEDCLK", 16, ["EN@3", "EN@9"])
    k, en = c.clock("CLK", 0), c.button("EN", 2, on=True)
    g = c.add(AND, 1, 1, k, en)
    ff = c.add(FLIP_FLOP, 2, 0, b=g)
    c.wire(ff, c.add(NOT, 2, 2, ff))
    ff2 = c.add(FLIP_FLOP, 3, 0, b=c.add(NOT, 3, 2, ff))
    c.wire(ff2, c.add(NOT, 4, 2, ff2))
    c.out("Q0", ff, 5, 0)
    c.out("Q1", ff2, 5, 1)
    return c


def gated_clock_by_its_own_output():
    # A clock "enabled" by the flip-flop's own output: it counts once and
    # stops, or not, as the order of evaluation decides.
    c = Circuit("SELFGATE", 10, [])
    k = c.clock("CLK", 0)
    ff = c.add(FLIP_FLOP, 2, 0)
    g = c.add(AND, 1, 1, k, ff)
    c.wire(ff, c.add(NOT, 2, 2, ff), g)
    c.out("Q", ff, 4, 0)
    return c


def clock_through_terminal():
    c = Circuit("CLKTERM", 16, [])
    k = c.clock("CLK", 0)
    t = c.add(TERMINAL, 1, 0, k)
    c.label("C", c.rows[t][1] + 14, c.rows[t][2] + 2)
    f0 = c.add(FLIP_FLOP, 2, 1, b=t)
    c.wire(f0, c.add(NOT, 2, 3, f0))
    f1 = c.add(FLIP_FLOP, 3, 1, b=c.add(NOT, 3, 3, f0))
    c.wire(f1, c.add(NOT, 4, 3, f1))
    c.out("Q0", f0, 5, 1)
    c.out("Q1", f1, 5, 2)
    return c


def clock_from_latch():
    c = Circuit("CLKLATCH", 16, ["EN@4", "EN@9"])
    k, en = c.clock("CLK", 0), c.button("EN", 1, on=True)
    l = c.add(LATCH, 1, 0, k, en)
    ff = c.add(FLIP_FLOP, 2, 0, b=l)
    c.wire(ff, c.add(NOT, 2, 2, ff))
    c.out("Q", ff, 4, 0)
    c.out("L", l, 4, 1)
    return c


def clock_from_button_through_or():
    c = Circuit("BTNCLK", 8, ["P@1", "P@2", "Q@3", "P@4", "P@5", "Q@6"])
    p, q2 = c.button("P", 0), c.button("Q", 1)
    g = c.add(OR, 1, 0, p, q2)
    ff = c.add(FLIP_FLOP, 2, 0, b=g)
    c.wire(ff, c.add(NOT, 2, 2, ff))
    c.out("T", ff, 4, 0)
    return c


def two_clocks_race():
    # A flip-flop on one clock taking the other clock's value: both toggle
    # at once, so what it takes depends on the order.
    c = Circuit("TWOCLK", 12, [])
    a, b = c.clock("CA", 0), c.clock("CB", 1, on=True)
    ff = c.add(FLIP_FLOP, 1, 0, b, a)
    c.out("Q", ff, 3, 0)
    return c


def ring_oscillator():
    c = Circuit("RINGOSC", 6, ["B@2"])
    b = c.button("B", 2)
    n1 = c.add(NOT, 1, 0)
    n2 = c.add(NOT, 2, 0, n1)
    n3 = c.add(NOR, 3, 0, n2, b)
    c.wire(n1, n3)
    c.out("Y", n3, 5, 0)
    return c


# ------------------------------------------------------------ counters and registers

def ripple(name, bits, down=False, ticks=36):
    c = Circuit(name, ticks, [])
    k = c.clock("CLK", 0)
    prev = k
    for i in range(bits):
        ff = c.add(FLIP_FLOP, 1 + i, 0, b=prev)
        n = c.add(NOT, 1 + i, 2, ff)
        c.wire(ff, n)
        c.out("Q%d" % i, ff, 1 + bits, i)
        prev = ff if down else n
    return c


def sync_counter3():
    c = Circuit("SYNC3", 20, ["EN@5", "EN@11"])
    k, en = c.clock("CLK", 0), c.button("EN", 1, on=True)
    f = [c.add(FLIP_FLOP, 1 + i, 0, b=k) for i in range(3)]
    t0 = en
    t1 = c.add(AND, 1, 3, en, f[0])
    t2 = c.add(AND, 2, 3, t1, f[1])
    for ff, t in zip(f, (t0, t1, t2)):
        c.wire(ff, c.add(XOR, 3, 2, ff, t))
    for i in range(3):
        c.out("Q%d" % i, f[i], 5, i)
    return c


def counter_with_reset():
    c = Circuit("CNTRST", 24, ["RST@6", "RST@7", "RST@15", "RST@17"])
    k, rst = c.clock("CLK", 0), c.button("RST", 1)
    nr = c.add(NOT, 1, 1, rst)
    f0 = c.add(FLIP_FLOP, 2, 0, b=k)
    f1 = c.add(FLIP_FLOP, 3, 0, b=k)
    c.wire(f0, c.add(AND, 2, 2, c.add(NOT, 2, 3, f0), nr))
    c.wire(f1, c.add(AND, 3, 2, c.add(XOR, 3, 3, f1, f0), nr))
    c.out("Q0", f0, 5, 0)
    c.out("Q1", f1, 5, 1)
    return c


def shift_register(bits=4):
    c = Circuit("SHIFT%d" % bits, 20, ["D@1", "D@5", "D@6", "D@11"])
    k, d = c.clock("CLK", 0), c.button("D", 1)
    prev = d
    for i in range(bits):
        ff = c.add(FLIP_FLOP, 1 + i, 0, prev, k)
        c.out("Q%d" % i, ff, 1 + bits, i)
        prev = ff
    return c


def johnson():
    c = Circuit("JOHNSON", 24, [])
    k = c.clock("CLK", 0)
    f = [c.add(FLIP_FLOP, 1 + i, 0, b=k) for i in range(4)]
    c.wire(f[0], c.add(NOT, 1, 2, f[3]))
    for i in range(1, 4):
        c.wire(f[i], f[i - 1])
    for i in range(4):
        c.out("Q%d" % i, f[i], 6, i)
    return c


def ring_counter():
    c = Circuit("RINGCNT", 16, [])
    k = c.clock("CLK", 0)
    f = [c.add(FLIP_FLOP, 1 + i, 0, b=k, on=(i == 0)) for i in range(4)]
    c.wire(f[0], f[3])
    for i in range(1, 4):
        c.wire(f[i], f[i - 1])
    for i in range(4):
        c.out("Q%d" % i, f[i], 6, i)
    return c


def lfsr3():
    c = Circuit("LFSR3", 30, [])
    k = c.clock("CLK", 0)
    f = [c.add(FLIP_FLOP, 1 + i, 0, b=k, on=(i == 0)) for i in range(3)]
    c.wire(f[0], c.add(XOR, 1, 2, f[1], f[2]))
    c.wire(f[1], f[0])
    c.wire(f[2], f[1])
    for i in range(3):
        c.out("Q%d" % i, f[i], 5, i)
    return c


def t_flip_flop():
    c = Circuit("TFF", 16, ["T@3", "T@8"])
    k, t = c.clock("CLK", 0), c.button("T", 1, on=True)
    ff = c.add(FLIP_FLOP, 1, 0, b=k)
    c.wire(ff, c.add(XOR, 1, 2, ff, t))
    c.out("Q", ff, 3, 0)
    return c


def jk_flip_flop():
    c = Circuit("JKFF", 20, ["J@1", "K@5", "J@9", "K@9", "J@14", "K@16"])
    k, j, kk = c.clock("CLK", 0), c.button("J", 1), c.button("K", 2)
    ff = c.add(FLIP_FLOP, 2, 0, b=k)
    nq = c.add(NOT, 1, 3, ff)
    nk = c.add(NOT, 1, 4, kk)
    c.wire(ff, c.add(OR, 2, 3, c.add(AND, 1, 5, j, nq), c.add(AND, 2, 5, nk, ff)))
    c.out("Q", ff, 4, 0)
    return c


def d_with_enable():
    c = Circuit("DENABLE", 16, ["D@1", "EN@3", "D@6", "EN@9", "D@10"])
    k, d, en = c.clock("CLK", 0), c.button("D", 1), c.button("EN", 2)
    ff = c.add(FLIP_FLOP, 2, 0, b=k)
    ne = c.add(NOT, 1, 3, en)
    c.wire(ff, c.add(OR, 2, 3, c.add(AND, 1, 4, d, en), c.add(AND, 2, 4, ff, ne)))
    c.out("Q", ff, 4, 0)
    return c


def toggle_on_click():
    c = Circuit("CLICKT", 6, ["P@1", "P@2", "P@3", "P@3", "P@5"])
    p = c.button("P", 0)
    ff = c.add(FLIP_FLOP, 1, 0, b=p)
    c.wire(ff, c.add(NOT_DM, 1, 2, ff))
    c.out("Q", ff, 3, 0)
    return c


# ------------------------------------------------------------ combinational

def combinational(name, inputs, build, presses):
    c = Circuit(name, 2 * len(inputs) + 2, presses)
    ins = [c.button(n, 2 * i) for i, n in enumerate(inputs)]
    for out_name, source in build(c, ins):
        c.out(out_name, source, 6, len(c.labels) - len(inputs))
    return c


def half_adder(c, i):
    a, b = i
    return [("S", c.add(XOR, 1, 0, a, b)), ("C", c.add(AND, 1, 2, a, b))]


def full_adder(c, i):
    a, b, ci = i
    x = c.add(XOR, 1, 0, a, b)
    s = c.add(XOR, 2, 0, x, ci)
    co = c.add(OR, 3, 2, c.add(AND, 2, 2, x, ci), c.add(AND, 2, 3, a, b))
    return [("S", s), ("CO", co)]


def adder2(c, i):
    a0, a1, b0, b1 = i
    s0 = c.add(XOR, 1, 0, a0, b0)
    c0 = c.add(AND, 1, 1, a0, b0)
    x1 = c.add(XOR, 1, 2, a1, b1)
    s1 = c.add(XOR, 2, 2, x1, c0)
    c1 = c.add(OR, 3, 3, c.add(AND, 2, 3, x1, c0), c.add(AND, 2, 4, a1, b1))
    return [("S0", s0), ("S1", s1), ("C", c1)]


def half_subtractor(c, i):
    a, b = i
    return [("D", c.add(XOR, 1, 0, a, b)), ("BO", c.add(AND, 1, 2, c.add(NOT, 1, 1, a), b))]


def decoder2(c, i):
    a, b = i
    na, nb = c.add(NOT, 1, 1, a), c.add(NOT_DM, 1, 3, b)
    return [("Y0", c.add(NOR, 2, 0, a, b)), ("Y1", c.add(AND, 2, 1, na, b)),
            ("Y2", c.add(AND, 2, 2, a, nb)), ("Y3", c.add(AND, 2, 3, a, b))]


def decoder2_enable(c, i):
    a, b, e = i
    na, nb = c.add(NOT, 1, 1, a), c.add(NOT, 1, 3, b)
    terms = [c.add(AND, 2, 0, na, nb), c.add(AND, 2, 1, na, b), c.add(AND, 2, 2, a, nb), c.add(AND, 2, 3, a, b)]
    return [("Y%d" % k, c.add(AND, 3, k, t, e)) for k, t in enumerate(terms)]


def mux2(c, i):
    a, b, s = i
    ns = c.add(NOT, 1, 4, s)
    return [("Y", c.add(NAND_DM, 3, 1, c.add(NAND, 2, 0, a, ns), c.add(NAND, 2, 2, b, s)))]


def mux4(c, i):
    d0, d1, d2, d3, s0, s1 = i
    m0 = c.add(OR, 2, 0, c.add(AND, 1, 0, d0, c.add(NOT, 1, 1, s0)), c.add(AND, 1, 2, d1, s0))
    m1 = c.add(OR, 2, 3, c.add(AND, 1, 3, d2, c.add(NOT, 1, 4, s0)), c.add(AND, 1, 5, d3, s0))
    return [("Y", c.add(OR, 4, 1, c.add(AND, 3, 0, m0, c.add(NOT, 3, 2, s1)), c.add(AND, 3, 3, m1, s1)))]


def demux(c, i):
    d, s = i
    return [("Y0", c.add(AND, 1, 0, d, c.add(NOT, 1, 1, s))), ("Y1", c.add(AND, 1, 2, d, s))]


def encoder4(c, i):
    _, d1, d2, d3 = i
    return [("A0", c.add(OR, 1, 0, d1, d3)), ("A1", c.add(OR, 1, 2, d2, d3))]


def comparator(c, i):
    a, b = i
    gt = c.add(AND, 1, 0, a, c.add(NOT, 1, 1, b))
    lt = c.add(AND, 1, 2, c.add(NOT, 1, 3, a), b)
    return [("GT", gt), ("EQ", c.add(NOR_DM, 2, 1, gt, lt)), ("LT", lt)]


def parity4(c, i):
    a, b, d, e = i
    return [("P", c.add(XOR, 2, 1, c.add(XOR, 1, 0, a, b), c.add(XOR, 1, 2, d, e)))]


def majority(c, i):
    a, b, d = i
    return [("M", c.add(OR, 2, 1, c.add(OR, 1, 0, c.add(AND, 1, 1, a, b), c.add(AND, 1, 2, a, d)),
                          c.add(AND, 1, 3, b, d)))]


def xor_of_nands(c, i):
    a, b = i
    m = c.add(NAND, 1, 1, a, b)
    return [("Y", c.add(NAND, 3, 1, c.add(NAND, 2, 0, a, m), c.add(NAND, 2, 2, m, b)))]


def and_of_nors(c, i):
    a, b = i
    return [("Y", c.add(NOR, 2, 1, c.add(NOR, 1, 0, a, a), c.add(NOR, 1, 2, b, b)))]


def course():
    return [
        sr_nor(), sr_nand(), sr_nand_loaded_both_low(), gated_sr(), d_latch_nand(), d_latch_nor(), latch_part(),
        latch_on_clock(), master_slave_nand(), master_slave_jk(),
        gated_clock(), gated_clock_by_its_own_output(), clock_through_terminal(), clock_from_latch(),
        clock_from_button_through_or(), two_clocks_race(), ring_oscillator(),
        ripple("RIPPLE2", 2, ticks=12), ripple("RIPPLE4", 4), ripple("DOWN3", 3, down=True, ticks=20), sync_counter3(),
        counter_with_reset(), shift_register(), johnson(), ring_counter(), lfsr3(), t_flip_flop(), jk_flip_flop(),
        d_with_enable(), toggle_on_click(),
        combinational("HALFADD", ["A", "B"], half_adder, ["A@1", "B@2", "A@3"]),
        combinational("FULLADD", ["A", "B", "CI"], full_adder, ["A@1", "B@2", "CI@3", "A@4", "B@5", "CI@6"]),
        combinational("ADDER2", ["A0", "A1", "B0", "B1"], adder2, ["A0@1", "B0@2", "A1@3", "B1@4", "A0@5", "B0@6"]),
        combinational("HALFSUB", ["A", "B"], half_subtractor, ["B@1", "A@2", "B@3"]),
        combinational("DEC2", ["A", "B"], decoder2, ["B@1", "A@2", "B@3", "A@4"]),
        combinational("DEC2EN", ["A", "B", "E"], decoder2_enable, ["E@1", "A@2", "B@3", "A@4", "E@5", "B@6"]),
        combinational("MUX2", ["A", "B", "S"], mux2, ["A@1", "S@2", "B@3", "A@4", "S@5"]),
        combinational("MUX4", ["D0", "D1", "D2", "D3", "S0", "S1"], mux4,
                      ["D0@1", "S0@2", "D1@3", "S1@4", "D3@5", "S0@6", "D2@7", "S0@8"]),
        combinational("DEMUX", ["D", "S"], demux, ["D@1", "S@2", "D@3"]),
        combinational("ENC4", ["D0", "D1", "D2", "D3"], encoder4, ["D1@1", "D1@2", "D2@3", "D3@4"]),
        combinational("CMP1", ["A", "B"], comparator, ["A@1", "B@2", "A@3"]),
        combinational("PARITY4", ["A", "B", "C", "D"], parity4, ["A@1", "C@2", "D@3", "B@4"]),
        combinational("MAJ3", ["A", "B", "C"], majority, ["A@1", "B@2", "A@3", "C@4"]),
        combinational("XORNAND", ["A", "B"], xor_of_nands, ["A@1", "B@2", "A@3"]),
        combinational("ANDNOR", ["A", "B"], and_of_nors, ["A@1", "B@2", "A@3"]),
    ]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    manifest = ["# FILE TICKS [BUTTON@TICK ...]: how long to trace each circuit of the course set",
                "# and which buttons to press when (made by make_course.py)."]
    for c in course():
        with open(os.path.join(out, c.name + ".VTX"), "w", newline="") as f:
            f.write(c.text())
        manifest.append(" ".join([c.name + ".VTX", str(c.ticks)] + c.presses))
    with open(os.path.join(out, "course.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
