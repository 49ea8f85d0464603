#include "model/undo.h"

#include <cstring>
#include <utility>

#include "model/logic.h"

namespace vtx {

namespace {
bool SameEdits(const CircuitObject& a, const CircuitObject& b) {
  return a.type == b.type && a.x == b.x && a.y == b.y && a.inputA == b.inputA && a.inputB == b.inputB &&
         (a.type != LABEL || a.state == b.state);
}
}  // namespace

void SaveUndo() {
  UndoSnapshot& s = circuit.undo;
  s.count = circuit.count;
  for (int i = 0; i < circuit.count; ++i) s.rows[i] = circuit.rows[i];
  s.selectionBox = circuit.selectionBox;
  std::memcpy(s.fileName, fileName, sizeof s.fileName);
}

void ExchangeWithCircuit(UndoSnapshot& s) {
  std::swap(circuit.count, s.count);
  // Every row, not only those in use: rows an action appended beyond the
  // snapshot's count must travel into the snapshot and come back, so two
  // swaps always restore the circuit exactly.
  for (int i = 0; i < MAX_OBJECTS; ++i) std::swap(circuit.rows[i], s.rows[i]);
  std::swap(circuit.selectionBox, s.selectionBox);
  for (int i = 0; i < FILE_NAME_SIZE + 1; ++i) std::swap(fileName[i], s.fileName[i]);
  circuit.modified = MatchesSavedTable() ? FALSE_VALUE : TRUE_VALUE;
}

void SwapUndo() {
  ExchangeWithCircuit(circuit.undo);
  Evaluate();
}

void RememberSavedTable(const char* name) {
  UndoSnapshot& s = circuit.saved;
  s.count = circuit.count;
  for (int i = 0; i < circuit.count; ++i) s.rows[i] = circuit.rows[i];
  s.selectionBox = circuit.selectionBox;
  std::memset(s.fileName, 0, sizeof s.fileName);
  std::strncpy(s.fileName, name, FILE_NAME_SIZE);
}

bool MatchesSavedTable() {
  const UndoSnapshot& s = circuit.saved;
  if (s.count != circuit.count) return false;
  for (int i = 0; i < circuit.count; ++i)
    if (!SameEdits(circuit.rows[i], s.rows[i])) return false;
  return true;
}

}  // namespace vtx
