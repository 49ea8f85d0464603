// Truth tables and clock traces, run by the program's own stimuli: a click
// on a button is ToggleButton, a clock period running out is TickClocks.
// Both work on the loaded circuit and leave it changed.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "analysis/failure.h"
#include "analysis/signals.h"
#include "analysis/stimuli.h"
#include "analysis/table_format.h"
#include "analysis/timing_diagram.h"

namespace vtx::analysis {

constexpr int MAX_TABLE_INPUTS = 16;

struct TruthTable {
  std::vector<Signal> inputs, outputs;
  // One row per combination, counting up with the first input as the most
  // significant bit: input values, then output values, each 0 or 1.
  std::vector<std::vector<uint8_t>> rows;
};

// The truth table of the loaded circuit, settled as button clicks settle it:
// from the state reached by the previous combination (the loaded, evaluated
// circuit for the first), ToggleButton for each button that must change, in
// row order. Failure (2) above MAX_TABLE_INPUTS buttons.
TruthTable BuildTruthTable(const CircuitSignals& signals);

// The table as `format` writes it: a header of the inputs' and the outputs'
// names (a bar between them in text), then a line per row.
std::string TruthTableText(const TruthTable& table, Format format);

// What a trace shows: the TERMINALs; with `all` also the CLOCKs (first) and
// the FLIP_FLOPs and LATCHes (last).
std::vector<Signal> TraceSignals(const CircuitSignals& signals, bool all);

// The present value (0 or 1) of each signal.
std::vector<uint8_t> SignalValues(const std::vector<Signal>& signals);
void ReadSignalValues(const std::vector<Signal>& signals, std::vector<uint8_t>& values);

// A trace's table: "tick" and the signals' names, then a line per tick
// (`cells` as wide as the header) of the tick and the values as 0 and 1.
std::vector<std::string> TraceColumnNames(const std::vector<Signal>& signals);
void TraceCells(uint64_t tick, const std::vector<uint8_t>& values, std::vector<std::string>& cells);

// Calls `each` with tick 0 (the circuit as loaded and evaluated, after the
// presses of tick 0) and then with the tick it asks for: it returns the next
// tick it wants to see. Tick T is T clock toggles (TickClocks, as the main
// loop runs them), each after the presses of its tick; the ticks before the
// one asked for run without a look at the signals, and stretches of them
// without a press that only repeat themselves are left out (TraceRun). A
// tick not after the present one, or past `ticks`, ends the trace. Returns
// false when the circuit has no CLOCK: only presses change it then.
bool RunTrace(const std::vector<Signal>& signals, uint64_t ticks, const std::vector<ButtonPress>& presses,
              const std::function<uint64_t(uint64_t tick, const std::vector<uint8_t>& values)>& each);

// Runs the trace and writes its table through `writer` (made with
// TraceColumnNames): every tick, or only the last with `finalOnly` (the
// ticks between are then run only as far as they matter). With `diagram`,
// its signals, total and samples (up to its keptTicks) are recorded as
// well. Returns what RunTrace returns.
bool WriteTrace(const std::vector<Signal>& signals, uint64_t ticks, const std::vector<ButtonPress>& presses,
                bool finalOnly, TableWriter& writer, TraceRecording* diagram);

}  // namespace vtx::analysis
