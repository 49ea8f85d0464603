#include "model/logic.h"

namespace vtx {

namespace {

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

// Evaluate gives exactly the states of the plain algorithm (P in-place passes
// per flip-flop iteration) without doing all of its work:
//  - a row whose inputs have not changed since it was last computed would
//    compute the same value again, so each pass visits only rows marked dirty
//    by a change of one of their sources (a later row in the same pass, an
//    earlier one in the next pass, exactly as in-place passes see them);
//  - a pass with no dirty row changes nothing, and neither does any later one;
//  - one pass is a fixed function of the state column, so once the column
//    repeats (an oscillating loop) it repeats forever, and the state after the
//    last pass follows from the period.
namespace {
constexpr int WORDS = (MAX_OBJECTS + 63) / 64;

uint64_t RowKey(int i) {
  uint64_t z = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return (z ^ (z >> 31)) | 1;
}


// The circuit as the last Evaluate left it. When the connections are the
// same next time, only rows whose state was changed from outside (a clock, a
// button) and the rows still pending from then need a visit, instead of all.
struct EvaluationCache {
  bool valid;
  int count;
  int16_t type[MAX_OBJECTS], inputA[MAX_OBJECTS], inputB[MAX_OBJECTS];
  Truth state[MAX_OBJECTS];
  int16_t flipFlops[MAX_OBJECTS];
  int flipFlopCount;
};
}  // namespace

// Everything Evaluate keeps between calls and uses while it runs, in one
// place so that ResetLogic can put it back to its start.
struct EvaluatorState {
  Truth nextFlipFlopState[MAX_OBJECTS];  // scratch column, only while Evaluate runs
  uint64_t dirty[WORDS];      // rows to visit in the pass being run (or the next one)
  uint64_t nextDirty[WORDS];  // rows marked at or before the running pass's position
  int passPosition = -1;      // row being visited, -1 outside a pass
  int activeWords = WORDS;    // words of the dirty sets that rows in use reach
  int16_t touched[MAX_OBJECTS];  // rows whose state changed during this Evaluate
  int touchedCount;
  uint64_t touchedMark[WORDS];
  // Rows whose state changed since previousState was last brought up to date:
  // only they can show a rising edge, and only they need copying next time.
  int16_t sinceCopy[MAX_OBJECTS];
  int sinceCopyCount;
  uint64_t sinceCopyMark[WORDS];
  // For every row, the flip-flops that it clocks (their input B).
  int16_t clockedStart[MAX_OBJECTS + 1];
  int16_t clocked[MAX_OBJECTS];
  int16_t capturing[MAX_OBJECTS];  // flip-flops that saw a rising edge this iteration
  int16_t fanoutStart[MAX_OBJECTS + 1];
  int16_t fanout[2 * MAX_OBJECTS];
  uint64_t stateHash;
  Truth checkpoint[MAX_OBJECTS];
  uint64_t rowKeys[MAX_OBJECTS];
  bool rowKeysReady = false;
  EvaluationCache cache;
  // TickClocks and ToggleButton copy every state into previousState just
  // before they evaluate; the first copy inside that Evaluate then only needs
  // the rows that changed since.
  bool previousInSync = false;
  bool fullCopyNeeded = true;
  int16_t changedAfterCopy[MAX_OBJECTS];  // the clocks or the button inverted after that copy
  int changedAfterCopyCount = 0;
};

namespace {
EvaluatorState work;

uint64_t Mix(int i, Truth v) { return work.rowKeys[i] * (static_cast<uint64_t>(static_cast<uint16_t>(v)) + 1); }

bool IsSource(int16_t ref, int count) { return ref >= 0 && ref < count; }

void BuildFanout(int count) {
  if (!work.rowKeysReady) {
    for (int i = 0; i < MAX_OBJECTS; ++i) work.rowKeys[i] = RowKey(i);
    work.rowKeysReady = true;
  }
  int16_t degree[MAX_OBJECTS + 1] = {};
  for (int i = 0; i < count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type == LABEL) continue;
    if (IsSource(o.inputA, count)) ++degree[o.inputA];
    if (IsSource(o.inputB, count) && o.inputB != o.inputA) ++degree[o.inputB];
  }
  work.fanoutStart[0] = 0;
  for (int i = 0; i < count; ++i) work.fanoutStart[i + 1] = static_cast<int16_t>(work.fanoutStart[i] + degree[i]);
  int16_t fill[MAX_OBJECTS];
  for (int i = 0; i < count; ++i) fill[i] = work.fanoutStart[i];
  for (int i = 0; i < count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type == LABEL) continue;
    if (IsSource(o.inputA, count)) work.fanout[fill[o.inputA]++] = static_cast<int16_t>(i);
    if (IsSource(o.inputB, count) && o.inputB != o.inputA) work.fanout[fill[o.inputB]++] = static_cast<int16_t>(i);
  }
  work.stateHash = 0;
  for (int i = 0; i < count; ++i) work.stateHash += Mix(i, circuit.rows[i].state);

