// What happens to a circuit over time in a trace: the clocks toggle once a
// tick, as when the program's clock period runs out, and buttons are
// clicked at the ticks a user or an expected table asks for.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/failure.h"
#include "analysis/signals.h"
#include "model/circuit.h"

namespace vtx::analysis {

// The last tick an expected table may name (a tick table of check). A run
// that far finishes: stretches that only repeat themselves are skipped.
constexpr uint64_t MAX_EXPECTED_TICK = 1000000000;

// A button at a tick: clicked (`value` -1), or set to 0 or 1, which is a
// click when its state differs at that moment.
struct ButtonPress {
  uint64_t tick = 0;
  int row = -1;  // the BUTTON's row in the table
  int8_t value = -1;
};

// One "NAME@T[,T...]": a click on the button NAME (as the tables name it,
// in any case) at each tick T. Failure (2) with the reason and the names of
// the buttons when NAME is no button or a tick is not a whole number from 0
// to `maxTick`.
std::vector<ButtonPress> ParsePresses(const std::string& text, const std::vector<Signal>& buttons, uint64_t maxTick);

// Runs the loaded circuit through the ticks. Tick 0 is the circuit as loaded
// and evaluated; at every tick the presses of that tick come first, one at a
// time in table order (each a ToggleButton, which settles), and then, from
// tick 1 on, the clocks toggle (TickClocks). The ticks between presses run
// as one stretch (TickClocksRepeatedly), which may go a faster way.
class TraceRun {
 public:
  explicit TraceRun(std::vector<ButtonPress> presses);

  // Brings the circuit to `tick` (at or after the tick reached last). With
  // `skipRepeats` the ticks in between may be jumped over: where no press
  // falls, a tick's result depends on the states before it alone, so once
  // the states repeat they repeat with that period, and whole periods are
  // left out. The circuit ends exactly as if every tick had run.
  void RunTo(uint64_t tick, bool skipRepeats);

  // Whether the circuit has a CLOCK: without one only presses change it.
  bool Clocked() const { return clocked; }

 private:
  void Press(uint64_t tick);
  void RunStretch(uint64_t first, uint64_t last, bool skipRepeats);
  uint64_t LookForRepeat(uint64_t first, uint64_t last, uint64_t look);

  std::vector<ButtonPress> presses;  // by tick, then table order
  size_t nextPress = 0;
  bool started = false;  // tick 0 has been run
  uint64_t reached = 0;
  bool clocked = false;
  std::vector<Truth> anchor;  // the states a repeat is looked for against
};

}  // namespace vtx::analysis
