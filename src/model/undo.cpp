#include "model/undo.h"

#include <cstring>
#include <utility>

#include "model/logic.h"

namespace vtx {

namespace {
// A button's state is the user's doing (a click), so the history counts it;
// it is no unsaved edit, though: a file keeps it only as a starting value.
bool SameEdits(const CircuitObject& a, const CircuitObject& b, bool buttonStates) {
  return a.type == b.type && a.x == b.x && a.y == b.y && a.inputA == b.inputA && a.inputB == b.inputB &&
         ((a.type != LABEL && (!buttonStates || a.type != BUTTON)) || a.state == b.state);
}

bool SameTable(const UndoSnapshot& s, bool buttonStates) {
  if (s.count != circuit.count) return false;
  for (int i = 0; i < circuit.count; ++i)
    if (!SameEdits(circuit.rows[i], s.rows[i], buttonStates)) return false;
  return true;
}

void CopyCircuitInto(UndoSnapshot& s) {
  s.count = circuit.count;
  for (int i = 0; i < circuit.count; ++i) s.rows[i] = circuit.rows[i];
  s.selectionBox = circuit.selectionBox;
  std::memcpy(s.fileName, fileName, sizeof s.fileName);
}

constexpr int RING_SIZE = HISTORY_STEPS + 1;

struct History {
  UndoSnapshot versions[RING_SIZE];
  int oldest;   // ring index of the oldest version
  int length;   // versions held, 1..RING_SIZE
  int present;  // the present version, counted from the oldest
};
History history;
static_assert(sizeof(History) < 1024 * 1024, "the history must stay under a megabyte");

UndoSnapshot& VersionAt(int position) { return history.versions[(history.oldest + position) % RING_SIZE]; }
}  // namespace

void SaveUndo() { CopyCircuitInto(circuit.undo); }

void ExchangeWithCircuit(UndoSnapshot& s) {
  AnnounceEdit();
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
  CopyCircuitInto(s);
  std::memset(s.fileName, 0, sizeof s.fileName);
  std::strncpy(s.fileName, name, FILE_NAME_SIZE);
}

bool MatchesSavedTable() { return SameTable(circuit.saved, false); }

void ResetHistory() {
  history.oldest = 0;
  history.length = 1;
  history.present = 0;
  CopyCircuitInto(VersionAt(0));
}

void RecordHistory() {
  if (SameTable(VersionAt(history.present), true)) {
    CopyCircuitInto(VersionAt(history.present));
    return;
  }
  history.length = history.present + 1;  // a new change drops the versions ahead
  if (history.length == RING_SIZE) {
    history.oldest = (history.oldest + 1) % RING_SIZE;
    --history.length;
    --history.present;
  }
  ++history.length;
  ++history.present;
  CopyCircuitInto(VersionAt(history.present));
}

bool StepHistory(int by) {
  const int to = history.present + by;
  if (to < 0 || to >= history.length) return false;
  history.present = to;
  // A copy, since the exchange hands the circuit to the version it is given
  // and the history keeps the version as it was recorded. Rows past the
  // version's count were never recorded: the circuit keeps its own there.
  static UndoSnapshot version;
  version = VersionAt(to);
  for (int i = version.count; i < MAX_OBJECTS; ++i) version.rows[i] = circuit.rows[i];
  ExchangeWithCircuit(version);
  return true;
}

}  // namespace vtx