  int16_t clockDegree[MAX_OBJECTS + 1] = {};
  for (int i = 0; i < count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type == FLIP_FLOP && IsSource(o.inputB, count)) ++clockDegree[o.inputB];
  }
  work.clockedStart[0] = 0;
  for (int i = 0; i < count; ++i) work.clockedStart[i + 1] = static_cast<int16_t>(work.clockedStart[i] + clockDegree[i]);
  for (int i = 0; i < count; ++i) fill[i] = work.clockedStart[i];
  for (int i = 0; i < count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type == FLIP_FLOP && IsSource(o.inputB, count)) work.clocked[fill[o.inputB]++] = static_cast<int16_t>(i);
  }
}

void NoteSinceCopy(int i) {
  const uint64_t bit = uint64_t{1} << (i & 63);
  if (work.sinceCopyMark[i >> 6] & bit) return;
  work.sinceCopyMark[i >> 6] |= bit;
  work.sinceCopy[work.sinceCopyCount++] = static_cast<int16_t>(i);
}

void ForgetSinceCopy() {
  for (int k = 0; k < work.sinceCopyCount; ++k) work.sinceCopyMark[work.sinceCopy[k] >> 6] = 0;
  work.sinceCopyCount = 0;
}

void MarkAllDirty(int count) {
  for (int w = 0; w < WORDS; ++w) work.dirty[w] = work.nextDirty[w] = 0;
  for (int i = 0; i < count; ++i) work.dirty[i >> 6] |= uint64_t{1} << (i & 63);
}

void MarkFanoutDirty(int j) {
  for (int k = work.fanoutStart[j]; k < work.fanoutStart[j + 1]; ++k) {
    int i = work.fanout[k];
    // Through a pointer, not (c ? work.dirty : work.nextDirty)[...]: GCC 12 with
    // -fsanitize=undefined miscompiles that array lvalue and marks get lost.
    uint64_t* set = i > work.passPosition ? work.dirty : work.nextDirty;
    set[i >> 6] |= uint64_t{1} << (i & 63);
  }
}

void SetState(int i, Truth v) {
  Truth old = circuit.rows[i].state;
  if (old == v) return;
  work.stateHash += Mix(i, v) - Mix(i, old);
  circuit.rows[i].state = v;
  uint64_t bit = uint64_t{1} << (i & 63);
  if (!(work.touchedMark[i >> 6] & bit)) {
    work.touchedMark[i >> 6] |= bit;
    work.touched[work.touchedCount++] = static_cast<int16_t>(i);
  }
  NoteSinceCopy(i);
  MarkFanoutDirty(i);
}

bool AnyDirty() {
  for (int w = 0; w < work.activeWords; ++w)
    if (work.dirty[w]) return true;
  return false;
}

