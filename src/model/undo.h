// One-level undo: the circuit before the last editing action. Undo exchanges
// circuit and snapshot, so a second Undo is a redo.
//
// Beside it, a history of the circuit's versions for stepping back and
// forward many steps. It never touches the undo snapshot, so the one-level
// swap works exactly as it does without it.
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

// Versions the history can step back over; the ring holds one more, the
// present version. A version is one fixed table, so the history's memory
// is bounded (about 720 kB).
constexpr int HISTORY_STEPS = 100;

// Makes the present circuit the only version: nothing to step over.
void ResetHistory();
// Called when a command or gesture has finished. A circuit that differs from
// the present version (rows, places, connections, button states, label
// text) becomes a new version, and the versions ahead of the present one are
// dropped; when the ring is full the oldest goes. Otherwise the present
// version takes the circuit as it is now (its selection, clock and memory
// states, file name), so stepping back to it later gives what was last seen.
// After stepping back, a change of push-button states alone is taken the
// same way: trying an older circuit's buttons must not throw away the newer
// versions ahead of it.
void RecordHistory();
// Moves `by` versions back (negative) or forward and restores that version
// as Undo does (ExchangeWithCircuit); the caller evaluates, as after Undo.
// False, with nothing changed, when there is no version there.
bool StepHistory(int by);

// What the journal mirrors on disk. Every version has a serial, given when
// it becomes a version and never given again in the run (so serials rise
// from the oldest version to the newest), and a revision that moves when
// its contents are rewritten in place.
struct HistoryEntry {
  const UndoSnapshot* version;
  uint32_t serial;
  uint32_t revision;
};
int HistoryLength();   // versions held, at least 1
int HistoryPresent();  // the present version's position, 0 = the oldest
HistoryEntry HistoryAt(int position);
// Moves whenever a version, the present position or the saved table
// changes, so that a reader can tell in one comparison that nothing did.
uint32_t HistoryChanges();
// Makes `versions` (n of them, oldest first, at most HISTORY_STEPS + 1) the
// history and `saved` the table last loaded or saved, and restores version
// `present` as StepHistory does, `modified` included; the caller evaluates.
void RestoreHistory(const UndoSnapshot* versions, int n, int present, const UndoSnapshot& saved, Truth modified);

}  // namespace vtx
