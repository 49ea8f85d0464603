// One-level undo: the circuit before the last editing action. Undo exchanges
// circuit and snapshot, so a second Undo is a redo.
//
// The table as last loaded or saved is kept too, so that whichever version
// comes back, `modified` says whether it differs from what is on disk, and
// the file name that went with the version comes back with it.
#pragma once
#include "model/circuit.h"

namespace vtx {

// Copies the circuit and the current file name into the snapshot.
void SaveUndo();
// Exchanges the snapshot with the circuit (ExchangeWithCircuit), then
// evaluates.
void SwapUndo();

// Exchanges count, all MAX_OBJECTS rows, the selection box and the file name
// of `version` with the circuit's, then sets `modified` from the saved table.
void ExchangeWithCircuit(UndoSnapshot& version);
// Copies the circuit and `name` in as the table last loaded or saved.
void RememberSavedTable(const char* name);
// True when the circuit holds what the saved table holds: the same rows in
// the same order with the same type, place, connections, and label text.
// Logic states other than label text are not the user's edits (clocks and
// buttons change them without making anything unsaved), so they do not count.
bool MatchesSavedTable();

}  // namespace vtx
