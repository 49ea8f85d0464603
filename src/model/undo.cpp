#include "model/undo.h"

#include <utility>

#include "model/logic.h"

namespace vtx {

void SaveUndo() {
  UndoSnapshot& s = circuit.undo;
  s.count = circuit.count;
  for (int i = 0; i < circuit.count; ++i) s.rows[i] = circuit.rows[i];
  s.selectionBox = circuit.selectionBox;
}

void SwapUndo() {
  UndoSnapshot& s = circuit.undo;
  std::swap(circuit.count, s.count);
  // Every row, not only those in use: rows an action appended beyond the
  // snapshot's count must travel into the snapshot and come back, so two
  // swaps always restore the circuit exactly.
  for (int i = 0; i < MAX_OBJECTS; ++i) std::swap(circuit.rows[i], s.rows[i]);
  std::swap(circuit.selectionBox, s.selectionBox);
  Evaluate();
}

}  // namespace vtx
