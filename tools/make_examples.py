#!/usr/bin/env python3
"""Builds the example circuits with the program itself.

Each example is written as an input script for voltarix-headless that places
the parts with their keys, wires them by dragging with the mouse, types the
labels and saves the circuit with Save As. The scripts are kept in
examples/scripts/ so they double as examples of the script language.

    tools/make_examples.py BUILD_DIR OUT_DIR [--scripts-only]
"""
import os
import subprocess
import sys
import tempfile

# Pointer offsets from an object's top-left corner (x, y) to where a press or
# a release lands: the program places a part at (pointer & ~3) - (4, 8).
PLACE = (4, 8)


class Circuit:
    def __init__(self, name, title):
        self.name = name
        self.lines = ["# " + title, "# Built by tools/make_examples.py: parts placed with their keys,",
                      "# wired by dragging with the mouse, saved with Save As."]
        self.types = []

    def step(self, text):
        self.lines.append(text)

    def part(self, key, x, y, note=""):
        if note:
            self.step("# " + note)
        self.step("move %d %d" % (x + PLACE[0], y + PLACE[1]))
        self.step("key %d" % ord(key))
        return (x, y)

    def label(self, text, x, y):
        # A label's y is one less than a multiple of 4 below the pointer.
        assert y % 4 == 3 and x % 4 == 0
        self.step("move %d %d" % (x, y + 7))
        self.step("key 34")
        self.step("type " + text)
        self.step("key 13")

    def wire(self, target, half, source):
        """Drags from input `half` ('A', 'B' or '1' for one-input parts) of
        `target` onto the body of `source`."""
        tx, ty = target
        dy = {"A": 4, "B": 12, "1": 8}[half]
        sx, sy = source
        self.step("move %d %d" % (tx, ty + dy))
        self.step("down")
        self.step("move %d %d" % (sx + 8, sy + 8))
        self.step("up")

    def save(self):
        self.step("# Save As: type the name and Enter, then quit (nothing is left unsaved)")
        self.step("key %d" % ord("s"))
        self.step("type " + self.name)
        self.step("key 13")
        self.step("key 27")
        return "\n".join(self.lines) + "\n"


def half_adder():
    c = Circuit("HALFADD.VTX", "A half adder: two buttons, XOR for the sum, AND for the carry")
    a = c.part("b", 40, 100, "inputs")
    b = c.part("b", 40, 160)
    x = c.part("x", 120, 96, "gates")
    n = c.part("a", 120, 156)
    s = c.part("t", 200, 96, "outputs")
    k = c.part("t", 200, 156)
    c.wire(x, "A", a)
    c.wire(x, "B", b)
    c.wire(n, "A", a)
    c.wire(n, "B", b)
    c.wire(s, "1", x)
    c.wire(k, "1", n)
    c.label("A", 28, 103)
    c.label("B", 28, 163)
    c.label("Sum", 224, 99)
    c.label("Carry", 224, 159)
    c.label("Half", 40, 63)
    c.label("adder", 72, 63)
    c.step("# click button A: the sum lights up")
    c.step("move 48 108")
    c.step("down")
    c.step("up")
    return c


def ripple_counter():
    c = Circuit("COUNTER4.VTX", "A 4-bit ripple counter on a clock (each stage clocked by the one before)")
    clock = c.part("c", 20, 120, "the clock")
    previous = clock
    for i in range(4):
        ff = c.part("f", 100 + 100 * i, 120, "stage %d" % i)
        inv = c.part("n", 100 + 100 * i, 180)
        out = c.part("t", 136 + 100 * i, 60)
        c.wire(ff, "B", previous)
        c.wire(inv, "1", ff)
        c.wire(ff, "A", inv)
        c.wire(out, "1", ff)
        c.label("Q%d" % i, 144 + 100 * i, 43)
        previous = inv
    c.label("4-bit", 20, 43)
    c.label("count", 20, 59)
    return c


def shift_register():
    c = Circuit("SHIFT4.VTX", "A 4-stage shift register: all flip-flops on one clock")
    clock = c.part("c", 20, 200, "clock and data")
    data = c.part("b", 20, 120)
    previous = data
    stages = []
    for i in range(4):
        ff = c.part("f", 100 + 100 * i, 120, "stage %d" % i)
        out = c.part("t", 136 + 100 * i, 60)
        c.wire(ff, "A", previous)
        c.wire(ff, "B", clock)
        c.wire(out, "1", ff)
        c.label("Q%d" % i, 144 + 100 * i, 43)
        stages.append(ff)
        previous = ff
    c.label("Data", 16, 103)
    c.label("Clock", 16, 183)
    return c


def latch_demo():
    c = Circuit("LATCH.VTX", "A latch: Q follows D while E is on, and keeps it while E is off")
    d = c.part("b", 40, 100, "data and enable")
    e = c.part("b", 40, 160)
    q = c.part("q", 140, 128, "the latch")
    out = c.part("t", 220, 128, "its output")
    c.wire(q, "A", d)
    c.wire(q, "B", e)
    c.wire(out, "1", q)
    c.label("D", 28, 103)
    c.label("E", 28, 163)
    c.label("Q", 244, 131)
    c.label("Latch", 140, 107)
    return c


EXAMPLES = [half_adder, ripple_counter, shift_register, latch_demo]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    build, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scripts_only = "--scripts-only" in sys.argv
    os.makedirs(os.path.join(out, "scripts"), exist_ok=True)
    for make in EXAMPLES:
        circuit = make()
        text = circuit.save()
        script = os.path.join(out, "scripts", circuit.name.split(".")[0].lower() + ".txt")
        with open(script, "w") as f:
            f.write(text)
        if scripts_only:
            continue
        with tempfile.TemporaryDirectory() as work:
            # A recovery journal of its own: a session the user's journal
            # offers back would take the script's first keys.
            env = dict(os.environ, VOLTARIX_SCRIPT=script, XDG_STATE_HOME=os.path.join(work, "state"))
            result = subprocess.run([os.path.join(build, "voltarix-headless")], cwd=work, env=env,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            if result.returncode != 0:
                sys.exit("%s: voltarix-headless ended with %d: %s" % (circuit.name, result.returncode, result.stderr))
            with open(os.path.join(work, circuit.name), "rb") as f:
                data = f.read()
        with open(os.path.join(out, circuit.name), "wb") as f:
            f.write(data)
        print("wrote", os.path.join(out, circuit.name))


if __name__ == "__main__":
    main()
