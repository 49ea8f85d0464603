#include "reference_logic.h"

#include "model/circuit.h"
#include "model/logic.h"

namespace vtx::reference {

namespace {
Truth next[MAX_OBJECTS];

void CopyStatesToPrevious() {
  for (int i = 0; i < circuit.count; ++i) circuit.previousState[i] = circuit.rows[i].state;
}
}  // namespace

void Relax(int passes) { vtx::Relax(passes); }  // the plain pass loop is the reference itself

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
      if (o.inputB >= 0 && o.inputB < count && circuit.previousState[o.inputB] == 0 &&
          InputValue(o.inputB) != 0) {
        next[i] = InputValue(o.inputA);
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
