#include "model/logic.h"

#include <cstdio>
#include <cstdlib>

#include "model/levelised.h"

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
  AnnounceEdit();  // states change behind the evaluator's back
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
//    last pass follows from the period;
//  - what it learns about the table (who reads whom, the flip-flops and the
//    clocks) holds until an edit is announced (AnnounceEdit), so a stimulus
//    costs no look at the whole table;
//  - a circuit whose result does not depend on the order of evaluation, once
//    settled, runs its stimuli the quick way (model/levelised.h).
namespace {
constexpr int WORDS = (MAX_OBJECTS + 63) / 64;

uint64_t RowKey(int i) {
  uint64_t z = 0x9E3779B97F4A7C15ull * static_cast<uint64_t>(i + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return (z ^ (z >> 31)) | 1;
}

// The table as the last evaluation left it, kept only while edits are
// checked (CheckEditAnnouncements).
struct TableCopy {
  bool valid;
  int count;
  int16_t type[MAX_OBJECTS], inputA[MAX_OBJECTS], inputB[MAX_OBJECTS];
  Truth state[MAX_OBJECTS], previous[MAX_OBJECTS];
};

enum class QuickWay : uint8_t { UNDECIDED, YES, NO };
}  // namespace

// Everything Evaluate keeps between calls and uses while it runs, in one
// place so that ResetLogic can put it back to its start.
struct EvaluatorState {
  Truth nextFlipFlopState[MAX_OBJECTS];  // scratch column, only while Evaluate runs
  uint64_t dirty[WORDS];      // rows to visit in the pass being run (or the next one)
  uint64_t nextDirty[WORDS];  // rows marked at or before the running pass's position
  int passPosition = -1;      // row being visited, -1 outside a pass
  int activeWords = WORDS;    // words of the dirty sets that rows in use reach
  // Rows whose state changed since previousState was last brought up to
  // date: only they can show a rising edge, and only they need copying.
  int16_t sinceCopy[MAX_OBJECTS];
  int sinceCopyCount;
  uint64_t sinceCopyMark[WORDS];
  // What was learnt about the table when it was last taken in.
  bool tableKnown = false;
  uint32_t editsSeen = 0;     // circuitEdits at that moment
  bool previousKnown = false;  // previousState equals state outside sinceCopy
  // For every row, the flip-flops that it clocks (their input B).
  int16_t clockedStart[MAX_OBJECTS + 1];
  int16_t clocked[MAX_OBJECTS];
  int16_t capturing[MAX_OBJECTS];  // flip-flops that saw a rising edge this iteration
  int16_t fanoutStart[MAX_OBJECTS + 1];
  int16_t fanout[2 * MAX_OBJECTS];
  int16_t flipFlops[MAX_OBJECTS];
  int flipFlopCount;
  int16_t clockRows[MAX_OBJECTS];
  int clockCount;
  uint64_t stateHash;
  bool hashStale;              // states changed the quick way since it was summed
  Truth checkpoint[MAX_OBJECTS];
  uint64_t rowKeys[MAX_OBJECTS];
  bool rowKeysReady = false;
  // Every state is a fixed point of a pass and equals its previous state:
  // an Evaluate then changes nothing, and a stimulus may go the quick way.
  bool settled = false;
  QuickWay quickWay = QuickWay::UNDECIDED;  // for the table as last taken in
  bool quickStatesLoaded = false;  // the quick way's values are the table's states
  LevelisedCircuit levelised;
  uint64_t quickStimuli = 0;
  TableCopy lastSeen;
};

namespace {
EvaluatorState work;
bool checkingAnnouncements = false;

uint64_t Mix(int i, Truth v) { return work.rowKeys[i] * (static_cast<uint64_t>(static_cast<uint16_t>(v)) + 1); }

bool IsSource(int16_t ref, int count) { return ref >= 0 && ref < count; }

void SumStates(int count) {
  work.stateHash = 0;
  for (int i = 0; i < count; ++i) work.stateHash += Mix(i, circuit.rows[i].state);
  work.hashStale = false;
}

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
  SumStates(count);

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
  work.flipFlopCount = work.clockCount = 0;
  for (int i = 0; i < count; ++i) {
    if (circuit.rows[i].type == FLIP_FLOP) work.flipFlops[work.flipFlopCount++] = static_cast<int16_t>(i);
    if (circuit.rows[i].type == CLOCK) work.clockRows[work.clockCount++] = static_cast<int16_t>(i);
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

// The table changed under the evaluator (or it never saw it): learn it
// again, and trust nothing of what the states or previous states were.
void TakeInTable() {
  const int count = circuit.count;
  work.activeWords = count == 0 ? 1 : (count + 63) / 64;
  ForgetSinceCopy();
  BuildFanout(count);
  MarkAllDirty(count);
  work.previousKnown = false;
  work.settled = false;
  work.quickWay = QuickWay::UNDECIDED;
  work.quickStatesLoaded = false;
  work.tableKnown = true;
  work.editsSeen = circuitEdits;
}

void CheckAnnounced() {
  const TableCopy& t = work.lastSeen;
  if (!t.valid) return;
  auto fail = [](const char* what, int row) {
    std::fprintf(stderr, "voltarix: the table changed without AnnounceEdit: %s of row %d\n", what, row);
    std::abort();
  };
  if (t.count != circuit.count) fail("the count", -1);
  for (int i = 0; i < t.count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    if (o.type != t.type[i]) fail("the type", i);
    if (o.inputA != t.inputA[i] || o.inputB != t.inputB[i]) fail("an input", i);
    if (o.state != t.state[i]) fail("the state", i);
    if (circuit.previousState[i] != t.previous[i]) fail("the previous state", i);
  }
}

void RememberTable() {
  TableCopy& t = work.lastSeen;
  t.valid = true;
  t.count = circuit.count;
  for (int i = 0; i < t.count; ++i) {
    const CircuitObject& o = circuit.rows[i];
    t.type[i] = o.type;
    t.inputA[i] = o.inputA;
    t.inputB[i] = o.inputB;
    t.state[i] = o.state;
    t.previous[i] = circuit.previousState[i];
  }
}

// At the start of every evaluation and stimulus.
void Refresh() {
  const bool edited = !work.tableKnown || work.editsSeen != circuitEdits;
  if (checkingAnnouncements && !edited) CheckAnnounced();
  if (edited) TakeInTable();
}

// At the end of every evaluation and stimulus.
void Done() {
  if (checkingAnnouncements) RememberTable();
}

// Whether a stimulus may go the quick way now; decided once per edit.
bool QuickWayReady() {
  if (!work.settled) return false;
  if (work.quickWay == QuickWay::UNDECIDED)
    work.quickWay = BuildLevelised(work.levelised) ? QuickWay::YES : QuickWay::NO;
  if (work.quickWay == QuickWay::NO) return false;
  if (!work.quickStatesLoaded) {
    if (!LoadLevelisedStates(work.levelised)) return false;
    work.quickStatesLoaded = true;
  }
  return true;
}

// The quick way left the table settled, unless its rounds ran out (never,
// for the circuits it takes); the slow way must then sum the states again.
void AfterQuickWay(bool settled) {
  ++work.quickStimuli;
  work.hashStale = true;
  work.settled = settled;
  if (!settled) {
    // Whatever is left over is taken in again from scratch.
    work.tableKnown = false;
  }
}

// The flip-flop step of one iteration: which flip-flops see a rising edge on
// their clock input. When the previous states are not known to follow the
// states, every flip-flop is looked at; otherwise only a row that changed
// since the last copy can have risen, so only the flip-flops it clocks are
// looked at. Returns how many captured; their next states are set.
int FindCaptures(bool everyFlipFlop, int count) {
  int n = 0;
  auto capture = [&](int f) {
    work.nextFlipFlopState[f] = InputValue(circuit.rows[f].inputA);
    work.capturing[n++] = static_cast<int16_t>(f);
  };
  if (everyFlipFlop) {
    for (int k = 0; k < work.flipFlopCount; ++k) {
      const int f = work.flipFlops[k];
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

// Brings previousState up to date for every row: all of them when they are
// not known to follow the states, else the rows that changed since the
// last copy.
void CopyToPrevious() {
  if (!work.previousKnown)
    CopyStatesToPrevious();
  else
    for (int k = 0; k < work.sinceCopyCount; ++k) circuit.previousState[work.sinceCopy[k]] = circuit.rows[work.sinceCopy[k]].state;
  ForgetSinceCopy();
  work.previousKnown = true;
}

// A stimulus changes row i's state the slow way.
void Stimulate(int i, Truth v) {
  work.dirty[i >> 6] |= uint64_t{1} << (i & 63);
  SetState(i, v);
}

// Evaluate's iterations, from whatever the table holds.
void EvaluateSlowly() {
  const int count = circuit.count;
  const int passes = (count % 2 == 0) ? count : count + 1;
  if (work.hashStale) SumStates(count);
  for (int iteration = 0; iteration < count; ++iteration) {
    FastRelax(passes, count);
    const int captured = FindCaptures(!work.previousKnown, count);
    CopyToPrevious();
    for (int k = 0; k < captured; ++k) SetState(work.capturing[k], work.nextFlipFlopState[work.capturing[k]]);
    if (captured == 0) break;
  }
  FastRelax(1, count);
  work.settled = !AnyDirty() && work.sinceCopyCount == 0;
  work.quickStatesLoaded = false;
}
}  // namespace

void Evaluate() {
  Refresh();
  // Settled: the passes change nothing, no clock input shows an edge, and
  // the copies copy what is there already.
  if (!work.settled) EvaluateSlowly();
  Done();
}

bool TickClocks() {
  Refresh();
  bool any = work.clockCount > 0;
  if (any && QuickWayReady()) {
    AfterQuickWay(LevelisedTick(work.levelised));
  } else {
    CopyToPrevious();
    for (int k = 0; k < work.clockCount; ++k) {
      const int c = work.clockRows[k];
      Stimulate(c, static_cast<Truth>(~circuit.rows[c].state));
    }
    if (any) EvaluateSlowly();
  }
  Done();
  return any;
}

void ToggleButton(int i) {
  Refresh();
  const bool valid = i >= 0 && i < circuit.count;
  if (valid && circuit.rows[i].type == BUTTON && QuickWayReady()) {
    AfterQuickWay(LevelisedToggle(work.levelised, i));
  } else {
    CopyToPrevious();
    if (valid) Stimulate(i, static_cast<Truth>(~circuit.rows[i].state));
    EvaluateSlowly();
  }
  Done();
}

namespace {
TicksRunner ticksRunner = nullptr;
}  // namespace

void UseTicksRunner(TicksRunner runner) { ticksRunner = runner; }

bool TickClocksRepeatedly(uint64_t ticks) {
  if (ticks == 0) {
    Refresh();
    Done();
    return work.clockCount > 0;
  }
  // Until the quick way can take over, one at a time (the first tick after
  // an edit settles the circuit the slow way).
  for (; ticks > 0 && !(work.clockCount > 0 && work.tableKnown && work.editsSeen == circuitEdits && QuickWayReady());
       --ticks)
    if (!TickClocks()) return false;
  if (ticks == 0) return true;
  if (ticksRunner) {
    Refresh();
    const TicksRun run = ticksRunner(work.levelised, work.levelised.value, ticks);
    if (run.ticks > 0) {
      StoreLevelisedStates(work.levelised);
      work.quickStimuli += run.ticks - 1;
      AfterQuickWay(run.settled);
      Done();
      ticks -= run.ticks;
    }
  }
  if (ticks > 0 && QuickWayReady()) {  // the same ticks as TickClocks, with the bookkeeping once
    Refresh();
    bool settled = true;
    uint64_t done = 0;
    while (done < ticks && settled) {
      settled = LevelisedTick(work.levelised);
      ++done;
    }
    work.quickStimuli += done - 1;
    AfterQuickWay(settled);
    Done();
    ticks -= done;
  }
  for (; ticks > 0; --ticks) TickClocks();
  return true;
}

uint64_t QuickStimuli() { return work.quickStimuli; }

void CheckEditAnnouncements(bool on) {
  checkingAnnouncements = on;
  work.lastSeen.valid = false;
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