// One in-place pass over the work.dirty rows in row order. Rows marked while the
// pass runs are visited in this pass when they come later, else in the next.
void DirtyPass() {
  for (int w = 0; w < work.activeWords; ++w) {
    while (work.dirty[w]) {
      int bit = __builtin_ctzll(work.dirty[w]);
      work.dirty[w] &= work.dirty[w] - 1;
      int i = (w << 6) | bit;
      const CircuitObject& o = circuit.rows[i];
      if (o.type == LABEL) continue;
      work.passPosition = i;
      SetState(i, Rule(o));
    }
  }
  work.passPosition = -1;
  for (int w = 0; w < work.activeWords; ++w) {
    work.dirty[w] = work.nextDirty[w];
    work.nextDirty[w] = 0;
  }
}

void FastRelax(int passes, int count) {
  int checkpointPass = 0;
  uint64_t checkpointHash = 0;
  for (int pass = 1; pass <= passes; ++pass) {
    if (!AnyDirty()) return;
    DirtyPass();
    if (pass < 4 || pass == passes) continue;
    if ((pass & (pass - 1)) == 0) {  // a new work.checkpoint at every power of two
      checkpointPass = pass;
      checkpointHash = work.stateHash;
      for (int i = 0; i < count; ++i) work.checkpoint[i] = circuit.rows[i].state;
      continue;
    }
    if (checkpointPass == 0 || work.stateHash != checkpointHash) continue;
    bool same = true;
    for (int i = 0; i < count && same; ++i) same = work.checkpoint[i] == circuit.rows[i].state;
    if (!same) continue;
    const int period = pass - checkpointPass;
    const int remaining = (passes - pass) % period;
    for (int k = 0; k < remaining && AnyDirty(); ++k) DirtyPass();
    return;
  }
}

void StartEvaluation(int count) {
  work.activeWords = count == 0 ? 1 : (count + 63) / 64;
  work.touchedCount = 0;
  for (int w = 0; w < work.activeWords; ++w) work.touchedMark[w] = 0;
  ForgetSinceCopy();
  work.fullCopyNeeded = !work.previousInSync;
  work.previousInSync = false;
  bool same = work.cache.valid && work.cache.count == count;
  for (int i = 0; same && i < count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type != work.cache.type[i] || o.inputA != work.cache.inputA[i] || o.inputB != work.cache.inputB[i]) {
      same = false;
      break;
    }
    const Truth now = o.state, then = work.cache.state[i];
    if (now == then) continue;
    work.stateHash += Mix(i, now) - Mix(i, then);
    work.cache.state[i] = now;
    work.dirty[i >> 6] |= uint64_t{1} << (i & 63);
    MarkFanoutDirty(i);
    work.touchedMark[i >> 6] |= uint64_t{1} << (i & 63);
    work.touched[work.touchedCount++] = static_cast<int16_t>(i);
  }
  if (same) {
    if (!work.fullCopyNeeded)
      for (int k = 0; k < work.changedAfterCopyCount; ++k) NoteSinceCopy(work.changedAfterCopy[k]);
    work.changedAfterCopyCount = 0;
    return;
  }
  work.fullCopyNeeded = true;
  work.changedAfterCopyCount = 0;
  work.touchedCount = 0;
  for (int w = 0; w < work.activeWords; ++w) work.touchedMark[w] = 0;
  BuildFanout(count);
  MarkAllDirty(count);
  work.cache.count = count;
  for (int i = 0; i < count; ++i) work.cache.state[i] = circuit.rows[i].state;
  work.cache.flipFlopCount = 0;
  for (int i = 0; i < count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    work.cache.type[i] = o.type;
    work.cache.inputA[i] = o.inputA;
    work.cache.inputB[i] = o.inputB;
    if (o.type == FLIP_FLOP) work.cache.flipFlops[work.cache.flipFlopCount++] = static_cast<int16_t>(i);
  }
  work.cache.valid = true;
}

void FinishEvaluation() {
  for (int k = 0; k < work.touchedCount; ++k) work.cache.state[work.touched[k]] = circuit.rows[work.touched[k]].state;
}

