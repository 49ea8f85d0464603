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

// True when `s` holds exactly what CopyCircuitInto would put there.
bool HoldsCircuit(const UndoSnapshot& s) {
  return s.count == circuit.count &&
         std::memcmp(s.rows, circuit.rows, sizeof(CircuitObject) * static_cast<size_t>(circuit.count)) == 0 &&
         std::memcmp(&s.selectionBox, &circuit.selectionBox, sizeof s.selectionBox) == 0 &&
         std::memcmp(s.fileName, fileName, sizeof s.fileName) == 0;
}

constexpr int RING_SIZE = HISTORY_STEPS + 1;

struct History {
  UndoSnapshot versions[RING_SIZE];
  uint32_t serials[RING_SIZE];    // per ring slot, see HistoryEntry
  uint32_t revisions[RING_SIZE];
  int oldest;   // ring index of the oldest version
  int length;   // versions held, 1..RING_SIZE
  int present;  // the present version, counted from the oldest
  uint32_t nextSerial;
  uint32_t changes;
};
History history;
static_assert(sizeof(History) < 1024 * 1024, "the history must stay under a megabyte");

int SlotAt(int position) { return (history.oldest + position) % RING_SIZE; }
UndoSnapshot& VersionAt(int position) { return history.versions[SlotAt(position)]; }

// The circuit becomes the version at `position`, under a new serial.
void MakeVersion(int position) {
  const int slot = SlotAt(position);
  CopyCircuitInto(history.versions[slot]);
  history.serials[slot] = ++history.nextSerial;
  history.revisions[slot] = 0;
  ++history.changes;
}

// The present version takes the circuit as it is now.
void UpdatePresent() {
  UndoSnapshot& present = VersionAt(history.present);
  if (HoldsCircuit(present)) return;
  CopyCircuitInto(present);
  ++history.revisions[SlotAt(history.present)];
  ++history.changes;
}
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
  ++history.changes;
}

bool MatchesSavedTable() { return SameTable(circuit.saved, false); }

void ResetHistory() {
  history.oldest = 0;
  history.length = 1;
  history.present = 0;
  MakeVersion(0);
}

void RecordHistory() {
  const UndoSnapshot& present = VersionAt(history.present);
  const bool versionsAhead = history.present + 1 < history.length;
  if (SameTable(present, true) || (versionsAhead && SameTable(present, false))) {
    UpdatePresent();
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
  MakeVersion(history.present);
}

bool StepHistory(int by) {
  const int to = history.present + by;
  if (to < 0 || to >= history.length) return false;
  history.present = to;
  ++history.changes;
  // A copy, since the exchange hands the circuit to the version it is given
  // and the history keeps the version as it was recorded. Rows past the
  // version's count were never recorded: the circuit keeps its own there.
  static UndoSnapshot version;
  version = VersionAt(to);
  for (int i = version.count; i < MAX_OBJECTS; ++i) version.rows[i] = circuit.rows[i];
  ExchangeWithCircuit(version);
  return true;
}

int HistoryLength() { return history.length; }
int HistoryPresent() { return history.present; }

HistoryEntry HistoryAt(int position) {
  const int slot = SlotAt(position);
  return {&history.versions[slot], history.serials[slot], history.revisions[slot]};
}

uint32_t HistoryChanges() { return history.changes; }

void RestoreHistory(const UndoSnapshot* versions, int n, int present, const UndoSnapshot& saved, Truth modified) {
  circuit.saved = saved;
  history.oldest = 0;
  history.length = n < 1 ? 1 : (n > RING_SIZE ? RING_SIZE : n);
  for (int i = 0; i < history.length; ++i) {
    history.versions[i] = versions[i];
    history.serials[i] = ++history.nextSerial;
    history.revisions[i] = 0;
  }
  history.present = present < 0 ? 0 : (present >= history.length ? history.length - 1 : present);
  StepHistory(0);
  circuit.modified = modified;
  ++history.changes;
}

}  // namespace vtx
