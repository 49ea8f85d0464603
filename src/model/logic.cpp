#include "model/logic.h"

namespace vtx {

namespace {
Truth nextFlipFlopState[MAX_OBJECTS];  // scratch column, only while Evaluate runs

bool IsTrue(Truth t) { return t != 0; }

Truth Rule(const CircuitObject& o) {
  switch (o.type) {
    case AND: return static_cast<Truth>(InputValue(o.inputA) & InputValue(o.inputB));
    case OR: return static_cast<Truth>(InputValue(o.inputA) | InputValue(o.inputB));
    case NOT: case NOT_DEMORGAN: return static_cast<Truth>(~InputValue(o.inputA));
    case NAND: case NAND_DEMORGAN:
      return static_cast<Truth>(~(InputValue(o.inputA) & InputValue(o.inputB)));
    case NOR: case NOR_DEMORGAN:
      return static_cast<Truth>(~(InputValue(o.inputA) | InputValue(o.inputB)));
    case XOR: return static_cast<Truth>(InputValue(o.inputA) ^ InputValue(o.inputB));
    case LATCH: {
      Truth d = InputValue(o.inputA), e = InputValue(o.inputB);
      return static_cast<Truth>((d & e) | (o.state & ~e));
    }
    case NODE: case TERMINAL: return InputValue(o.inputA);
    case FLIP_FLOP: case BUTTON: case CLOCK: return o.state;
    default: return TRUE_VALUE;  // DELETED and unknown numbers
  }
}

void CopyStatesToPrevious() {
  for (int i = 0; i < circuit.count; ++i) circuit.previousState[i] = circuit.rows[i].state;
}
}  // namespace

Truth InputValue(int16_t ref) {
  if (ref < 0 || ref >= circuit.count) return TRUE_VALUE;
  return circuit.rows[ref].state;
}

void Relax(int passes) {
  for (int p = 0; p < passes; ++p) {
    for (int i = 0; i < circuit.count; ++i) {
      CircuitObject& o = circuit.rows[i];
      if (o.type == LABEL) continue;
      o.state = Rule(o);
    }
  }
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
      nextFlipFlopState[i] = o.state;
      const bool clockConnected = o.inputB >= 0 && o.inputB < count;
      if (clockConnected && !IsTrue(circuit.previousState[o.inputB]) && IsTrue(InputValue(o.inputB))) {
        nextFlipFlopState[i] = InputValue(o.inputA);
        captured = true;
      }
    }
    CopyStatesToPrevious();
    for (int i = 0; i < count; ++i)
      if (circuit.rows[i].type == FLIP_FLOP) circuit.rows[i].state = nextFlipFlopState[i];
    if (!captured) break;
  }
  Relax(1);
}

bool TickClocks() {
  CopyStatesToPrevious();
  bool any = false;
  for (int i = 0; i < circuit.count; ++i) {
    CircuitObject& o = circuit.rows[i];
    if (o.type != CLOCK) continue;
    o.state = static_cast<Truth>(~o.state);
    any = true;
  }
  if (any) Evaluate();
  return any;
}

void ToggleButton(int i) {
  CopyStatesToPrevious();
  if (i >= 0 && i < circuit.count)
    circuit.rows[i].state = static_cast<Truth>(~circuit.rows[i].state);
  Evaluate();
}

}  // namespace vtx