// The flip-flop step of one iteration: which flip-flops see a rising edge on
// their clock input. The first iteration of an Evaluate that did not follow
// a full copy looks at every flip-flop; otherwise only a row that changed
// since the last copy can have risen, so only the flip-flops it clocks are
// looked at. Returns how many captured; their next states are set.
int FindCaptures(bool everyFlipFlop, int count) {
  int n = 0;
  auto capture = [&](int f) {
    work.nextFlipFlopState[f] = InputValue(circuit.rows[f].inputA);
    work.capturing[n++] = static_cast<int16_t>(f);
  };
  if (everyFlipFlop) {
    for (int k = 0; k < work.cache.flipFlopCount; ++k) {
      const int f = work.cache.flipFlops[k];
      const int16_t clock = circuit.rows[f].inputB;
      if (IsSource(clock, count) && !IsTrue(circuit.previousState[clock]) && IsTrue(circuit.rows[clock].state))
        capture(f);
    }
    return n;
  }
  for (int k = 0; k < work.sinceCopyCount; ++k) {
    const int r = work.sinceCopy[k];
    if (IsTrue(circuit.previousState[r]) || !IsTrue(circuit.rows[r].state)) continue;
    for (int c = work.clockedStart[r]; c < work.clockedStart[r + 1]; ++c) capture(work.clocked[c]);
  }
  return n;
}

// Brings previousState up to date: every row the first time when the caller
// did not just copy them all, else the rows that changed since the last copy.
void CopyToPrevious(bool everyRow) {
  if (everyRow)
    CopyStatesToPrevious();
  else
    for (int k = 0; k < work.sinceCopyCount; ++k) circuit.previousState[work.sinceCopy[k]] = circuit.rows[work.sinceCopy[k]].state;
  ForgetSinceCopy();
}
}  // namespace

void Evaluate() {
  const int count = circuit.count;
  const int passes = (count % 2 == 0) ? count : count + 1;
  StartEvaluation(count);
  for (int iteration = 0; iteration < count; ++iteration) {
    FastRelax(passes, count);
    const bool everyRow = iteration == 0 && work.fullCopyNeeded;
    const int captured = FindCaptures(everyRow, count);
    CopyToPrevious(everyRow);
    for (int k = 0; k < captured; ++k) SetState(work.capturing[k], work.nextFlipFlopState[work.capturing[k]]);
    if (captured == 0) break;
  }
  FastRelax(1, count);
  FinishEvaluation();
}

bool TickClocks() {
  work.changedAfterCopyCount = 0;
  bool any = false;
  for (int i = 0; i < circuit.count; ++i) {
    CircuitObject& o = circuit.rows[i];
    circuit.previousState[i] = o.state;
    if (o.type != CLOCK) continue;
    o.state = static_cast<Truth>(~o.state);
    work.changedAfterCopy[work.changedAfterCopyCount++] = static_cast<int16_t>(i);
    any = true;
  }
  work.previousInSync = any;
  if (any) Evaluate();
  return any;
}

void ToggleButton(int i) {
  CopyStatesToPrevious();
  work.changedAfterCopyCount = 0;
  if (i >= 0 && i < circuit.count) {
    circuit.rows[i].state = static_cast<Truth>(~circuit.rows[i].state);
    work.changedAfterCopy[work.changedAfterCopyCount++] = static_cast<int16_t>(i);
  }
  work.previousInSync = true;
  Evaluate();
}

ClockRate clocks;

void SetClockPeriod(int16_t passes) { clocks.clockPeriod = clocks.clockCountdown = passes; }

bool CountClockPass() {
  if (clocks.clockPeriod < 1) return false;
  if (--clocks.clockCountdown > 0) return false;
  clocks.clockCountdown = clocks.clockPeriod;
  return TickClocks();
}

void ResetLogic() {
  work = EvaluatorState{};
  SetClockPeriod(START_CLOCK_PERIOD);
}

EvaluatorSetAside::EvaluatorSetAside() : kept(std::make_unique<EvaluatorState>(work)) {}
EvaluatorSetAside::~EvaluatorSetAside() { work = *kept; }

}  // namespace vtx
