// Logic evaluation: settles every output at once (no gate delay), with
// edge-triggered flip-flops handled between relaxation passes so that both
// synchronous and ripple-clocked circuits work.
#pragma once
#include <cstdint>
#include <memory>

#include "model/circuit.h"

namespace vtx {

// `passes` in-place passes over rows 0..count-1 in row order (the plain
// algorithm's inner step; Evaluate reaches the same states with less work).
void Relax(int passes);
// Settles the whole circuit.
void Evaluate();
// Inverts every CLOCK; with at least one, evaluates and returns true (the
// caller redraws); without one returns false and changes nothing.
bool TickClocks();
// Inverts BUTTON row i and evaluates; the caller redraws.
void ToggleButton(int i);
// `ticks` TickClocks one after another, with nothing looking in between:
// the states after the last are those of as many calls. Returns false when
// there is no CLOCK (then nothing changes from tick to tick).
bool TickClocksRepeatedly(uint64_t ticks);

// A faster way to run many ticks of a circuit the quick way takes
// (model/levelised.h), for a program that can make one (vtxtool makes
// native code for the circuit): runs up to `ticks` ticks on `values`
// exactly as as many LevelisedTick calls would, from a settled table, and
// stops early only after a tick whose rounds ran out (never, for the
// circuits the quick way takes). It may decline (too few ticks to be worth
// it, or no way to make it): 0 ticks run, the values untouched.
struct LevelisedCircuit;
struct TicksRun {
  uint64_t ticks = 0;    // ticks run
  bool settled = false;  // the last left the circuit settled
};
using TicksRunner = TicksRun (*)(const LevelisedCircuit& net, uint8_t* values, uint64_t ticks);
void UseTicksRunner(TicksRunner runner);  // nullptr: none

// The value an input reads: the source's state, or true when unconnected.
// A reference outside the rows in use is never followed and reads as true.
Truth InputValue(int16_t ref);

// The clock rate, in main-loop passes per toggle of the clocks (0: stopped).
// The digit keys set it; the main loop counts it down while nothing is held.
constexpr int16_t START_CLOCK_PERIOD = 16;
struct ClockRate {
  int16_t clockPeriod;     // passes per clock toggle, 0 = stopped
  int16_t clockCountdown;  // passes left until the next toggle
};
extern ClockRate clocks;
void SetClockPeriod(int16_t passes);
// One main-loop pass of the countdown: when it runs out the clocks toggle;
// true when that changed the circuit (the caller redraws).
bool CountClockPass();

// The evaluator's working state and the clock rate back to their start.
void ResetLogic();

// Ticks and clicks that went the quick way (model/levelised.h) since the
// evaluator's start, for tests and measurements, and for a long run that
// decides how often to look at the states by how fast its ticks go.
uint64_t QuickStimuli();

// For tests: every evaluation first checks that the table changed since the
// last one only where it was announced (AnnounceEdit, model/circuit.h);
// an unannounced change ends the program with a message that names the row.
void CheckEditAnnouncements(bool on);

// Evaluate keeps what it learnt about the circuit between calls. A
// calculation that runs a copy of the circuit through it sets that working
// state aside for as long as it lives and puts it back after, so the
// program's next Evaluate goes exactly as it would have gone.
struct EvaluatorState;
class EvaluatorSetAside {
 public:
  EvaluatorSetAside();
  ~EvaluatorSetAside();
  EvaluatorSetAside(const EvaluatorSetAside&) = delete;
  EvaluatorSetAside& operator=(const EvaluatorSetAside&) = delete;

 private:
  std::unique_ptr<EvaluatorState> kept;
};

}  // namespace vtx
