#include "reference_logic.h"

#include "model/circuit.h"

namespace vtx::reference {

namespace {
Truth next[MAX_OBJECTS];

// The rules written out again, apart from the program's, so that the two
// cannot share a mistake.
Truth Input(int16_t ref) { return ref < 0 || ref >= circuit.count ? TRUE_VALUE : circuit.rows[ref].state; }

Truth Rule(const CircuitObject& o) {
  const Truth a = Input(o.inputA), b = Input(o.inputB);
  switch (o.type) {
    case AND: return static_cast<Truth>(a & b);
    case OR: return static_cast<Truth>(a | b);
    case NOT: case NOT_DEMORGAN: return static_cast<Truth>(~a);
    case NAND: case NAND_DEMORGAN: return static_cast<Truth>(~(a & b));
    case NOR: case NOR_DEMORGAN: return static_cast<Truth>(~(a | b));
    case XOR: return static_cast<Truth>(a ^ b);
    case LATCH: return static_cast<Truth>((a & b) | (o.state & ~b));
    case NODE: case TERMINAL: return a;
    case FLIP_FLOP: case BUTTON: case CLOCK: return o.state;
    default: return TRUE_VALUE;
  }
}

void CopyStatesToPrevious() {
  for (int i = 0; i < circuit.count; ++i) circuit.previousState[i] = circuit.rows[i].state;
}
}  // namespace

void Relax(int passes) {
  for (int p = 0; p < passes; ++p)
    for (int i = 0; i < circuit.count; ++i)
      if (circuit.rows[i].type != LABEL) circuit.rows[i].state = Rule(circuit.rows[i]);
}

void Evaluate() {
  const int count = circuit.count;
  const int passes = (count % 2 == 0) ? count : count + 1;
  for (int iteration = 0; iteration < count; ++iteration) {
    Relax(passes);
    bool captured = false;
    for (int i = 0; i < count; ++i) {
      const CircuitObject& o = circuit.rows[i];
      if (o.type != FLIP_FLOP) continue;
      next[i] = o.state;
      if (o.inputB >= 0 && o.inputB < count && circuit.previousState[o.inputB] == 0 && Input(o.inputB) != 0) {
        next[i] = Input(o.inputA);
        captured = true;
      }
    }
    CopyStatesToPrevious();
    for (int i = 0; i < count; ++i)
      if (circuit.rows[i].type == FLIP_FLOP) circuit.rows[i].state = next[i];
    if (!captured) break;
  }
  Relax(1);
}

bool TickClocks() {
  CopyStatesToPrevious();
  bool any = false;
  for (int i = 0; i < circuit.count; ++i) {
    if (circuit.rows[i].type != CLOCK) continue;
    circuit.rows[i].state = static_cast<Truth>(~circuit.rows[i].state);
    any = true;
  }
  if (any) Evaluate();
  return any;
}

void ToggleButton(int i) {
  CopyStatesToPrevious();
  circuit.rows[i].state = static_cast<Truth>(~circuit.rows[i].state);
  Evaluate();
}

}  // namespace vtx::reference
