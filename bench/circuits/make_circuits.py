#!/usr/bin/env python3
"""Writes the three circuits that the speed comparison runs (tools/measure_speed.sh):

  RIPPLE21.VTX  a 21-stage ripple counter: each flip-flop fed back through a
                NOT and clocked by the stage before it through that NOT, a
                TERMINAL on every stage (64 rows);
  LFSR32.VTX    a 32-bit linear feedback shift register: 32 flip-flops on one
                CLOCK, the feedback from stages 32, 22, 2 and 1 through three
                XORs and a NOT, a TERMINAL on every stage (69 rows);
  ADDER32.VTX   that register driving a 32-bit ripple-carry adder of gates
                that adds the register to itself turned by 16 stages, a
                TERMINAL on every sum bit and on the carry out (227 rows).

Every CLOCK starts false, and every flip-flop that clocks another starts
true, so no first value can pass for a rising edge in a Verilog simulator
either. The register starts from a pattern of its own (all true is where
its XNOR feedback would stay).

    bench/circuits/make_circuits.py [OUT_DIR]    (default: beside this script)
"""
import os
import sys

CLOCK, FLIP_FLOP, NOT, XOR, AND, OR, TERMINAL = 11, 9, 3, 7, 1, 2, 12
TRUE, FALSE = -1, 0


class Circuit:
    def __init__(self):
        self.rows = []

    def add(self, kind, x, y, a=-1, b=-1, state=TRUE):
        self.rows.append([kind, x, y, a, b, state])
        return len(self.rows) - 1

    def text(self):
        lines = [str(len(self.rows))] + ["\t".join(str(v) for v in r) for r in self.rows]
        return "".join(line + "\r\n" for line in lines)


def ripple_counter(stages=21):
    c = Circuit()
    previous = c.add(CLOCK, 8, 20, state=FALSE)
    for s in range(stages):
        x, y = 40 + (s % 7) * 84, 40 + (s // 7) * 140
        ff = c.add(FLIP_FLOP, x, y, b=previous)
        inv = c.add(NOT, x + 36, y + 40, a=ff)
        c.rows[ff][3] = inv
        c.add(TERMINAL, x + 40, y, a=ff)
        previous = inv  # clocked through the NOT: the counter counts up
    return c


def shift_register(c, bits=32, top=40):
    """32 flip-flops in a ring with XOR feedback; returns their rows."""
    clock = c.add(CLOCK, 8, top - 20, state=FALSE)
    ffs = [c.add(FLIP_FLOP, 20 + (k % 16) * 38, top + (k // 16) * 60, b=clock, state=TRUE if k % 3 else FALSE)
           for k in range(bits)]
    # Taps 32, 22, 2, 1 (stages counted from 1): x^32 + x^22 + x^2 + x + 1.
    t1 = c.add(XOR, 40, top + 120, a=ffs[31], b=ffs[21])
    t2 = c.add(XOR, 80, top + 120, a=t1, b=ffs[1])
    t3 = c.add(XOR, 120, top + 120, a=t2, b=ffs[0])
    feedback = c.add(NOT, 160, top + 120, a=t3)  # XNOR: the all-true state moves on
    c.rows[ffs[0]][3] = feedback
    for k in range(1, bits):
        c.rows[ffs[k]][3] = ffs[k - 1]
    return ffs


def lfsr():
    c = Circuit()
    ffs = shift_register(c)
    for k, ff in enumerate(ffs):
        c.add(TERMINAL, 44 + (k % 16) * 38, 40 + (k // 16) * 60 + 24, a=ff)
    return c


def adder():
    c = Circuit()
    ffs = shift_register(c)
    sums, carry = [], -1
    for i in range(32):
        a, b = ffs[i], ffs[(i + 16) % 32]
        x, y = 20 + (i % 16) * 38, 200 + (i // 16) * 130
        half = c.add(XOR, x, y, a=a, b=b)
        if carry < 0:  # bit 0: a half adder
            sums.append(half)
            carry = c.add(AND, x, y + 20, a=a, b=b)
            continue
        sums.append(c.add(XOR, x, y + 20, a=half, b=carry))
        both = c.add(AND, x, y + 40, a=a, b=b)
        passed = c.add(AND, x, y + 60, a=half, b=carry)
        carry = c.add(OR, x, y + 80, a=both, b=passed)
    for i, s in enumerate(sums):
        c.add(TERMINAL, 32 + (i % 16) * 38, 300 + (i // 16) * 130, a=s)
    c.add(TERMINAL, 620, 440, a=carry)
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, circuit in (("RIPPLE21.VTX", ripple_counter()), ("LFSR32.VTX", lfsr()), ("ADDER32.VTX", adder())):
        with open(os.path.join(out, name), "w", newline="") as f:
            f.write(circuit.text())


if __name__ == "__main__":
    main()
