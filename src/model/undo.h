// One-level undo: the circuit before the last editing action. Undo exchanges
// circuit and snapshot, so a second Undo is a redo.
#pragma once
#include "model/circuit.h"

namespace vtx {

void SaveUndo();
// Exchanges count, all MAX_OBJECTS rows and the selection box, then evaluates.
void SwapUndo();

}  // namespace vtx
